// Programs that this machine runs, for tests of what an update may be: the test program's own
// ELF header stands for one, as it was built for the same machine as the program, and the update
// tests' stand-in for a new release is a whole one.
#pragma once

#include <string>

namespace cobblestrand::testing {

// The first bytes of the running test program: its whole ELF header, and nothing more.
std::string own_program_start();

// The stand-in for this program's release 1.2.0 (tests/e2e/restart_probe.cpp), whole: a program
// of this machine that answers `--identify` as that release would.
std::string new_release_program();

}  // namespace cobblestrand::testing
