# Applied to every target of the project through fennatrope_target().
function(fennatrope_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(FENNATROPE_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(FENNATROPE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
    add_link_options(-fsanitize=address,undefined)
endif()
