// Replacing a file's whole content so that a reader only ever sees the old or the new bytes.
#pragma once

#include <filesystem>
#include <string_view>

#include "error/result.h"

namespace cobblestrand::storage {

// Writes `bytes` to a new temporary file beside `path`, flushes it to the disk and renames it
// over `path`. On any failure the temporary file is removed, `path` is left as it was, and the
// answer is the system's error text.
Result<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                std::string_view bytes);

}  // namespace cobblestrand::storage
