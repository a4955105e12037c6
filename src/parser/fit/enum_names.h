// The FIT profile's names of enumeration values for the enumerations the program reads.
#pragma once

#include <cstdint>
#include <string_view>

#include "parser/fit/profile.h"

namespace cobblestrand::parser::fit {

// The name of `value` in the enumeration `type`, or empty text when the profile names no such
// value (the decoder then writes "unknown_variant_" and the number). Plain and DateTime have no
// names.
std::string_view enum_name(ValueType type, std::uint64_t value);

}  // namespace cobblestrand::parser::fit
