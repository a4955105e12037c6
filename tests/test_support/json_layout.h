// Lays compact JSON text out over lines for files that people read in a diff, without touching
// its scalars: numbers and strings keep the exact text the program's writer gave them.
#pragma once

#include <string>
#include <string_view>

namespace cobblestrand::testing {

// `json` (valid JSON text) with each object and array broken over lines, two spaces deeper per
// level and `"key": value` per member, and a final newline. An empty container, and one holding
// only scalars that is an element of an array (a point, a summary in a list), stays on one line
// as written.
std::string laid_out_json(std::string_view json);

}  // namespace cobblestrand::testing
