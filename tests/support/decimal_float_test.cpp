/*
 * Checks text-to-double reading and double-to-text writing at the edges where a double is easily
 * misjudged: signed zeros, NaN, saturation and exact ties. The reader is compared with a
 * hand-written table and with std::from_chars over generated texts, the fixed-digit writer with a
 * second table. Table results for the reader pass through describe(), which turns an optional
 * double into text, so that values which == cannot tell apart still differ.
 */
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "support/number_text.h"

namespace cobblestrand::support {
namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();

// Tells -0.0 from 0.0 and NaN from nothing.
std::string describe(std::optional<double> value) {
    // Must come first, since the branches below dereference the optional.
    if (!value.has_value()) {
        return "nothing";
    }
    std::string out;
    if (std::isnan(*value)) {
        return std::signbit(*value) ? "-nan" : "nan";
    }
    if (std::isinf(*value)) {
        return *value < 0 ? "-inf" : "inf";
    }
    // -0.0 == 0.0 holds, so both zeros arrive here and signbit alone separates them.
    if (*value == 0.0) {
        return std::signbit(*value) ? "-0" : "0";
    }
    append_shortest_decimal(out, *value);
    return out;
}

// A refused text gives nothing, while a number too large or too small still gives a value: "1e400"
// reads as infinity and "1e-400" as zero. The size of the exponent alone does not decide, since
// "0e99999" is zero.
TEST(DecimalFloat, ReadsExactlyTheLiteralGrammar) {
    const struct {
        const char* text;
        std::optional<double> expected;
    } cases[] = {
        {"47.5", 47.5},
        {"-8.25", -8.25},
        {"+72", 72.0},
        {"-0", -0.0},
        {".5", 0.5},
        {"5.", 5.0},
        {"007.50", 7.5},
        {"1e5", 1e5},
        {"1E-3", 1e-3},
        {"+1.5e+2", 150.0},
        {"4.9e-324", 4.9e-324},
        {"inf", kInfinity},
        {"-Infinity", -kInfinity},
        {"+INF", kInfinity},
        // Out of the range of a double: the sign is kept, the magnitude saturates.
        {"1e400", kInfinity},
        {"-1e400", -kInfinity},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0.000000000000000000001e-400", 0.0},
        {"123456789e-800", 0.0},
        {"1e99999999999999999999999", kInfinity},
        {"0.00000000001e320", kInfinity},
        {"0e99999", 0.0},
        // Nothing else reads.
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {"+.", std::nullopt},
        {"e5", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1.5.2", std::nullopt},
        {" 47.5", std::nullopt},
        {"47.5 ", std::nullopt},
        {"47,5", std::nullopt},
        {"++1", std::nullopt},
        {"+-1", std::nullopt},
        {"0x10", std::nullopt},
        {"0x1p3", std::nullopt},
        {"nan(1)", std::nullopt},
        {"infinit", std::nullopt},
        {"1d", std::nullopt},
        {"١", std::nullopt},
    };
    for (const auto& c : cases) {
        // Both sides become text because NaN is unequal to itself and would fail a direct
        // comparison even when the reading is right.
        EXPECT_EQ(describe(parse_decimal_float(c.text)), describe(c.expected)) << c.text;
    }
}

TEST(DecimalFloat, ReadsNotANumberInAnyCaseWithItsSign) {
    for (const char* text : {"nan", "NaN", "NAN", "+nan"}) {
        EXPECT_EQ(describe(parse_decimal_float(text)), "nan") << text;
    }
    EXPECT_EQ(describe(parse_decimal_float("-NaN")), "-nan");
}

// Short decimals take a quicker way than std::from_chars; both must give the same double.
TEST(DecimalFloat, AgreesWithFromCharsBitForBit) {
    // The fixed seed gives the same sequence of texts on each run, so a failure can be repeated.
    std::mt19937_64 random(20240501);
    const auto digits = [&](int count) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            out.push_back(static_cast<char>('0' + random() % 10));
        }
        return out;
    };
    for (int i = 0; i < 200'000; ++i) {
        std::string text = random() % 4 == 0 ? "-" : "";
        // The part before the point may have no digit at all, as in "-.5"; the part after it has 1
        // to 14, so the text still holds a digit and must read.
        text += digits(static_cast<int>(random() % 12));
        text += "." + digits(static_cast<int>(random() % 14) + 1);
        if (random() % 3 == 0) {
            // Exponents run from -30 to 29. With at most 11 digits before the point, the magnitude
            // stays below 1e40, far inside the range of a double, so from_chars does not report
            // overflow.
            text += "e" + std::to_string(static_cast<int>(random() % 60) - 30);
        }
        double expected = 0.0;
        std::from_chars(text.data(), text.data() + text.size(), expected);
        const auto value = parse_decimal_float(text);
        ASSERT_TRUE(value.has_value()) << text;
        // Comparing bytes also catches a lost sign on zero, as for "-.0", which == would let pass.
        ASSERT_EQ(std::memcmp(&*value, &expected, sizeof expected), 0) << text;
    }
}

// The stored binary value is rounded, not the decimal literal. With 0 digits the point goes too,
// so 2.5 gives "2", and a negative value that rounds to zero keeps its sign.
TEST(FixedDecimal, RoundsTheExactBinaryValueWithTiesToEven) {
    const struct {
        double value;
        int digits;
        const char* expected;
    } cases[] = {
        {47.1, 7, "47.1000000"},
        {8.5, 7, "8.5000000"},
        {400.0, 1, "400.0"},
        {3.0, 2, "3.00"},
        {21.25, 1, "21.2"},  // an exact tie: to even
        {21.75, 1, "21.8"},  // an exact tie: to even
        {21.35, 1, "21.4"},  // stored slightly above the midpoint
        {0.125, 2, "0.12"},
        {0.375, 2, "0.38"},
        {2.5, 0, "2"},
        {-0.0, 7, "-0.0000000"},
        {-0.00000001, 7, "-0.0000000"},
        {-12.345678951, 7, "-12.3456790"},
        {1e21, 1, "1000000000000000000000.0"},
    };
    for (const auto& c : cases) {
        // The leading "x" shows that the writer appends and leaves earlier content in place.
        std::string out = "x";
        append_fixed_decimal(out, c.value, c.digits);
        EXPECT_EQ(out, std::string("x") + c.expected) << c.value;
    }
}

}  // namespace
}  // namespace cobblestrand::support
