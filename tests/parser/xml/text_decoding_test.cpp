/*
 * Checks how raw character data becomes text: which references are replaced, which are refused,
 * and where a fault is located. The helper turns success and failure into one tagged string, so
 * both fit in the same table. Offsets are tested separately because that string leaves them out.
 */
#include "parser/xml/text_decoding.h"

#include <string>

#include <gtest/gtest.h>

namespace cobblestrand::parser::xml {
namespace {

std::string decoded(std::string_view raw) {
    std::string scratch;
    // The value is copied into the returned string while scratch is still alive, so it does not
    // matter whether the result refers to scratch or to raw.
    const auto result = decode_text(raw, scratch);
    return result.ok() ? "ok: " + std::string(result.value())
                       : "error: " + result.error().description;
}

TEST(TextDecoding, ReplacesPredefinedAndCharacterReferencesOnly) {
    // One bad reference fails the whole text: &#X43; discards the A and B decoded before it, since
    // only a lowercase x marks hexadecimal. Replacement happens once, so &amp;amp; gives &amp; and
    // not &. Code points are accepted up to 10FFFF, except zero and surrogates, and the very long
    // decimal number must not wrap round into a valid one.
    const struct {
        const char* raw;
        const char* expected;
    } cases[] = {
        {"Evening Ride", "ok: Evening Ride"},
        {"a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;", "ok: a & b <c> \"d\" 'e'"},
        {"&#65;&#x42;&#X43;", "error: malformed character reference &#X43;"},
        {"&#65;&#x42;&#x1F600;&#233;", "ok: AB\xF0\x9F\x98\x80\xC3\xA9"},
        {"&#1;", "ok: \x01"},
        {"&#x10FFFF;", "ok: \xF4\x8F\xBF\xBF"},
        {"&amp;amp;", "ok: &amp;"},
        {"caf\xC3\xA9", "ok: caf\xC3\xA9"},
        {"&nbsp;", "error: undefined entity reference &nbsp;"},
        {"&AMP;", "error: undefined entity reference &AMP;"},
        {"a & b", "error: unterminated reference"},
        {"&amp", "error: unterminated reference"},
        {"&;", "error: undefined entity reference &;"},
        {"&#;", "error: malformed character reference &#;"},
        {"&#x;", "error: malformed character reference &#x;"},
        {"&#12a;", "error: malformed character reference &#12a;"},
        {"&#0;", "error: malformed character reference &#0;"},
        {"&#xD800;", "error: malformed character reference &#xD800;"},
        {"&#x110000;", "error: malformed character reference &#x110000;"},
        {"&#99999999999999999999;", "error: malformed character reference &#99999999999999999999;"},
        {"caf\xE9", "error: invalid UTF-8"},
        {"\xED\xA0\x80", "error: invalid UTF-8"},  // an encoded surrogate
        {"\xC0\xAF", "error: invalid UTF-8"},      // an overlong form
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decoded(c.raw), c.expected) << c.raw;
    }
}

TEST(TextDecoding, LocatesTheFaultWithinTheText) {
    std::string scratch;
    // Offsets count bytes from 0 and point at the start of the fault: the '&', the stray byte, or
    // the lead byte of a sequence cut short.
    EXPECT_EQ(decode_text("ab&bogus;", scratch).error().offset, 2u);
    EXPECT_EQ(decode_text("abc\xFF", scratch).error().offset, 3u);
    EXPECT_EQ(check_utf8("ab\xC3").error().offset, 2u);
    EXPECT_TRUE(check_utf8("a &bogus; stays literal").ok());
}

}  // namespace
}  // namespace cobblestrand::parser::xml
