/*
 * Checks JSON output built by appending to a string: single numbers, single strings, and a whole
 * document through JsonWriter. Fixed tables pin the exact text, while nlohmann::json serves as an
 * independent reader that must accept the strings and recover the same doubles. The writer test
 * makes one run of nested calls and compares the complete result, so commas, nesting and order are
 * checked together.
 */
#include "support/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <random>

namespace cobblestrand::support {
namespace {

std::string float_json(double value) {
    std::string out;
    append_json_float(out, value);
    return out;
}

std::string string_json(std::string_view text) {
    std::string out;
    append_json_string(out, text);
    return out;
}

// Plain notation covers magnitudes from 1e-5 up to but not including 1e16, and keeps a fraction
// digit, as in "3600.0". Just outside, 9.99e-6 becomes "9.99e-06" and 1e16 becomes "1e+16". JSON
// has no NaN or infinity, so these turn into null.
TEST(JsonFloat, PlainInsideTheRangeShortestOutsideNullWhenNotFinite) {
    const struct {
        double value;
        const char* expected;
    } cases[] = {
        {3600.0, "3600.0"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {0.0, "0.0"},
        {-0.0, "-0.0"},
        {0.1, "0.1"},
        {1e-5, "0.00001"},
        {1.5e-5, "0.000015"},
        {9.999999999999998e15, "9999999999999998.0"},
        {1e15, "1000000000000000.0"},
        {123456.789, "123456.789"},
        {1e16, "1e+16"},
        {9.99e-6, "9.99e-06"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308"},
        {std::numeric_limits<double>::denorm_min(), "5e-324"},
        {std::numeric_limits<double>::quiet_NaN(), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {-std::numeric_limits<double>::infinity(), "null"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(float_json(c.value), c.expected) << c.expected;
    }
}

TEST(JsonFloat, EveryFiniteValueReadsBackBitForBit) {
    std::mt19937_64 random(11);
    for (int i = 0; i < 100000; ++i) {
        // Random bit patterns reach subnormals and extreme exponents that a uniform distribution
        // over numbers would hardly ever produce.
        std::uint64_t bits = random();
        double value;
        std::memcpy(&value, &bits, sizeof value);
        // Non-finite values are written as null, which cannot be read back as a number.
        if (!std::isfinite(value)) {
            continue;
        }
        if (i % 2 == 0) {  // also values of everyday size
            // fmod plus 1.0 gives a value in [1, 2), and the exponent runs from -20 to 59. The
            // results lie between about 1e-6 and 1.2e18, on both sides of the switches between
            // plain and exponent form.
            value = std::ldexp(std::fmod(std::fabs(value), 1.0) + 1.0,
                               static_cast<int>(bits % 80) - 20);
        }
        const std::string text = float_json(value);
        const double back = nlohmann::json::parse(text).get<double>();
        ASSERT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    }
}

// The broken sequences fix how many U+FFFD appear. "\xE2\x82" is the start of a possible character
// and gives one, while in the surrogate "\xED\xA0\x80" no two bytes can belong together, so each
// gives its own. The byte 0x7f needs no escape in JSON and passes through.
TEST(JsonString, EscapesControlsAndQuotesAndRepairsUtf8) {
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {"plain", R"("plain")"},
        {"say \"hi\"\\", R"("say \"hi\"\\")"},
        {"a\nb\tc\rd\be\ff", R"("a\nb\tc\rd\be\ff")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x01\x1f\x7f", "\"\\u0001\\u001f\x7f\""},
        {"Šmarna gora — 日本 😀", "\"Šmarna gora — 日本 😀\""},
        {"bad \xff byte", "\"bad \xEF\xBF\xBD byte\""},
        {"\xC3", "\"\xEF\xBF\xBD\""},      // truncated sequence
        {"\xE2\x82", "\"\xEF\xBF\xBD\""},  // truncated maximal subpart: one U+FFFD
        {"\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},  // surrogate
        {"\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},                  // overlong
        {"\xF4\x90\x80\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(string_json(c.text), c.expected);
        EXPECT_TRUE(nlohmann::json::accept(string_json(c.text)));
    }
}

TEST(JsonWriter, WritesMembersInOrderWithNullForAbsentValues) {
    std::string out;
    JsonWriter json(out);
    json.begin_object();
    json.member("text", std::string("x"));
    json.member("none", std::optional<std::string>());
    // The largest 64-bit value, which would lose its last digits if it were routed through a
    // double.
    json.member("count", std::uint64_t{18446744073709551615u});
    json.member("signed", std::int64_t{-5});
    json.member("small", std::optional<std::uint16_t>(72));
    json.member("flag", false);
    // A present NaN ends as null, just like an absent value.
    json.member("real", std::optional<double>(std::nan("")));
    // key() writes the name alone; the array begun next becomes its value.
    json.key("list");
    json.begin_array();
    json.integer(1);
    // Empty containers between other elements show that closing one still leaves the comma for the
    // next.
    json.begin_object();
    json.end_object();
    json.begin_array();
    json.end_array();
    json.null();
    json.end_array();
    json.end_object();
    EXPECT_EQ(out, R"({"text":"x","none":null,"count":18446744073709551615,"signed":-5,"small":72,)"
                   R"("flag":false,"real":null,"list":[1,{},[],null]})");
}

}  // namespace
}  // namespace cobblestrand::support
