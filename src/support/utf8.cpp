/*
 * Finds where well-formed UTF-8 sequences end and repairs text that holds other bytes. One step
 * judges the bytes at a position, and both the validity check and the repair walk the text by its
 * answer: the check gives up at the first zero length, while the repair puts a replacement
 * character there and goes on. Encoding a code point is separate and applies the same limits to
 * the number itself. No state is kept between calls.
 */
#include "support/utf8.h"

namespace cobblestrand::support {

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// `pos` must be below text.size(), because the lead byte is read without a check. On success
// `invalid_length` is left as it was.
std::size_t utf8_sequence_length(std::string_view text, std::size_t pos,
                                 std::size_t* invalid_length) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t expected = 0;
    // Bounds for the second byte only; four lead bytes narrow them, and later bytes need only be
    // continuations.
    unsigned char second_low = 0x80;
    unsigned char second_high = 0xBF;
    // C0 and C1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        expected = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        expected = 3;
        if (lead == 0xE0) {
            second_low = 0xA0;  // no overlong forms
        } else if (lead == 0xED) {
            second_high = 0x9F;  // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        expected = 4;
        if (lead == 0xF0) {
            second_low = 0x90;
        } else if (lead == 0xF4) {
            second_high = 0x8F;  // nothing above U+10FFFF
        }
    } else {
        if (invalid_length != nullptr) {
            *invalid_length = 1;
        }
        return 0;
    }
    std::size_t taken = 1;
    for (; taken < expected; ++taken) {
        if (pos + taken >= text.size()) {
            break;
        }
        const auto byte = static_cast<unsigned char>(text[pos + taken]);
        const bool fits =
            taken == 1 ? (byte >= second_low && byte <= second_high) : is_continuation(byte);
        if (!fits) {
            break;
        }
    }
    if (taken == expected) {
        return expected;
    }
    // The bytes that did fit are replaced together: E2 82 41 gives 2, and 41 is then read afresh.
    // ED A0 80 gives 1, so its three bytes are replaced one by one.
    if (invalid_length != nullptr) {
        *invalid_length = taken;
    }
    return 0;
}

bool is_valid_utf8(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = utf8_sequence_length(text, pos);
        if (length == 0) {
            return false;
        }
        pos += length;
    }
    return true;
}

void append_valid_utf8(std::string& out, std::string_view text) {
    std::size_t pos = 0;
    std::size_t run_start = 0;
    while (pos < text.size()) {
        if (static_cast<unsigned char>(text[pos]) < 0x80) {
            ++pos;
            continue;
        }
        std::size_t invalid = 0;
        const std::size_t length = utf8_sequence_length(text, pos, &invalid);
        if (length != 0) {
            pos += length;
            continue;
        }
        // Valid bytes are copied a whole run at a time, when an invalid part or the end of the
        // text closes the run.
        out.append(text.substr(run_start, pos - run_start));
        out.append(kReplacementCharacter);
        pos += invalid;
        run_start = pos;
    }
    out.append(text.substr(run_start));
}

std::string to_valid_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    append_valid_utf8(out, text);
    return out;
}

void append_code_point(std::string& out, char32_t code_point) {
    if ((code_point >= 0xD800 && code_point <= 0xDFFF) || code_point > 0x10FFFF) {
        out.append(kReplacementCharacter);
    } else if (code_point < 0x80) {
        out.push_back(static_cast<char>(code_point));
    } else if (code_point < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (code_point >> 6)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else if (code_point < 0x10000) {
        // U+20AC takes this branch and becomes E2 82 AC.
        out.push_back(static_cast<char>(0xE0 | (code_point >> 12)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (code_point >> 18)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((code_point >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (code_point & 0x3F)));
    }
}

}  // namespace cobblestrand::support
