/*
 * Builds XML text in memory. Escaping works on runs: a table lookup passes plain bytes by, and the
 * run is copied in one piece when a byte turns up that must be replaced or dropped. Tags and
 * literal pieces go through the writer's staging area, while escaped text goes straight to the
 * output string, so the staging area has to be emptied before each escaped piece.
 */
#include "parser/xml/xml_writer.h"

#include <array>

#include "support/utf8.h"

namespace cobblestrand::parser::xml {

namespace {

// Bytes that cannot be copied as they stand: the five escaped characters, control characters
// and everything from 0x80 up (which needs a UTF-8 check).
constexpr std::array<bool, 256> kNeedsAttention = [] {
    std::array<bool, 256> table{};
    for (int byte = 0; byte < 0x20; ++byte) {
        table[byte] = byte != '\t' && byte != '\n' && byte != '\r';
    }
    for (const char c : {'&', '<', '>', '"', '\''}) {
        table[static_cast<unsigned char>(c)] = true;
    }
    for (int byte = 0x80; byte < 0x100; ++byte) {
        table[byte] = true;
    }
    return table;
}();

// U+FFFE is EF BF BE and U+FFFF is EF BF BF; masking the last bit of the third byte matches both.
// It reads three bytes from `pos`, so the caller first makes sure that the sequence is three bytes
// long.
bool is_noncharacter_fffe_or_ffff(std::string_view text, std::size_t pos) {
    return static_cast<unsigned char>(text[pos]) == 0xEF &&
           static_cast<unsigned char>(text[pos + 1]) == 0xBF &&
           (static_cast<unsigned char>(text[pos + 2]) & 0xFE) == 0xBE;
}

}  // namespace

void append_escaped(std::string& out, std::string_view text) {
    // Bytes from `run_start` up to `pos` are accepted but not yet copied. For "a<b", the "<" at 1
    // copies "a", appends "&lt;" and sets `run_start` to 2; the "b" follows after the loop.
    std::size_t run_start = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (!kNeedsAttention[byte]) {
            ++pos;
            continue;
        }
        if (byte >= 0x80) {
            std::size_t invalid = 0;
            const std::size_t length = support::utf8_sequence_length(text, pos, &invalid);
            if (length != 0 && !(length == 3 && is_noncharacter_fffe_or_ffff(text, pos))) {
                // A valid sequence stays in the current run, so non-ASCII text is not copied
                // character by character.
                pos += length;
                continue;
            }
            out.append(text.substr(run_start, pos - run_start));
            if (length == 0) {
                out.append(support::kReplacementCharacter);
                pos += invalid;
            } else {
                pos += length;
            }
            run_start = pos;
            continue;
        }
        out.append(text.substr(run_start, pos - run_start));
        switch (byte) {
            case '&':
                out.append("&amp;");
                break;
            case '<':
                out.append("&lt;");
                break;
            case '>':
                out.append("&gt;");
                break;
            case '"':
                out.append("&quot;");
                break;
            case '\'':
                out.append("&apos;");
                break;
            default:
                break;  // a control character XML does not allow
        }
        ++pos;
        run_start = pos;
    }
    // When the text ends in a replaced byte, `run_start` equals the size and this appends nothing.
    out.append(text.substr(run_start));
}

void XmlWriter::declaration(std::string_view version, std::string_view encoding) {
    put("<?xml version=\"");
    escaped_text(version);
    put("\" encoding=\"");
    escaped_text(encoding);
    put("\"?>");
}

void XmlWriter::start_tag(std::string_view name, Attributes attributes) {
    put('<');
    put(name);
    for (const auto& [attribute, value] : attributes) {
        put(' ');
        put(attribute);
        put("=\"");
        escaped_text(value);
        put('"');
    }
    put('>');
}

void XmlWriter::escaped_text(std::string_view text) {
    // Staged pieces come before this text in the document; without the flush they would land after
    // it.
    flush();
    append_escaped(out_, text);
}

}  // namespace cobblestrand::parser::xml
