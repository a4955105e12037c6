/*
 * Writes numbers as text and reads them back, trying cheap exact arithmetic on short decimals
 * first in both directions. Writing scales the value by growing powers of ten until a whole number
 * divides back to it; reading gathers the digits into one integer and applies a single
 * multiplication or division. What does not fit those paths goes to std::to_chars or
 * std::from_chars. The float reader checks the grammar itself before converting, so its fallback
 * only has to supply a value or report that it is out of range.
 */
#include "support/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace cobblestrand::support {

namespace {

constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};

// Most recorded values are short decimals (46.0512, 301.4, 5.25). For those, the first number of
// fraction digits k whose scaled integer divides back to exactly the value gives the shortest
// text: n and 10^k are exact doubles, so n / 10^k is the correctly rounded reading of the text
// "n e-k", the same as any exact decimal reader gives. Much cheaper than the general algorithm;
// anything else falls through to it.
bool append_short_decimal(std::string& out, double value, double magnitude) {
    // For 5.25, k = 0 gives 5 and k = 1 gives 52, which divide back to 5 and 5.2; k = 2 gives 525,
    // which divides back to 5.25 and is taken. Counting upwards is what makes the first match the
    // shortest.
    for (int k = 0; k < 10; ++k) {
        const double scaled = magnitude * kPowersOfTen[k];
        // A larger k only makes the product larger, so there is no point in going on.
        if (scaled >= 9007199254740992.0) {  // 2^53: integers beyond are not all exact
            return false;
        }
        const double rounded = std::nearbyint(scaled);
        // The product may itself have been rounded, so the division back decides, not whether
        // `scaled` was whole.
        if (rounded / kPowersOfTen[k] != magnitude) {
            continue;
        }
        char digits[24];
        const auto [end, ec] =
            std::to_chars(digits, digits + sizeof digits, static_cast<std::uint64_t>(rounded));
        const auto length = static_cast<std::size_t>(end - digits);
        const auto fraction = static_cast<std::size_t>(k);
        if (std::signbit(value)) {
            out.push_back('-');
        }
        if (fraction == 0) {
            out.append(digits, length);
            out.append(".0");
        } else if (length > fraction) {
            // Digits 525 with two fraction digits split into "5" and "25".
            out.append(digits, length - fraction);
            out.push_back('.');
            out.append(digits + length - fraction, fraction);
        } else {
            out.append("0.");
            // Zeros lost in the integer are put back: 0.05 is found as digit 5 with k = 2, so one
            // zero goes between the point and the 5.
            out.append(fraction - length, '0');
            out.append(digits, length);
        }
        return true;
    }
    return false;
}

}  // namespace

void append_shortest_decimal(std::string& out, double value) {
    char buffer[400];
    const double magnitude = std::fabs(value);
    // Zero is handled apart because it lies below the plain-notation range and would otherwise be
    // written with an exponent.
    if (magnitude == 0.0) {
        out.append(std::signbit(value) ? "-0.0" : "0.0");
        return;
    }
    if (magnitude >= 1e-5 && magnitude < 1e16) {
        if (append_short_decimal(out, value, magnitude)) {
            return;
        }
        // Reached by values that need more than nine fraction digits or whose scaled form reaches
        // 2^53. The signed value is passed, so the minus sign comes from std::to_chars.
        const auto [end, ec] =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
        const std::string_view digits(buffer, static_cast<std::size_t>(end - buffer));
        out.append(digits);
        // Large whole numbers come out without a point: 2^53 gives 9007199254740992 and needs the
        // ".0".
        if (digits.find('.') == std::string_view::npos) {
            out.append(".0");
        }
        return;
    }
    // This form gets no added fraction: 1e16 is written as 1e+16.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void append_integer(std::string& out, std::int64_t value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

void append_integer(std::string& out, std::uint64_t value) {
    char buffer[24];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

std::optional<std::uint64_t> parse_unsigned_decimal(std::string_view text, bool allow_plus) {
    if (allow_plus && !text.empty() && text.front() == '+') {
        text.remove_prefix(1);
    }
    // At most one plus has been removed by now, so "++5" is refused here, as is a lone "+".
    if (text.empty() || text.front() < '0' || text.front() > '9') {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The error code catches values above 64 bits; the end check catches trailing text, as in
    // "12a", where reading stops after the 2.
    if (ec != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

namespace {

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

bool equals_ignoring_case(std::string_view text, std::string_view lower_word) {
    if (text.size() != lower_word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != lower_word[i]) {
            return false;
        }
    }
    return true;
}

constexpr std::int64_t kExponentSaturation = 1'000'000'000;

// The exponent's value, saturated far beyond the range of a double so that no text overflows it.
std::int64_t exponent_value(std::string_view digits, bool negative) {
    std::int64_t exponent = 0;
    for (const char c : digits) {
        // Capping at every step keeps the next product near 10^10 at most, so the arithmetic
        // cannot overflow however many digits follow.
        exponent = std::min(kExponentSaturation, exponent * 10 + (c - '0'));
    }
    return negative ? -exponent : exponent;
}

// The power of ten of the first significant digit of a literal that std::from_chars found out of
// range: positive means it overflowed, negative that it underflowed.
std::int64_t decimal_magnitude(std::string_view integer_digits, std::string_view fraction_digits,
                               std::int64_t exponent) {
    const std::size_t first_integer = integer_digits.find_first_not_of('0');
    std::int64_t leading_power = 0;
    // The first nonzero digit decides: "1234" gives 3, and "0.0005" gives -4. The digits must not
    // all be zero, which parse_decimal_float ensures by returning zero before it comes here.
    if (first_integer != std::string_view::npos) {
        leading_power = static_cast<std::int64_t>(integer_digits.size() - first_integer) - 1;
    } else {
        const std::size_t first_fraction = fraction_digits.find_first_not_of('0');
        leading_power = -static_cast<std::int64_t>(first_fraction) - 1;
    }
    // Bounding the digit count as well lets a very long run of digits and a saturated exponent be
    // added without overflow.
    return std::clamp(leading_power, -kExponentSaturation, kExponentSaturation) + exponent;
}

// The digits as one integer, when it has at most 19 significant digits.
std::optional<std::uint64_t> significand(std::string_view integer_digits,
                                         std::string_view fraction_digits) {
    std::uint64_t value = 0;
    int significant = 0;
    for (const std::string_view digits : {integer_digits, fraction_digits}) {
        for (const char c : digits) {
            // Leading zeros do not count, even across the point: "0.0512" has three significant
            // digits and gives 512.
            if (value == 0 && c == '0') {
                continue;
            }
            // Nineteen digits stay below 10^19 and so fit in 64 bits; twenty might not. Trailing
            // zeros do count towards the limit.
            if (++significant > 19) {
                return std::nullopt;
            }
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
        }
    }
    return value;
}

// The value of significand * 10^exponent when one correctly rounded operation on exact operands
// gives it: a significand of at most 2^53 and a power of ten of at most 10^22 (both exact in a
// double). Most coordinates and sensor values take this way.
std::optional<double> exact_short_decimal(std::uint64_t significand, std::int64_t exponent) {
    static constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                              1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                              1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    constexpr std::uint64_t kLargestExactInteger = std::uint64_t{1} << 53;
    if (significand > kLargestExactInteger || exponent < -22 || exponent > 22) {
        return std::nullopt;
    }
    const auto value = static_cast<double>(significand);
    // Negative powers divide instead of multiplying by 10^-n, because 0.1, 0.01 and so on are not
    // exact in a double and would add a second rounding.
    return exponent < 0 ? value / kPowersOfTen[-exponent] : value * kPowersOfTen[exponent];
}

}  // namespace

std::optional<double> parse_decimal_float(std::string_view text) {
    std::size_t pos = 0;
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        pos = 1;
    }
    const std::string_view body = text.substr(pos);
    if (equals_ignoring_case(body, "inf") || equals_ignoring_case(body, "infinity")) {
        return negative ? -std::numeric_limits<double>::infinity()
                        : std::numeric_limits<double>::infinity();
    }
    if (equals_ignoring_case(body, "nan")) {
        // The sign is carried onto the NaN as well, so "-nan" keeps its sign bit.
        return std::copysign(std::numeric_limits<double>::quiet_NaN(), negative ? -1.0 : 1.0);
    }

    const std::size_t integer_start = pos;
    while (pos < text.size() && is_decimal_digit(text[pos])) {
        ++pos;
    }
    const std::string_view integer_digits = text.substr(integer_start, pos - integer_start);
    std::string_view fraction_digits;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fraction_start = ++pos;
        while (pos < text.size() && is_decimal_digit(text[pos])) {
            ++pos;
        }
        fraction_digits = text.substr(fraction_start, pos - fraction_start);
    }
    // Refuses an empty text, a lone sign and a lone point, while "5." and ".5" pass.
    if (integer_digits.empty() && fraction_digits.empty()) {
        return std::nullopt;
    }
    std::string_view exponent_digits;
    bool negative_exponent = false;
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        ++pos;
        if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
            negative_exponent = text[pos] == '-';
            ++pos;
        }
        const std::size_t exponent_start = pos;
        while (pos < text.size() && is_decimal_digit(text[pos])) {
            ++pos;
        }
        exponent_digits = text.substr(exponent_start, pos - exponent_start);
        // An "e" without digits makes the whole text invalid, as in "1e" or "1e+".
        if (exponent_digits.empty()) {
            return std::nullopt;
        }
    }
    if (pos != text.size()) {
        return std::nullopt;
    }

    const std::int64_t exponent = exponent_value(exponent_digits, negative_exponent);
    if (const auto digits = significand(integer_digits, fraction_digits)) {
        // Returns before the exponent matters, so "0e999999" is zero, and "-0" keeps its sign.
        if (*digits == 0) {
            return negative ? -0.0 : 0.0;
        }
        // The point is taken out by lowering the exponent: "46.0512" becomes 460512 with exponent
        // -4, so 460512 / 10^4.
        const auto value = exact_short_decimal(
            *digits, exponent - static_cast<std::int64_t>(fraction_digits.size()));
        if (value.has_value()) {
            return negative ? -*value : *value;
        }
    }

    // std::from_chars refuses a leading plus sign; the grammar above has been checked already.
    const char* first = text.data() + (text.front() == '+' ? 1 : 0);
    // A leading minus stays in the range, so the value read below already carries its sign.
    const char* last = text.data() + text.size();
    double value = 0.0;
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (ec == std::errc() && end == last) {
        return value;
    }
    // Out of range does not say which end was passed, so the size of the literal settles it:
    // "1e400" has magnitude 400 and becomes an infinity, "1e-400" has -400 and becomes zero.
    if (ec != std::errc::result_out_of_range) {
        return std::nullopt;
    }
    const double magnitude = decimal_magnitude(integer_digits, fraction_digits, exponent) > 0
                                 ? std::numeric_limits<double>::infinity()
                                 : 0.0;
    return negative ? -magnitude : magnitude;
}

char* write_fixed_decimal(char* buffer, double value, int fraction_digits) {
    // The longest text is a sign, 309 integer digits, a point and 20 fraction digits, 331 bytes in
    // all, so it fits. No terminating zero is written; callers need the returned end.
    return std::to_chars(buffer, buffer + kMaxFixedDecimalLength, value, std::chars_format::fixed,
                         fraction_digits)
        .ptr;
}

void append_fixed_decimal(std::string& out, double value, int fraction_digits) {
    char buffer[kMaxFixedDecimalLength];
    const char* end = write_fixed_decimal(buffer, value, fraction_digits);
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

}  // namespace cobblestrand::support
