#include "support/unicode_space.h"

#include <cstddef>

namespace cobblestrand::support {

namespace {

bool is_ascii_white_space(unsigned char byte) {
    return (byte >= 0x09 && byte <= 0x0D) || byte == 0x20;
}

// Length of the UTF-8 encoding of a white space character above U+007F that starts at `p` (with
// `available` bytes readable), or 0.
std::size_t wide_white_space_length(const unsigned char* p, std::size_t available) {
    if (available >= 2 && p[0] == 0xC2 && (p[1] == 0x85 || p[1] == 0xA0)) {
        return 2;
    }
    if (available < 3) {
        return 0;
    }
    if (p[0] == 0xE1) {
        return p[1] == 0x9A && p[2] == 0x80 ? 3 : 0;  // U+1680
    }
    if (p[0] == 0xE2 && p[1] == 0x80) {
        const unsigned char last = p[2];
        const bool space = last <= 0x8A || last == 0xA8 || last == 0xA9 || last == 0xAF;
        return space && last >= 0x80 ? 3 : 0;  // U+2000..U+200A, U+2028, U+2029, U+202F
    }
    if (p[0] == 0xE2 && p[1] == 0x81) {
        return p[2] == 0x9F ? 3 : 0;  // U+205F
    }
    if (p[0] == 0xE3) {
        return p[1] == 0x80 && p[2] == 0x80 ? 3 : 0;  // U+3000
    }
    return 0;
}

}  // namespace

std::string_view trim_unicode_white_space(std::string_view text) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end) {
        if (bytes[begin] < 0x80) {
            if (!is_ascii_white_space(bytes[begin])) {
                break;
            }
            ++begin;
            continue;
        }
        const std::size_t length = wide_white_space_length(bytes + begin, end - begin);
        if (length == 0) {
            break;
        }
        begin += length;
    }
    while (end > begin) {
        if (bytes[end - 1] < 0x80) {
            if (!is_ascii_white_space(bytes[end - 1])) {
                break;
            }
            --end;
            continue;
        }
        // In valid UTF-8 a character of two or three bytes ends here only if its lead byte sits
        // that far back.
        std::size_t length = 0;
        for (const std::size_t candidate : {std::size_t{2}, std::size_t{3}}) {
            if (end - begin >= candidate &&
                wide_white_space_length(bytes + end - candidate, candidate) == candidate) {
                length = candidate;
                break;
            }
        }
        if (length == 0) {
            break;
        }
        end -= length;
    }
    return text.substr(begin, end - begin);
}

}  // namespace cobblestrand::support
