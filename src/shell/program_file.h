// The program's own executable: where it lies, and replacing it with an update.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "error/result.h"

namespace cobblestrand::shell {

// The file of the running program (links resolved), or an empty path when the system does not
// say. Read it at start: once an update has replaced the file, the system names the old one as
// deleted.
std::filesystem::path running_program_file();

// Puts `content` in place of the program file at once: it is written to a new file in the same
// folder with the old file's permissions, flushed to the disk and then renamed over the old one,
// so that the program file is always either the old or the whole new one. The running program
// keeps its old file open until it ends.
Result<void, std::string> replace_program_file(const std::filesystem::path& program,
                                               std::string_view content);

}  // namespace cobblestrand::shell
