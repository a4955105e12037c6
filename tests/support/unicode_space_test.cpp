#include "support/unicode_space.h"

#include <gtest/gtest.h>

namespace cobblestrand::support {
namespace {

TEST(UnicodeWhiteSpace, IsTrimmedAtBothEndsOnly) {
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"  Evening Ride\n\t", "Evening Ride"},
        {"\r\n\v\f x \v", "x"},
        {"\xC2\xA0"
         "Evening\xC2\xA0"
         "Ride\xC2\xA0",
         "Evening\xC2\xA0"
         "Ride"},                                                    // no-break space
        {"\xC2\x85x\xE1\x9A\x80", "x"},                              // U+0085, U+1680
        {"\xE2\x80\x80\xE2\x80\x8Ax\xE2\x80\xA8\xE2\x80\xA9", "x"},  // U+2000, U+200A, U+2028/9
        {"\xE2\x80\xAFx\xE2\x81\x9F\xE3\x80\x80", "x"},              // U+202F, U+205F, U+3000
        {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},  // zero-width space is not
        {"\xE2\x80\x8C", "\xE2\x80\x8C"},                            // nor U+200C
        {"\xC3\xA0", "\xC3\xA0"},                                    // a letter ending in A0
        {"\xE3\x81\x80", "\xE3\x81\x80"},                            // a letter ending in 80
        {"\xE2\x80\x83", ""},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_unicode_white_space(c.text), c.expected) << c.text;
    }
}

}  // namespace
}  // namespace cobblestrand::support
