/*
 * Checks raw XML text for valid UTF-8 and replaces character references and the five predefined
 * entities. The check runs over the whole text first, so the decoding loop and its error
 * descriptions can rely on valid bytes. Text without "&" is returned as it came; otherwise the
 * result is built in the caller's scratch string. Error offsets count from the start of the raw
 * text, not of the document.
 */
#include "parser/xml/text_decoding.h"

#include "support/utf8.h"

namespace cobblestrand::parser::xml {

namespace {

Failure<DecodeError> error_at(std::size_t offset, std::string description) {
    return fail(DecodeError{std::move(description), offset});
}

// The code point of a character reference body ("#65", "#x41"), or 0 when it is malformed or
// names no character.
char32_t character_reference(std::string_view body) {
    if (body.size() < 2 || body[0] != '#') {
        return 0;
    }
    // Only a lowercase x marks hexadecimal; in "#X41" the X is read as a decimal digit and
    // rejected.
    const bool hexadecimal = body[1] == 'x';
    const std::string_view digits = body.substr(hexadecimal ? 2 : 1);
    // "#x" passes the length test above but has no digits.
    if (digits.empty()) {
        return 0;
    }
    char32_t value = 0;
    for (const char c : digits) {
        unsigned digit = 0;
        if (c >= '0' && c <= '9') {
            digit = static_cast<unsigned>(c - '0');
        } else if (hexadecimal && c >= 'a' && c <= 'f') {
            digit = static_cast<unsigned>(c - 'a' + 10);
        } else if (hexadecimal && c >= 'A' && c <= 'F') {
            digit = static_cast<unsigned>(c - 'A' + 10);
        } else {
            return 0;
        }
        value = value * (hexadecimal ? 16 : 10) + digit;
        // Testing after each digit keeps the value small enough that the next multiplication by 16
        // cannot overflow 32 bits, however many digits follow. "#x41" goes from 4 to 4 * 16 + 1 =
        // 65, the letter A.
        if (value > 0x10FFFF) {
            return 0;
        }
    }
    // Surrogates are not characters and have no valid UTF-8 form.
    if (value >= 0xD800 && value <= 0xDFFF) {
        return 0;
    }
    // "#0" also ends up as 0, so the caller reports it as malformed like the rest.
    return value;
}

// Names must match exactly, case included; false leaves the output untouched.
bool append_predefined_entity(std::string& out, std::string_view name) {
    if (name == "amp") {
        out.push_back('&');
    } else if (name == "lt") {
        out.push_back('<');
    } else if (name == "gt") {
        out.push_back('>');
    } else if (name == "quot") {
        out.push_back('"');
    } else if (name == "apos") {
        out.push_back('\'');
    } else {
        return false;
    }
    return true;
}

// The body comes from text already checked to be UTF-8 and lies between two ASCII bytes, so it is
// UTF-8 too; a long one is left out of the description.
std::string describe_reference(std::string_view what, std::string_view body) {
    std::string description(what);
    if (body.size() <= 32) {
        description.append(" &");
        description.append(body);
        description.push_back(';');
    }
    return description;
}

}  // namespace

Result<void, DecodeError> check_utf8(std::string_view raw) {
    std::size_t pos = 0;
    while (pos < raw.size()) {
        if (static_cast<unsigned char>(raw[pos]) < 0x80) {
            ++pos;
            continue;
        }
        const std::size_t length = support::utf8_sequence_length(raw, pos);
        // A length of zero means no valid sequence starts here; stopping also matters because
        // adding it would keep the loop in place.
        if (length == 0) {
            return error_at(pos, "invalid UTF-8");
        }
        pos += length;
    }
    return {};
}

// The result views either raw or scratch, so it lasts only while both are kept unchanged. The raw
// text must not lie in scratch, which is cleared before the copying starts.
Result<std::string_view, DecodeError> decode_text(std::string_view raw, std::string& scratch) {
    const auto checked = check_utf8(raw);
    if (!checked.ok()) {
        return fail(checked.error());
    }
    std::size_t ampersand = raw.find('&');
    if (ampersand == std::string_view::npos) {
        return raw;
    }
    scratch.clear();
    // In "a&lt;b" the first round copies "a", reads the body "lt" between offsets 1 and 4, appends
    // "<" and sets copied to 5; the tail "b" is added after the loop.
    std::size_t copied = 0;
    while (ampersand != std::string_view::npos) {
        scratch.append(raw.substr(copied, ampersand - copied));
        // The search does not stop at blanks, so "a & b;" is taken as a reference with the body "
        // b" and fails as undefined.
        const std::size_t semicolon = raw.find(';', ampersand + 1);
        if (semicolon == std::string_view::npos) {
            return error_at(ampersand, "unterminated reference");
        }
        const std::string_view body = raw.substr(ampersand + 1, semicolon - ampersand - 1);
        if (!body.empty() && body[0] == '#') {
            const char32_t code_point = character_reference(body);
            if (code_point == 0) {
                return error_at(ampersand,
                                describe_reference("malformed character reference", body));
            }
            support::append_code_point(scratch, code_point);
        } else if (!append_predefined_entity(scratch, body)) {
            return error_at(ampersand, describe_reference("undefined entity reference", body));
        }
        copied = semicolon + 1;
        // The search goes on in the raw text, not in the output, so "&amp;lt;" becomes "&lt;" and
        // is not decoded a second time.
        ampersand = raw.find('&', copied);
    }
    scratch.append(raw.substr(copied));
    return std::string_view(scratch);
}

}  // namespace cobblestrand::parser::xml
