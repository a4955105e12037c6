// Whether the bytes of an update are a program that this machine runs: its ELF header names the
// class, byte order and processor that this program was built for, and an executable type; its
// program headers lie whole within the file, and so does every segment that is loaded and, for a
// position-independent executable, the path of the interpreter that starts it. A signed file that
// is anything else must never take the program file's place: the system would not run it, or
// would crash at its start, so that nothing starts again after the update.
#pragma once

#include <string>
#include <string_view>

#include "error/result.h"

namespace cobblestrand::shell {

// Fails with plain text that says what the file is not.
Result<void, std::string> check_program_for_this_machine(std::string_view file);

}  // namespace cobblestrand::shell
