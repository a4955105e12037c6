// Numbers to and from text, independent of the process locale: GTK switches the process to the
// user's locale, under which printf and strtod would use a decimal comma.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cobblestrand::support {

// The shortest decimal text that reads back as the same double. Magnitudes from 0.00001 up to
// below 10^16 (and zero) are written in plain notation with at least one fraction digit
// ("3600.0"); others in exponent notation. `value` must be finite.
void append_shortest_decimal(std::string& out, double value);

void append_integer(std::string& out, std::int64_t value);
void append_integer(std::string& out, std::uint64_t value);

// Reads `text` as an unsigned 64-bit decimal: one or more digits 0-9 and nothing else, optionally
// after one leading "+" when `allow_plus` is set. Anything else, or a value above 2^64 - 1,
// gives nothing.
std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text, bool allow_plus);

// Reads the whole of `text` as a decimal float: an optional sign, digits with an optional decimal
// point (digits on at least one side of it), an optional exponent ("e" or "E", optional sign,
// digits); or one of inf, infinity and nan in any letter case, with an optional sign. Nothing
// else: no white space, no hexadecimal form, no "nan(...)". A value too large for a double reads
// as an infinity and one too small as zero, both with the text's sign.
std::optional<double> parse_decimal_float(std::string_view text);

// `value` in fixed-point notation with exactly `fraction_digits` digits after the point, rounded
// on the exact binary value with ties to even; a negative value, zero included, keeps its minus
// sign. `value` must be finite and `fraction_digits` at most 20. The text goes into `buffer`, which
// must hold kMaxFixedDecimalLength bytes; the end of the text is returned.
inline constexpr std::size_t kMaxFixedDecimalLength = 340;
char* write_fixed_decimal(char* buffer, double value, int fraction_digits);
void append_fixed_decimal(std::string& out, double value, int fraction_digits);

}  // namespace cobblestrand::support
