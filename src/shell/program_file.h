// The program's own executable: where it lies, and replacing it with an update.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "error/result.h"

namespace cobblestrand::shell {

// The file of the running program (links resolved), or an empty path when the system does not
// say. Read it at start: once an update has replaced the file, the system names the old one as
// deleted.
std::filesystem::path running_program_file();

// What must hold of the new file, written whole and closed, before it takes the program file's
// place; it gets the new file's path.
using NewProgramCheck = std::function<Result<void, std::string>(const std::filesystem::path&)>;

// Puts `content` in place of the program file at once: it is written to a new file in the same
// folder with the old file's permissions, flushed to the disk and closed, checked with `check`,
// and only then renamed over the old one, so that the program file is always either the old or
// the whole new one. The running program keeps its old file open until it ends. When anything
// fails, `check` included, the new file is removed and the program file stays as it was.
Result<void, std::string> replace_program_file(const std::filesystem::path& program,
                                               std::string_view content,
                                               const NewProgramCheck& check);

}  // namespace cobblestrand::shell
