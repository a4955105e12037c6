function(cobblestrand_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
    if(COBBLESTRAND_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

set(COBBLESTRAND_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
