// Whole-text pattern matching in which "*" stands for any run of characters ("/" included) and
// every other character stands for itself, letter case counting.
#pragma once

#include <string_view>

namespace cobblestrand::config {

bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace cobblestrand::config
