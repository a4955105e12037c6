// How deeply a JSON text nests, read without parsing it: the JSON library parses and prints
// values recursively, so text from outside is measured first.
#pragma once

#include <string_view>

namespace cobblestrand::support {

// Whether arrays and objects in `json` open more than `limit` levels deep (brackets inside strings
// do not count). Does not check that the text is valid JSON.
bool json_nests_deeper_than(std::string_view json, int limit);

}  // namespace cobblestrand::support
