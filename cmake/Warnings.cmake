# Applied to every target of the project through fennatrope_target(). -Wshadow because a local
# that hides a member or a captured name reads as the one it hides; -Wsuggest-override so that
# every override says so, and one whose base changes stops compiling instead of becoming a new
# function unnoticed.
function(fennatrope_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wshadow -Wsuggest-override)
    if(FENNATROPE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(FENNATROPE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()

# Every library is instrumented for libFuzzer's coverage and checked by both sanitizers; the
# fuzz programs themselves add libFuzzer's main. clang 14 cannot emit the function-type check's
# prologue into a coroutine's split parts once coverage is on ("Cannot represent a difference
# across sections"), so that one check stays off in this build.
if(FENNATROPE_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "FENNATROPE_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=all -fno-sanitize=function
                        -fsanitize-ignorelist=${PROJECT_SOURCE_DIR}/fuzz/ubsan_ignore.txt)
    add_link_options(-fsanitize=address,undefined)
endif()

# For the targets that use Qt: no silent conversion from a char array to a QString or from a
# QString to a QUrl, and none of the API Qt had deprecated by 6.4, the oldest Qt the agent builds
# on. Qt 6.4 reads the older name of the last one, later ones the newer.
function(fennatrope_qt_strict target)
    target_compile_definitions(${target} PRIVATE QT_NO_CAST_FROM_ASCII QT_NO_URL_CAST_FROM_STRING
                               QT_DISABLE_DEPRECATED_UP_TO=0x060400
                               QT_DISABLE_DEPRECATED_BEFORE=0x060400)
endfunction()
