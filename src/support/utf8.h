// UTF-8 checking and repair. File texts may hold any bytes; what the program sends on or writes
// out is always valid UTF-8, with U+FFFD in place of each maximal invalid subsequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cobblestrand::support {

inline constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed sequence starting at text[pos] (1 to 4), or 0 when the bytes there do
// not start one. `invalid_length` then receives the length of the maximal invalid subpart to
// replace (at least 1).
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos,
                                 std::size_t* invalid_length = nullptr);

bool is_valid_utf8(std::string_view text);

// Appends `text` to `out`, replacing every maximal invalid subpart with U+FFFD.
void append_valid_utf8(std::string& out, std::string_view text);

std::string to_valid_utf8(std::string_view text);

// Appends the UTF-8 encoding of a code point; surrogates and values above U+10FFFF become U+FFFD.
void append_code_point(std::string& out, char32_t code_point);

}  // namespace cobblestrand::support
