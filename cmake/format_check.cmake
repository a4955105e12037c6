# The C++ style check of the test run (style.clang_format): every C++ file as clang-format writes
# it with the repository's .clang-format. scripts/setup installs Debian's clang-format.
find_program(COBBLESTRAND_CLANG_FORMAT clang-format REQUIRED)

add_test(NAME style.clang_format
    COMMAND "${PROJECT_SOURCE_DIR}/scripts/check-format"
    WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
set_tests_properties(style.clang_format PROPERTIES
    ENVIRONMENT "CLANG_FORMAT=${COBBLESTRAND_CLANG_FORMAT}" TIMEOUT 300)
