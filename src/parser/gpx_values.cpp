/*
 * Converts text to optional numbers and times, with failure shown as an empty optional.
 */
#include "parser/gpx_values.h"

#include <limits>

#include "support/number_text.h"

namespace cobblestrand::parser::gpx_reader {

std::optional<std::uint16_t> parse_unsigned_16(std::string_view text) {
    const auto value = support::parse_unsigned_decimal(text, true);
    // The range is checked on the wider value before narrowing, so 65535 passes and 65536 gives no
    // value instead of wrapping to 0.
    if (!value.has_value() || *value > std::numeric_limits<std::uint16_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint16_t>(*value);
}

std::optional<support::UtcTime> parse_time(std::string_view text) {
    if (auto time = support::parse_rfc3339(text)) {
        return time;
    }
    if (auto time = support::parse_utc_without_offset(text, false)) {
        return time;
    }
    return support::parse_utc_without_offset(text, true);
}

}  // namespace cobblestrand::parser::gpx_reader
