# The fuzz targets need clang's libFuzzer, so they are built as a project of their own (fuzz/)
# with clang, and each runs as one test: first over its kept regression inputs, then for
# COBBLESTRAND_FUZZ_SECONDS of fresh fuzzing seeded with its corpus folders.
include(ExternalProject)

find_program(COBBLESTRAND_CLANGXX NAMES clang++ clang++-14 REQUIRED)
set(COBBLESTRAND_FUZZ_SECONDS 60 CACHE STRING "Seconds of fuzzing per target in the test run")

set(fuzz_binary_dir "${CMAKE_BINARY_DIR}/fuzz")
ExternalProject_Add(fuzz_targets
    SOURCE_DIR "${PROJECT_SOURCE_DIR}/fuzz"
    BINARY_DIR "${fuzz_binary_dir}"
    CMAKE_ARGS -DCMAKE_CXX_COMPILER=${COBBLESTRAND_CLANGXX} -DCMAKE_BUILD_TYPE=RelWithDebInfo
               -DCOBBLESTRAND_ROOT=${PROJECT_SOURCE_DIR} -DCOBBLESTRAND_WERROR=${COBBLESTRAND_WERROR}
    BUILD_ALWAYS ON
    INSTALL_COMMAND "")

file(GLOB fuzz_sources CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/fuzz/*_fuzzer.cpp")
foreach(source IN LISTS fuzz_sources)
    get_filename_component(name "${source}" NAME_WE)
    add_test(NAME "fuzz.${name}"
        COMMAND "${PROJECT_SOURCE_DIR}/scripts/run-fuzzer" "${fuzz_binary_dir}/${name}"
                "${PROJECT_SOURCE_DIR}/fuzz" "${CMAKE_BINARY_DIR}/fuzz-work/${name}"
                "${COBBLESTRAND_FUZZ_SECONDS}")
    set_tests_properties("fuzz.${name}" PROPERTIES TIMEOUT 600)
endforeach()
