// Ending the program and starting it again, with the same arguments.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "error/result.h"

namespace cobblestrand::desktop {

// Starts a new process of `program` with `arguments` (argv[0] first) and ends the event loop;
// the new process opens its own window. `program` is the file the program was started from, read
// at start, so that an update put in its place is what runs; when it is empty, argv[0] runs. When
// no new process can be started, the program keeps running and the failure says why.
Result<void, std::string> restart_program(const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments);

}  // namespace cobblestrand::desktop
