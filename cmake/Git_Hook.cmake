# The format check as the git pre-commit hook of a checkout, installed when configuring so that
# nobody has to remember it. It never replaces a hook that is there and never stops the configure:
# a tarball has no .git, and a worktree's or a submodule's .git is a file, whose hooks belong to
# the repository it points to; those are left alone.
#
# Also a script, for the test: cmake -DSOURCE_DIR=<checkout> -P Git_Hook.cmake

# fennatrope_install_git_hook(source_dir): links source_dir/.git/hooks/pre-commit to
# scripts/pre-commit (relative, so that a moved checkout keeps it).
function(fennatrope_install_git_hook source_dir)
    set(git_dir ${source_dir}/.git)
    if(NOT IS_DIRECTORY ${git_dir})
        return()
    endif()
    # Hooks taken from elsewhere (core.hooksPath) are their owner's business.
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(COMMAND ${GIT_EXECUTABLE} -C ${source_dir} config --get core.hooksPath
                        OUTPUT_VARIABLE hooks_path ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
        if(hooks_path)
            message(STATUS "Git hook: core.hooksPath is set, scripts/pre-commit not installed")
            return()
        endif()
    endif()
    set(hook ${git_dir}/hooks/pre-commit)
    if(EXISTS ${hook} OR IS_SYMLINK ${hook})
        return()
    endif()
    execute_process(COMMAND ${CMAKE_COMMAND} -E make_directory ${git_dir}/hooks
                    RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    if(NOT failed)
        file(CREATE_LINK ../../scripts/pre-commit ${hook} RESULT failed SYMBOLIC)
    endif()
    if(failed)
        message(STATUS "Git hook: could not install ${hook}")
    else()
        message(STATUS "Git hook: scripts/pre-commit installed as ${hook}")
    endif()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE)
    fennatrope_install_git_hook(${SOURCE_DIR})
else()
    option(FENNATROPE_INSTALL_GIT_HOOK "Install scripts/pre-commit as the git pre-commit hook" ON)
    if(FENNATROPE_INSTALL_GIT_HOOK)
        fennatrope_install_git_hook(${PROJECT_SOURCE_DIR})
    endif()
endif()
