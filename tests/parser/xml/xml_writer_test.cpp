/*
 * Covers the escaping function on its own and then a writer that emits a small document into a
 * string. The writer test mixes calls that escape with calls that pass text through, and reads the
 * string only after flush().
 */
#include "parser/xml/xml_writer.h"

#include <string>

#include <gtest/gtest.h>

namespace cobblestrand::parser::xml {
namespace {

std::string escaped(std::string_view text) {
    std::string out;
    append_escaped(out, text);
    return out;
}

TEST(XmlEscaping, EscapesFiveCharactersAndDropsWhatXmlForbids) {
    // The views carry a length because one text contains a NUL, where a plain C string would end
    // after "a". Forbidden characters vanish, but malformed UTF-8 becomes U+FFFD, and the two
    // bytes of a truncated sequence yield just one.
    const struct {
        std::string_view text;
        std::string_view expected;
    } cases[] = {
        {"Evening Ride", "Evening Ride"},
        {"a & b <c> \"d\" 'e'", "a &amp; b &lt;c&gt; &quot;d&quot; &apos;e&apos;"},
        {"<ext>1</ext>", "&lt;ext&gt;1&lt;/ext&gt;"},
        {"tab\tlf\ncr\r", "tab\tlf\ncr\r"},
        {std::string_view("a\0b\x01\x1F\x7F", 6), "ab\x7F"},
        {"caf\xC3\xA9 \xF0\x9F\x9A\xB2", "caf\xC3\xA9 \xF0\x9F\x9A\xB2"},
        {"x\xEF\xBF\xBEy\xEF\xBF\xBFz\xEF\xBF\xBD", "xyz\xEF\xBF\xBD"},  // U+FFFE, U+FFFF go
        {"caf\xE9!", "caf\xEF\xBF\xBD!"},
        {"\xE2\x82", "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(escaped(c.text), c.expected) << c.text;
    }
}

TEST(XmlWriter, WritesTagsWithAttributesInOrderAndHandsOverEverything) {
    std::string out;
    XmlWriter writer(out);
    writer.declaration("1.0", "UTF-8");
    writer.start_tag("a", {{"z", "1"}, {"b", "x\"<&"}});
    // Passed through as it is, so the caller must have escaped it; escaped_text below turns '<'
    // into &lt; itself.
    writer.character_data("&amp;");
    writer.end_tag("a");
    writer.escaped_text("<");
    // One character more than kStagingSize, so the run cannot fit in a buffer of that size; the
    // '!' after it shows that order is kept.
    writer.character_data(std::string(XmlWriter::kStagingSize + 1, 'x'));
    writer.put('!');
    writer.flush();
    EXPECT_EQ(
        out,
        R"(<?xml version="1.0" encoding="UTF-8"?><a z="1" b="x&quot;&lt;&amp;">&amp;</a>&lt;)" +
            std::string(XmlWriter::kStagingSize + 1, 'x') + "!");
}

}  // namespace
}  // namespace cobblestrand::parser::xml
