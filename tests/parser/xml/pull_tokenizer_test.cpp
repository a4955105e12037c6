/*
 * Feeds whole documents to the tokenizer and compares what it reports with a plain-text
 * transcript. The shared helper repeats one pair of steps, next() and then event(), and reads the
 * event only after next() has succeeded. Successful events become one line each, and the
 * transcript ends in "eof", an error line or "runaway", so a case is just an input and the text it
 * should produce. The deep nesting test runs its own loop, and the attribute test works on a bare
 * attribute list without a tokenizer.
 */
#include "parser/xml/pull_tokenizer.h"

#include <string>

#include <gtest/gtest.h>

#include "parser/xml/attributes.h"

namespace cobblestrand::parser::xml {
namespace {

// An undeclared prefix is rendered as {?} so that it differs from no namespace at all: with p
// undeclared, <p:c/> reads "{?}c", while <c/> reads "c".
std::string describe(const Namespace& name_space) {
    switch (name_space.kind) {
        case Namespace::Kind::None:
            return "";
        case Namespace::Kind::Named:
            return "{" + std::string(name_space.name) + "}";
        case Namespace::Kind::Undeclared:
            return "{?}";
    }
    // Reached only if kind holds a value outside the enumerators listed above.
    return "";
}

// One line per event: kind, then the namespace and local name of a tag or the content.
std::string events_of(std::string_view document) {
    PullTokenizer tokenizer(document);
    std::string out;
    // Bounds the loop so that a tokenizer that never reaches the end yields "runaway" instead of
    // hanging. The final EndOfInput must come within the 1000 calls, which leaves room for 999
    // other events.
    for (int guard = 0; guard < 1000; ++guard) {
        const auto next = tokenizer.next();
        // An error ends the transcript but keeps the events before it, so its description is the
        // last line and has no newline after it.
        if (!next.ok()) {
            return out + "error: " + next.error().description;
        }
        const Event& event = tokenizer.event();
        switch (event.kind) {
            case EventKind::StartTag:
                out += "start " + describe(event.name_space) + std::string(event.local_name);
                break;
            case EventKind::EmptyElementTag:
                out += "empty " + describe(event.name_space) + std::string(event.local_name);
                break;
            case EventKind::EndTag:
                out += "end " + describe(event.name_space) + std::string(event.local_name);
                break;
            case EventKind::Text:
                out += "text " + std::string(event.content);
                break;
            case EventKind::CData:
                out += "cdata " + std::string(event.content);
                break;
            case EventKind::Comment:
                out += "comment " + std::string(event.content);
                break;
            case EventKind::Declaration:
                out += "declaration " + std::string(event.content);
                break;
            case EventKind::ProcessingInstruction:
                out += "pi " + std::string(event.content);
                break;
            case EventKind::DocumentType:
                out += "doctype " + std::string(event.content);
                break;
            // Returns before the newline is added, so expected strings end in "eof" exactly.
            case EventKind::EndOfInput:
                return out + "eof";
        }
        out += "\n";
    }
    return out + "runaway";
}

TEST(PullTokenizer, HandsOutEveryKindOfEventInOrder) {
    // The byte order mark and the whitespace between constructs produce no events. Inside the
    // DOCTYPE, neither the '>' in the quoted value nor the "]>" in the comment may end it. Text
    // loses its outer whitespace but keeps the inner line break, whereas comment and CDATA content
    // keeps its spaces. The end tag also allows a space before '>'.
    const std::string document =
        "\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n"
        "<!DOCTYPE gpx [ <!ENTITY e \"a>b\"> <!-- ]> --> ]>\n"
        "<?style sheet?><gpx>  Evening\n Ride \t<!-- a -- b --><![CDATA[ <x> & ]]><pt/>"
        "<a:b xmlns:a=\"urn:a\"></a:b ></gpx>\r\n";
    EXPECT_EQ(events_of(document),
              "declaration xml version=\"1.0\" encoding=\"ISO-8859-1\"\n"
              "doctype DOCTYPE gpx [ <!ENTITY e \"a>b\"> <!-- ]> --> ]\n"
              "pi style sheet\n"
              "start gpx\n"
              "text Evening\n Ride\n"
              "comment  a -- b \n"
              "cdata  <x> & \n"
              "empty pt\n"
              "start {urn:a}b\n"
              "end {urn:a}b\n"
              "end gpx\n"
              "eof");
}

TEST(PullTokenizer, ResolvesNamesAgainstTheDeclarationsInScope) {
    // A declaration already applies to the tag that carries it and ends with that element: in the
    // second case the first p:c resolves, but its sibling does not. An empty xmlns cancels the
    // default for c and d, and e gets it back after </c>. The xml prefix resolves without being
    // declared.
    const struct {
        const char* document;
        const char* events;
    } cases[] = {
        {"<r xmlns=\"urn:d\"><c/></r>", "start {urn:d}r\nempty {urn:d}c\nend {urn:d}r\neof"},
        {"<r><p:c xmlns:p='urn:p'/><p:c/></r>", "start r\nempty {urn:p}c\nempty {?}c\nend r\neof"},
        {"<r xmlns=\"urn:d\"><c xmlns=\"\"><d/></c><e/></r>",
         "start {urn:d}r\nstart c\nempty d\nend c\nempty {urn:d}e\nend {urn:d}r\neof"},
        {"<p:r xmlns:p=\"urn:1\"><p:c xmlns:p=\"urn:2\"/><p:d/></p:r>",
         "start {urn:1}r\nempty {urn:2}c\nempty {urn:1}d\nend {urn:1}r\neof"},
        {"<x:r/>", "empty {?}r\neof"},
        {"<xml:r/>", "empty {http://www.w3.org/XML/1998/namespace}r\neof"},
        {"<a:b:c xmlns:a=\"urn:a\"/>", "empty {urn:a}b:c\neof"},
        // Declarations and values stay raw, and the first colon splits the name.
        {"<r xmlns:p=\"urn:&amp;\"><p:c/></r>", "start r\nempty {urn:&amp;}c\nend r\neof"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(events_of(c.document), c.events) << c.document;
    }
}

// Each level declares a prefix of its own and redeclares `q`; far more declarations are in scope
// than a document usually has, and looking one up must not walk through all of them.
TEST(PullTokenizer, ResolvesNamesUnderDeeplyNestedDeclarations) {
    // Two declarations per level plus the default on r put 200,001 in scope at the deepest point.
    constexpr int kDepth = 100'000;
    // For example, level(3) gives <a xmlns:p3="urn:3" xmlns:q="urn:q3">.
    const auto level = [](int i) {
        const std::string n = std::to_string(i);
        return "<a xmlns:p" + n + "=\"urn:" + n + "\" xmlns:q=\"urn:q" + n + "\">";
    };
    std::string document = "<r xmlns=\"urn:d\">";
    for (int i = 1; i <= kDepth; ++i) {
        document += level(i);
    }
    // Probes at full depth: the innermost q, the outermost and innermost numbered prefixes, the
    // default declared furthest out on r, and a prefix that is never declared.
    document += "<q:x/><p1:x/><p" + std::to_string(kDepth) + ":x/><x/><z:x/>";
    // Closes levels 100,000 down to 50,001. After that q must fall back to urn:q50000 and p100000
    // must be unknown again, which shows that leaving an element restores the earlier bindings.
    for (int i = kDepth; i > kDepth / 2; --i) {
        document += "</a>";
    }
    document += "<q:y/><p" + std::to_string(kDepth) + ":y/><y/>";

    // The helper's limit of 1000 events is far too small for this document, so the loop here runs
    // until EndOfInput.
    PullTokenizer tokenizer(document);
    std::string resolved;
    while (true) {
        // ASSERT leaves the test on the first error; an EXPECT would carry on and could loop
        // forever.
        ASSERT_TRUE(tokenizer.next().ok());
        const Event& event = tokenizer.event();
        if (event.kind == EventKind::EndOfInput) {
            break;
        }
        if (event.kind == EventKind::EmptyElementTag) {
            resolved += describe(event.name_space) + std::string(event.local_name) + " ";
        }
    }
    EXPECT_EQ(resolved,
              "{urn:q100000}x {urn:1}x {urn:100000}x {urn:d}x {?}x "
              "{urn:q50000}y {?}y {urn:d}y ");
}

TEST(PullTokenizer, IsLenientWhereTrackFilesNeedIt) {
    // Elements may stay open at the end, and several roots may follow each other. Malformed
    // attributes do not spoil a tag, but quotes still count: the '>' in "q>" does not end it, or
    // the rest would show up as text. Undefined references and bytes that are not UTF-8 pass
    // through unchanged.
    const struct {
        const char* document;
        const char* events;
    } cases[] = {
        {"<a><b>", "start a\nstart b\neof"},
        {"<a/><b/>", "empty a\nempty b\neof"},
        {"<a x=1 y z=\"2\" \"q>\" ='v' w = 'ok'>", "start a\neof"},
        {"<a>&undefined; \xFF</a>", "start a\ntext &undefined; \xFF\nend a\neof"},
        {"<!-- \xFF\xFE -->", "comment  \xFF\xFE \neof"},
        {" \t\r\n ", "eof"},
        {"", "eof"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(events_of(c.document), c.events) << c.document;
    }
}

TEST(PullTokenizer, ReportsBrokenMarkupWithItsPosition) {
    // Lines and columns count from 1. Unclosed constructs are reported where they begin, while a
    // bad character in a name or end tag is reported where it stands: in <gpx></gpx x> the x is
    // column 12. An open quote swallows the '>' after it, so lat="1> leaves its tag unclosed.
    const struct {
        const char* document;
        const char* error;
    } cases[] = {
        {"<gpx><trk></gpx>", "error: end tag </gpx> does not match <trk> at line 1, column 11"},
        {"<gpx></gpx></gpx>", "error: end tag </gpx> without a start tag at line 1, column 12"},
        {"<gpx>\n<trkpt lat=\"1\"", "error: unclosed tag <trkpt> at line 2, column 1"},
        {"<gpx>\n  <trkpt lat=\"1>", "error: unclosed tag <trkpt> at line 2, column 3"},
        {"<gpx", "error: unclosed tag <gpx> at line 1, column 1"},
        {"<gpx><", "error: unclosed tag at line 1, column 6"},
        {"<gpx></gpx", "error: unclosed end tag </gpx> at line 1, column 6"},
        {"<gpx></gpx x>", "error: invalid character in end tag </gpx> at line 1, column 12"},
        {"<gpx></>", "error: invalid end tag at line 1, column 8"},
        {"a < b", "error: invalid character after '<' at line 1, column 3"},
        {"<gp\"x>", "error: invalid character in the name of <gp> at line 1, column 4"},
        {"<!-- open", "error: unclosed comment at line 1, column 1"},
        {"<a><![CDATA[ open", "error: unclosed CDATA section at line 1, column 4"},
        {"<?xml version=\"1.0\"", "error: unclosed processing instruction at line 1, column 1"},
        {"<!DOCTYPE gpx [ <!ENTITY e \"]>\" >",
         "error: unclosed document type declaration at line 1, column 1"},
        {"<!ELEMENT gpx ANY>", "error: invalid markup declaration at line 1, column 1"},
    };
    for (const auto& c : cases) {
        const std::string events = events_of(c.document);
        // Compares the last line only. Without any newline rfind gives npos, and adding 1 wraps it
        // to 0, so the whole transcript is compared.
        EXPECT_EQ(events.substr(events.rfind('\n') + 1), c.error) << c.document;
    }
}

TEST(AttributeCursor, YieldsWellFormedAttributesAndSkipsTheRest) {
    // Skipped entries are a name without a value, an unquoted value, a value without a name and a
    // lone string. Spaces around '=' are accepted, as in y = "2".
    const std::string_view list = R"( lat="47.5" bad lon='8.5' x=1 ="v" "q" y = "2" lat="9")";
    AttributeCursor cursor(list);
    std::string seen;
    while (const auto attribute = cursor.next()) {
        seen += std::string(attribute->name) + "=" + std::string(attribute->value) + ";";
    }
    EXPECT_EQ(seen, "lat=47.5;lon=8.5;y=2;lat=9;");
    // The cursor yields both lat entries, but the lookup returns the first, 47.5 and not 9.
    EXPECT_EQ(find_attribute(list, "lat"), "47.5");
    // An unquoted value is skipped here too, so x counts as absent. Names are matched with case,
    // so LAT does not find lat.
    EXPECT_EQ(find_attribute(list, "x"), std::nullopt);
    EXPECT_EQ(find_attribute(list, "LAT"), std::nullopt);
}

}  // namespace
}  // namespace cobblestrand::parser::xml
