/*
 * Pins down how broken UTF-8 bytes are repaired and how single code points are encoded, with a
 * table of inputs and one growing output string.
 */
#include "support/utf8.h"

#include <gtest/gtest.h>

namespace cobblestrand::support {
namespace {

TEST(Utf8, ReplacesEachMaximalInvalidSubpartOnce) {
    const std::string fffd(kReplacementCharacter);
    // E2 82 is the start of a three-byte sequence, so the pair becomes one replacement; C0 can
    // start no sequence, so C0 and 80 each get their own.
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"a\x80z", "a" + fffd + "z"},
        {"\xE2\x82z", fffd + "z"},
        {"\xF0\x9F\x98", fffd},
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
        {"\xC0\x80", fffd + fffd},
        {"\xE0\x80\x80", fffd + fffd + fffd},
        {"\xF5\x80", fffd + fffd},
        {"\xFF\xFE", fffd + fffd},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_valid_utf8(c.input), c.expected);
        // Only valid input comes back unchanged, so comparing the two columns gives the expected
        // verdict.
        EXPECT_EQ(is_valid_utf8(c.input), c.input == c.expected);
        EXPECT_TRUE(is_valid_utf8(to_valid_utf8(c.input)));
    }
}

TEST(Utf8, EncodesCodePointsAndRefusesSurrogates) {
    std::string out;
    for (char32_t c :
         {U'A', U'\u00E9', U'\u20AC', U'\U0001F600', char32_t{0xD800}, char32_t{0x110000}}) {
        append_code_point(out, c);
    }
    EXPECT_EQ(out, "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80" + std::string(kReplacementCharacter) +
                       std::string(kReplacementCharacter));
}

}  // namespace
}  // namespace cobblestrand::support
