// How the texts of a GPX file read as values. A text that does not read gives no value; it never
// fails the file.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "support/utc_time.h"

namespace cobblestrand::parser::gpx_reader {

// An optional plus sign and one or more decimal digits, 0 to 65535.
std::optional<std::uint16_t> parse_unsigned_16(std::string_view text);

// The first form that reads: an RFC 3339 date-time with its offset; YYYY-MM-DDThh:mm:ss taken as
// UTC; the same with a fraction of a second, taken as UTC.
std::optional<support::UtcTime> parse_time(std::string_view text);

}  // namespace cobblestrand::parser::gpx_reader
