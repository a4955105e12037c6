/*
 * Turns strings, floats and integers into JSON text appended to a caller's string. The string
 * routine copies stretches of plain bytes in one go and interrupts them only where a byte must be
 * escaped or replaced. The integer writers keep the header's order: separate first, then the
 * value, then the flag that makes the next value put a comma before itself.
 */
#include "support/json_writer.h"

#include <cmath>

#include "support/number_text.h"
#include "support/utf8.h"

namespace cobblestrand::support {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

bool needs_attention(unsigned char byte) {
    return byte < 0x20 || byte == '"' || byte == '\\' || byte >= 0x80;
}

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
    out.push_back('"');
    std::size_t pos = 0;
    // Bytes in [run_start, pos) are accepted but not yet copied; each escape or replacement
    // flushes them and starts a new run behind itself.
    std::size_t run_start = 0;
    const std::size_t size = text.size();
    while (pos < size) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        if (!needs_attention(byte)) {
            ++pos;
            continue;
        }
        if (byte >= 0x80) {
            std::size_t invalid = 0;
            const std::size_t length = utf8_sequence_length(text, pos, &invalid);
            if (length != 0) {
                // A valid multi-byte character stays in the pending run and is copied unescaped.
                pos += length;
                continue;
            }
            out.append(text.data() + run_start, pos - run_start);
            out.append(kReplacementCharacter);
            // Must advance by at least one byte, or the loop would meet the same byte again.
            pos += invalid;
            run_start = pos;
            continue;
        }
        out.append(text.data() + run_start, pos - run_start);
        switch (byte) {
            case '"':
                out.append("\\\"");
                break;
            case '\\':
                out.append("\\\\");
                break;
            case '\n':
                out.append("\\n");
                break;
            case '\r':
                out.append("\\r");
                break;
            case '\t':
                out.append("\\t");
                break;
            case '\b':
                out.append("\\b");
                break;
            case '\f':
                out.append("\\f");
                break;
            default: {
                const char escape[] = {
                    '\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
                out.append(escape, sizeof escape);
            }
        }
        ++pos;
        run_start = pos;
    }
    out.append(text.data() + run_start, size - run_start);
    out.push_back('"');
}

void append_json_float(std::string& out, double value) {
    if (!std::isfinite(value)) {
        out.append("null");
        return;
    }
    append_shortest_decimal(out, value);
}

void JsonWriter::integer(std::int64_t value) {
    separate();
    append_integer(out_, value);
    need_comma_ = true;
}

void JsonWriter::unsigned_integer(std::uint64_t value) {
    separate();
    append_integer(out_, value);
    need_comma_ = true;
}

}  // namespace cobblestrand::support
