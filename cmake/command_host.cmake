# cobblestrand-host: the command layer behind standard input and output, for tests and
# benchmarks. Not part of the installed program.
add_executable(cobblestrand-host "${PROJECT_SOURCE_DIR}/src/app/command_host.cpp")
target_link_libraries(cobblestrand-host PRIVATE cobblestrand_core)
cobblestrand_warnings(cobblestrand-host)
