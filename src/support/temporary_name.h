// The name of the temporary file that a file's new content is written to before it takes the
// file's place.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cobblestrand::support {

// The name limit of most Linux file systems, for a folder that does not say its own.
inline constexpr std::size_t kCommonNameLimit = 255;

// "." + `name` + "." + `unique` + ".tmp", hidden beside the file `name`. Where that would pass
// `name_limit` bytes, as it does for a name near the limit, the end of `name` is left out, never
// part of a UTF-8 character, so that the temporary file can be made wherever the file itself can.
std::string temporary_name_beside(std::string_view name, std::string_view unique,
                                  std::size_t name_limit);

}  // namespace cobblestrand::support
