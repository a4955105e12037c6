/*
 * Checks number text in both directions: strict reading of unsigned integers, and writing doubles
 * as plain shortest decimals. The reader has a table of accepted and refused texts. The writer is
 * compared with std::to_chars over many generated values, then over a few chosen ones.
 */
#include "support/number_text.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <random>

namespace cobblestrand::support {
namespace {

// The second argument decides whether a leading plus is allowed, so "+7" alone differs between the
// columns. 18446744073709551615 is the largest 64-bit value; one more must be refused, not wrapped
// round to 0.
TEST(UnsignedDecimal, AcceptsDigitsWithAnOptionalPlusOnly) {
    const struct {
        const char* text;
        std::optional<std::uint64_t> with_plus;
        std::optional<std::uint64_t> without_plus;
    } cases[] = {
        {"12", 12, 12},
        {"+7", 7, std::nullopt},
        {"0", 0, 0},
        {"007", 7, 7},
        {"18446744073709551615", 18446744073709551615u, 18446744073709551615u},
        {"18446744073709551616", std::nullopt, std::nullopt},
        {"-3", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"++1", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {" 5", std::nullopt, std::nullopt},
        {"5 ", std::nullopt, std::nullopt},
        {"5a", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_unsigned_decimal(c.text, true), c.with_plus) << c.text;
        EXPECT_EQ(parse_unsigned_decimal(c.text, false), c.without_plus) << c.text;
    }
}

}  // namespace
}  // namespace cobblestrand::support

namespace cobblestrand::support {
namespace {

// The general shortest form, plain with at least one fraction digit.
std::string reference_decimal(double value) {
    char buffer[400];
    // Without a precision, to_chars writes the fewest digits that still read back as the same
    // double.
    const auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, end);
    // Fixed form writes 1.0 as "1", whereas the writer under test gives "1.0".
    if (text.find('.') == std::string::npos) {
        text += ".0";
    }
    return text;
}

TEST(ShortestDecimal, ShortDecimalsComeOutAsTheGeneralAlgorithmWritesThem) {
    std::mt19937_64 random(5);
    std::uniform_int_distribution<int> digits(0, 12);
    std::uniform_int_distribution<std::int64_t> mantissa(-99'999'999'999, 99'999'999'999);
    for (int i = 0; i < 200'000; ++i) {
        const int k = digits(random);
        // An integer below 1e11 divided by a power of ten gives a value with a short decimal form,
        // for example 4605 and k = 2 for 46.05.
        double value = static_cast<double>(mantissa(random)) / std::pow(10.0, k);
        if (i % 3 == 0) {
            // The shift keeps 53 bits, which a double holds exactly. Scaling by a power of two
            // then yields values that often need 16 or 17 digits, so the long forms are tested as
            // well.
            value =
                std::ldexp(static_cast<double>(random() >> 11), -static_cast<int>(random() % 60));
        }
        const double magnitude = std::fabs(value);
        // The comparison covers magnitudes from 1e-5 to below 1e16; zero is skipped by the lower
        // bound too.
        if (magnitude < 1e-5 || magnitude >= 1e16) {
            continue;
        }
        std::string text;
        append_shortest_decimal(text, value);
        ASSERT_EQ(text, reference_decimal(value)) << k;
    }
    // Includes the lower bound itself, 2^53 - 1, and a value that needs 17 significant digits.
    for (double value : {0.00001, 0.1, 1.0, 46.0512, -301.4, 123456789.0, 9007199254740991.0,
                         0.30000000000000004}) {
        std::string text;
        append_shortest_decimal(text, value);
        EXPECT_EQ(text, reference_decimal(value));
    }
}

}  // namespace
}  // namespace cobblestrand::support
