# The desktop program: the GTK window with its web view around the core, the table of embedded
# front-end files, and the end-to-end tests that drive the real program under Xvfb.
pkg_check_modules(COBBLESTRAND_BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)

# The core tests compress their own small file tables.
foreach(tests IN ITEMS core_tests core_tests_sanitized)
    if(TARGET ${tests})
        target_link_libraries(${tests} PRIVATE PkgConfig::COBBLESTRAND_BROTLIENC)
    endif()
endforeach()
