// Whole-file reading and writing with the system's own error texts, always in English
// ("No such file or directory (os error 2)"), whatever locale GTK has switched the process to.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error/result.h"

namespace cobblestrand::support {

inline constexpr std::string_view kNulInPathText = "file name contained an unexpected NUL byte";
inline constexpr std::string_view kShortWriteText = "failed to write whole buffer";

// "<description> (os error <number>)" for an errno value.
std::string system_error_text(int error_number);

// "<name> is not a regular file (a pipe, socket or device)", for the final component of `path`.
std::string not_regular_file_text(std::string_view path);

// The whole content of the file at `path`. Symbolic links are followed; a directory answers the
// system's text for it, and anything else that is not a regular file (a pipe, socket or device,
// which could block or never end) is refused without reading.
Result<std::string, std::string> read_whole_file(std::string_view path);

// As read_whole_file, but nothing when no entry is at `path`.
Result<std::optional<std::string>, std::string> read_whole_file_if_present(std::string_view path);

// Creates the file at `path` or replaces its whole content with `bytes`, without ever leaving a
// half-written file behind: the bytes go to a temporary file in the same folder (its name
// shortened to the folder's name limit where needed), which is flushed and then renamed over the
// target (keeping the target's permissions; a symbolic link is followed so that the link
// survives). A target that exists but cannot be opened for writing is refused untouched, and so
// is one that is not a regular file (a pipe, socket or device, which could block or take the
// bytes away), without opening it. Where no temporary file can be made there (a full disk, no
// free inode, a folder the user may not write to), or the rename fails, the answer is the
// system's error and the target keeps its old content: it is never written in place.
Result<void, std::string> replace_file_content(std::string_view path, std::string_view bytes);

}  // namespace cobblestrand::support
