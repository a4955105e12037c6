#include "test_support/this_machine_program.h"

#include <fstream>

namespace cobblestrand::testing {

std::string own_program_start() {
    std::string start(64, '\0');  // the size of a 64-bit ELF header
    std::ifstream("/proc/self/exe", std::ios::binary).read(start.data(), 64);
    return start;
}

std::string program_for_this_machine(std::string_view rest) {
    return own_program_start().append(rest);
}

}  // namespace cobblestrand::testing
