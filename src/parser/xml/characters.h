// Character classes of XML markup, for ASCII bytes; every byte from 0x80 up counts as a name
// character, so names in any encoding pass and are checked, where it matters, by their users.
#pragma once

namespace cobblestrand::parser::xml {

inline bool is_xml_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

inline bool is_name_start(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || byte == '_' ||
           byte == ':' || byte >= 0x80;
}

inline bool is_name_character(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return is_name_start(c) || (byte >= '0' && byte <= '9') || byte == '-' || byte == '.';
}

}  // namespace cobblestrand::parser::xml
