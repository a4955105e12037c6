// The folders that the shell finds things in: the program's own folder, where its resources and
// its web process extension lie, and the user's Documents folder.
#pragma once

#include <filesystem>
#include <string>

#include "error/result.h"

namespace cobblestrand::desktop {

// The folder of the running program: <folder>/resources/demo-track.gpx lies in it.
Result<std::filesystem::path, std::string> resource_directory();
Result<std::filesystem::path, std::string> documents_directory();

}  // namespace cobblestrand::desktop
