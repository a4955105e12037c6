// Character classes of XML markup, for ASCII bytes; every byte from 0x80 up counts as a name
// character, so names in any encoding pass and are checked, where it matters, by their users.
#pragma once

#include <array>

namespace cobblestrand::parser::xml {

inline bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

namespace detail {

enum NameClass : unsigned char { kNotName = 0, kNameCharacter = 1, kNameStart = 3 };

inline constexpr std::array<unsigned char, 256> kNameClasses = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) {
        const bool start =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
        const bool inner = (c >= '0' && c <= '9') || c == '-' || c == '.';
        table[c] = start ? kNameStart : (inner ? kNameCharacter : kNotName);
    }
    return table;
}();

}  // namespace detail

inline bool is_name_start(char c) {
    return detail::kNameClasses[static_cast<unsigned char>(c)] == detail::kNameStart;
}

inline bool is_name_character(char c) {
    return detail::kNameClasses[static_cast<unsigned char>(c)] != detail::kNotName;
}

}  // namespace cobblestrand::parser::xml
