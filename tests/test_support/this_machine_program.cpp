/*
 * Reads executables as raw bytes: the header from the running process's own file, the whole probe
 * from a path fixed at build time.
 */
#include "test_support/this_machine_program.h"

#include <fstream>
#include <iterator>

namespace cobblestrand::testing {

std::string own_program_start() {
    std::string start(64, '\0');  // the size of a 64-bit ELF header
    // /proc/self/exe leads to the running executable whatever the working directory.
    std::ifstream("/proc/self/exe", std::ios::binary).read(start.data(), 64);
    return start;
}

std::string new_release_program() {
    std::ifstream in(COBBLESTRAND_RESTART_PROBE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace cobblestrand::testing
