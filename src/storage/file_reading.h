// Reading a small file whole without ever blocking on what lies at its path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "error/result.h"

namespace cobblestrand::storage {

// The whole content of the regular file at `path`, or nothing when nothing is there. The file is
// opened without blocking (a FIFO in its place cannot hang the caller) and checked after opening;
// a folder, a FIFO or a device answers an error, as does every read failure (the system's text).
Result<std::optional<std::string>, std::string> read_regular_file_if_present(
    const std::filesystem::path& path);

}  // namespace cobblestrand::storage
