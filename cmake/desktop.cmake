# The desktop program: the GTK window with its web view around the core, the table of embedded
# front-end files, and the end-to-end tests that drive the real program under Xvfb.
pkg_check_modules(COBBLESTRAND_BROTLIENC REQUIRED IMPORTED_TARGET libbrotlienc)
pkg_check_modules(COBBLESTRAND_GTK REQUIRED IMPORTED_TARGET gtk+-3.0)
pkg_check_modules(COBBLESTRAND_WEBKIT REQUIRED IMPORTED_TARGET webkit2gtk-4.1)

# The core tests compress their own small file tables.
foreach(tests IN ITEMS core_tests core_tests_sanitized)
    if(TARGET ${tests})
        target_link_libraries(${tests} PRIVATE PkgConfig::COBBLESTRAND_BROTLIENC)
    endif()
endforeach()

# The front end's built files as a compressed table, one for the shipped program and one for the
# end-to-end build. The front end's own builds (ui/ into ui/dist, target cobblestrand_frontend, and
# its end-to-end twin) may or may not be part of the build; without them a small placeholder
# page with a lazily loaded module is embedded. Which one is decided once the whole project is read, so
# that the order in which the two cmake files are included does not matter.
add_executable(embed_files tools/embed_files.cpp)
target_link_libraries(embed_files PRIVATE PkgConfig::COBBLESTRAND_BROTLIENC)
cobblestrand_warnings(embed_files)

set(COBBLESTRAND_EMBEDDED_SOURCE "${CMAKE_BINARY_DIR}/generated/embedded_front_end.cpp")
set(COBBLESTRAND_EMBEDDED_LIST "${CMAKE_BINARY_DIR}/generated/embedded-files.txt")
set_source_files_properties("${COBBLESTRAND_EMBEDDED_SOURCE}" PROPERTIES GENERATED TRUE)
add_library(cobblestrand_front_end STATIC "${COBBLESTRAND_EMBEDDED_SOURCE}")
target_link_libraries(cobblestrand_front_end PUBLIC cobblestrand_core)
# The end-to-end build's own table: the front end built with the test seam's map tiles.
set(COBBLESTRAND_E2E_EMBEDDED_SOURCE "${CMAKE_BINARY_DIR}/generated/embedded_front_end_e2e.cpp")
set(COBBLESTRAND_E2E_EMBEDDED_LIST "${CMAKE_BINARY_DIR}/generated/embedded-files-e2e.txt")
set_source_files_properties("${COBBLESTRAND_E2E_EMBEDDED_SOURCE}" PROPERTIES GENERATED TRUE)
add_library(cobblestrand_front_end_e2e STATIC "${COBBLESTRAND_E2E_EMBEDDED_SOURCE}")
target_link_libraries(cobblestrand_front_end_e2e PUBLIC cobblestrand_core)

function(cobblestrand_embed target library folder source list front_end)
    add_custom_target(${target}
        COMMAND embed_files "${folder}" "${source}" "${list}"
        BYPRODUCTS "${source}" "${list}"
        DEPENDS embed_files
        COMMENT "Embedding the front end from ${folder}"
        VERBATIM)
    if(front_end)
        add_dependencies(${target} ${front_end})
    endif()
    add_dependencies(${library} ${target})
endfunction()

function(cobblestrand_embed_front_end)
    if(TARGET cobblestrand_frontend)
        cobblestrand_embed(embedded_front_end_files cobblestrand_front_end "${COBBLESTRAND_FRONTEND_DIST}"
            "${COBBLESTRAND_EMBEDDED_SOURCE}" "${COBBLESTRAND_EMBEDDED_LIST}" cobblestrand_frontend)
        cobblestrand_embed(embedded_front_end_files_e2e cobblestrand_front_end_e2e
            "${COBBLESTRAND_E2E_FRONTEND_DIST}" "${COBBLESTRAND_E2E_EMBEDDED_SOURCE}"
            "${COBBLESTRAND_E2E_EMBEDDED_LIST}" cobblestrand_frontend_e2e)
    else()
        set(placeholder "${PROJECT_SOURCE_DIR}/resources/placeholder-page")
        cobblestrand_embed(embedded_front_end_files cobblestrand_front_end "${placeholder}"
            "${COBBLESTRAND_EMBEDDED_SOURCE}" "${COBBLESTRAND_EMBEDDED_LIST}" "")
        cobblestrand_embed(embedded_front_end_files_e2e cobblestrand_front_end_e2e "${placeholder}"
            "${COBBLESTRAND_E2E_EMBEDDED_SOURCE}" "${COBBLESTRAND_E2E_EMBEDDED_LIST}" "")
    endif()
endfunction()
cmake_language(DEFER CALL cobblestrand_embed_front_end)

# The GTK part, built twice: as the program is shipped, and with the test seam for the end-to-end
# tests (dialog answers and drops set by the test), which the shipped program does not contain.
file(GLOB desktop_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/desktop/*.cpp")
list(REMOVE_ITEM desktop_sources "${PROJECT_SOURCE_DIR}/src/desktop/test_seam.cpp")
file(GLOB app_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/src/app/*.cpp")
# The command host is a program of its own (cmake/command_host.cmake).
list(REMOVE_ITEM app_sources "${PROJECT_SOURCE_DIR}/src/app/command_host.cpp")

# The web process extension that hands big answers to the page, in a folder of its own beside the
# programs: the web view loads every module in that folder. Without it the programs still work,
# with every answer in the script reply. It takes big answers only from a program of its own build
# (the version in config/app.json); `ARGN` may give definitions of a test build.
pkg_check_modules(COBBLESTRAND_WEB_EXTENSION REQUIRED IMPORTED_TARGET webkit2gtk-web-extension-4.1)
function(cobblestrand_add_web_extension target folder)
    add_library(${target} MODULE
        "${PROJECT_SOURCE_DIR}/src/web_extension/answer_receiver.cpp"
        "${PROJECT_SOURCE_DIR}/src/web_extension/subframe_guard.cpp")
    target_include_directories(${target} PRIVATE "${PROJECT_SOURCE_DIR}/src"
        "${COBBLESTRAND_BUILD_SETTINGS_INCLUDE}")
    target_link_libraries(${target} PRIVATE PkgConfig::COBBLESTRAND_WEB_EXTENSION)
    target_compile_definitions(${target} PRIVATE ${ARGN})
    set_target_properties(${target} PROPERTIES
        OUTPUT_NAME cobblestrand_web_extension
        LIBRARY_OUTPUT_DIRECTORY "${folder}"
        CXX_VISIBILITY_PRESET hidden)
    cobblestrand_warnings(${target})
endfunction()
cobblestrand_add_web_extension(cobblestrand_web_extension "${CMAKE_BINARY_DIR}/web-extensions")

function(cobblestrand_add_program name with_test_seam)
    set(sources ${desktop_sources} ${app_sources})
    set(front_end cobblestrand_front_end)
    if(with_test_seam)
        list(APPEND sources "${PROJECT_SOURCE_DIR}/src/desktop/test_seam.cpp")
        set(front_end cobblestrand_front_end_e2e)
    endif()
    add_executable(${name} ${sources})
    target_link_libraries(${name} PRIVATE ${front_end} cobblestrand_core
        PkgConfig::COBBLESTRAND_GTK PkgConfig::COBBLESTRAND_WEBKIT)
    target_compile_definitions(${name} PRIVATE COBBLESTRAND_TEST_SEAMS=$<BOOL:${with_test_seam}>)
    add_dependencies(${name} cobblestrand_web_extension)
    cobblestrand_warnings(${name})
endfunction()

cobblestrand_add_program(cobblestrand OFF)
cobblestrand_add_program(cobblestrand_e2e ON)

# The resource folder is the program's own folder: resources/demo-track.gpx lies beside it.
configure_file("${PROJECT_SOURCE_DIR}/resources/demo-track.gpx" "${CMAKE_BINARY_DIR}/resources/demo-track.gpx"
    COPYONLY)

add_subdirectory(tests/e2e)
