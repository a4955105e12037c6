// Programs that this machine runs, for tests of what an update may be: the test program's own
// ELF header stands for one, as it was built for the same machine as the program.
#pragma once

#include <string>
#include <string_view>

namespace cobblestrand::testing {

// The first bytes of the running test program, its whole ELF header among them.
std::string own_program_start();

// A file that passes for a program of this machine: the test program's start, then `rest`.
std::string program_for_this_machine(std::string_view rest);

}  // namespace cobblestrand::testing
