#include "support/number_text.h"

#include <gtest/gtest.h>

namespace cobblestrand::support {
namespace {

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
