/*
 * Checks the text that write_gpx produces in three ways: against exact expected strings, through
 * xmllint for well-formedness, and by reading it back with the GPX reader. Tests build a track in
 * memory and pass it to written, or to written_point when just the markup of one point matters.
 * The round trip goes on through read_back and compares the result with the values as rounded by
 * the writer. A failed write or read is recorded by these helpers, which then return an empty
 * value.
 */
#include "parser/gpx_writer.h"

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parser/gpx_reader.h"
#include "test_support/track_builder.h"
#include "test_support/xmllint.h"

namespace cobblestrand::parser::gpx_writer {
namespace {

using testing::point;
using testing::timed_point;
using testing::track_of;
using testing::utc;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInfinity = std::numeric_limits<double>::infinity();

// The adjacent literals join into one string, so the space at the end of a piece is part of the
// expected output. In the schema location those spaces separate each namespace from the address of
// its schema.
constexpr std::string_view kHeader =
    R"(<?xml version="1.0" encoding="UTF-8"?><gpx version="1.1" creator="Cobblestrand Desktop" )"
    R"(xmlns="http://www.topografix.com/GPX/1/1" )"
    R"(xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v2" )"
    R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance" )"
    R"(xsi:schemaLocation="http://www.topografix.com/GPX/1/1 )"
    R"(https://www.topografix.com/GPX/1/1/gpx.xsd )"
    R"(http://www.garmin.com/xmlschemas/TrackPointExtension/v2 )"
    R"(https://www8.garmin.com/xmlschemas/TrackPointExtensionv2.xsd">)";

std::string written(const model::UnifiedTrack& track) {
    auto result = write_gpx(track);
    if (!result.ok()) {
        ADD_FAILURE() << result.error().message;
        return {};
    }
    return std::move(result).value();
}

// What a one-point track writes between <trkseg> and </trkseg>.
std::string written_point(const model::TrackPoint& p) {
    const std::string document = written(track_of({{p}}));
    // 8 is the length of the opening trkseg tag, so the cut starts right behind it.
    const std::size_t begin = document.find("<trkseg>") + 8;
    return document.substr(begin, document.find("</trkseg>") - begin);
}

model::UnifiedTrack read_back(const std::string& document) {
    auto result = gpx_reader::parse_gpx(document);
    if (!result.ok()) {
        ADD_FAILURE() << result.error().message;
        return {};
    }
    return std::move(result).value();
}

// Sets each optional channel, with values that show the writer's rounding: a time just short of
// the next second, and a temperature of 21.25, which lies exactly halfway between two tenths.
model::TrackPoint full_point() {
    model::TrackPoint p = timed_point(47.1, 8.5, "2024-05-01T06:00:00.999Z");
    p.elevation = 400.0;
    p.heart_rate = 142;
    p.cadence = 88;
    p.temperature = 21.25;
    p.speed = 3.0;
    p.power = 250;
    p.unknown_extensions = {"<x>1</x>"};
    return p;
}

// Fixes the order of the elements, which differs from the order in which the fields are set here.
// The track's creator, its metadata extensions and its track extensions are not written, while the
// empty second segment is. Times are cut to the second, 21.25 goes to the even tenth, 21.2, and
// power stands beside the sensor block, not in it.
TEST(GpxWriter, WritesTheWholeDocumentOnOneLine) {
    model::UnifiedTrack track = track_of({{full_point(), point(47.2, 8.6)}, {}});
    track.metadata.name = "Morning & <Ride>";
    track.metadata.activity_type = "cycling";
    track.metadata.description = "Hills";
    track.metadata.start_time = utc("2024-05-01T06:00:00.750Z");
    track.metadata.creator = "Other App";
    track.metadata.extensions["fit_skipped_records"] = "2";
    track.track_extensions = {"<lost/>"};
    EXPECT_EQ(written(track),
              std::string(kHeader) +
                  "<metadata><time>2024-05-01T06:00:00Z</time></metadata>"
                  "<trk><name>Morning &amp; &lt;Ride&gt;</name><desc>Hills</desc>"
                  "<type>cycling</type><trkseg>"
                  "<trkpt lat=\"47.1000000\" lon=\"8.5000000\"><ele>400.0</ele>"
                  "<time>2024-05-01T06:00:00Z</time><extensions><gpxtpx:TrackPointExtension>"
                  "<gpxtpx:atemp>21.2</gpxtpx:atemp><gpxtpx:hr>142</gpxtpx:hr>"
                  "<gpxtpx:cad>88</gpxtpx:cad><gpxtpx:speed>3.00</gpxtpx:speed>"
                  "</gpxtpx:TrackPointExtension><power>250</power>&lt;x&gt;1&lt;/x&gt;"
                  "</extensions></trkpt>"
                  "<trkpt lat=\"47.2000000\" lon=\"8.6000000\"></trkpt>"
                  "</trkseg><trkseg></trkseg></trk></gpx>");

    // An empty track still gets a trk element, but no metadata element, since it has no start
    // time.
    EXPECT_EQ(written(model::UnifiedTrack{}), std::string(kHeader) + "<trk></trk></gpx>");
}

TEST(GpxWriter, UsesThePublishedNamespaceNames) {
    // Lengths of the published names: a typo in one would make every file unreadable as GPX 1.1.
    const std::string document = written(model::UnifiedTrack{});
    // Finds the value of an attribute by searching for a space, the name and the opening quote.
    // The 3 added to the name's length stands for the space, the equals sign and the quote.
    // Because the equals sign is part of the search, "xmlns" does not match "xmlns:gpxtpx".
    const auto attribute = [&](std::string_view name) {
        const std::size_t begin =
            document.find(std::string(" ") + std::string(name) + "=\"") + name.size() + 3;
        return document.substr(begin, document.find('"', begin) - begin);
    };
    EXPECT_EQ(attribute("xmlns").size(), 33u);
    EXPECT_EQ(attribute("xmlns:gpxtpx").size(), 55u);
    EXPECT_EQ(attribute("xmlns:xsi").size(), 41u);
    EXPECT_EQ(attribute("xsi:schemaLocation").size(), 193u);
}

// Coordinates get seven decimals, elevation and temperature one, speed two. Rounding works on the
// stored double, not on the digits in the source: 2.675 is stored slightly below the tie and gives
// 2.67. A negative value that rounds to zero keeps its sign, as -0.04 gives -0.0.
TEST(GpxWriter, FormatsNumbersAndTimesOfPoints) {
    // Starts each case from the same bare point, so the expected text differs only by what the
    // change adds.
    const auto with = [](auto change) {
        model::TrackPoint p = point(1, 2);
        change(p);
        return p;
    };
    const struct {
        model::TrackPoint point;
        const char* expected;
    } cases[] = {
        {point(47.1, 8.5), R"(<trkpt lat="47.1000000" lon="8.5000000"></trkpt>)"},
        {point(-12.345678951, 123.00000005),
         R"(<trkpt lat="-12.3456790" lon="123.0000000"></trkpt>)"},
        {point(-0.0, kNaN), R"(<trkpt lat="-0.0000000" lon="NaN"></trkpt>)"},
        {point(kInfinity, -kInfinity), R"(<trkpt lat="inf" lon="-inf"></trkpt>)"},
        {with([](auto& p) { p.elevation = -0.04; }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><ele>-0.0</ele></trkpt>)"},
        {with([](auto& p) { p.elevation = kNaN; }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><ele>NaN</ele></trkpt>)"},
        {with([](auto& p) { p.elevation = 1e21; }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><ele>1000000000000000000000.0</ele></trkpt>)"},
        // Only a temperature: the extension block holds atemp alone. 21.35 lies above the tie.
        {with([](auto& p) { p.temperature = 21.35; }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><extensions><gpxtpx:TrackPointExtension>)"
         R"(<gpxtpx:atemp>21.4</gpxtpx:atemp></gpxtpx:TrackPointExtension></extensions></trkpt>)"},
        {with([](auto& p) { p.speed = 2.675; }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><extensions><gpxtpx:TrackPointExtension>)"
         R"(<gpxtpx:speed>2.67</gpxtpx:speed></gpxtpx:TrackPointExtension></extensions></trkpt>)"},
        // Heart rates and cadences at the ends of what the extension's schema holds (1 to 255
        // beats, 0 to 254 revolutions); beyond them a value is no reading and is left out.
        {with([](auto& p) {
             p.heart_rate = 255;
             p.cadence = 0;
         }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><extensions><gpxtpx:TrackPointExtension>)"
         R"(<gpxtpx:hr>255</gpxtpx:hr><gpxtpx:cad>0</gpxtpx:cad>)"
         R"(</gpxtpx:TrackPointExtension></extensions></trkpt>)"},
        {with([](auto& p) {
             p.heart_rate = 1;
             p.cadence = 254;
         }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><extensions><gpxtpx:TrackPointExtension>)"
         R"(<gpxtpx:hr>1</gpxtpx:hr><gpxtpx:cad>254</gpxtpx:cad>)"
         R"(</gpxtpx:TrackPointExtension></extensions></trkpt>)"},
        {with([](auto& p) {
             p.heart_rate = 0;
             p.cadence = 88;
         }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><extensions><gpxtpx:TrackPointExtension>)"
         R"(<gpxtpx:cad>88</gpxtpx:cad></gpxtpx:TrackPointExtension></extensions></trkpt>)"},
        {with([](auto& p) {
             // With both readings out of range no sensor block is opened, yet extensions is still
             // written for the power. A power of 0 is a reading, unlike a heart rate of 0.
             p.heart_rate = 256;
             p.cadence = 255;
             p.power = 0;
         }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><extensions><power>0</power></extensions>)"
         R"(</trkpt>)"},
        {with([](auto& p) {
             // Nothing is left to write here, so extensions must vanish too, not stay as an empty
             // element.
             p.heart_rate = 0;
             p.cadence = 65535;
         }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"></trkpt>)"},
        // Only a power value: no TrackPointExtension at all.
        {with([](auto& p) { p.power = 7; }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><extensions><power>7</power></extensions></trkpt>)"},
        {with([](auto& p) {
             // The entries are escaped and joined without a separator, so they come out as text,
             // not as markup.
             p.unknown_extensions = {"a<b", "&c"};
         }),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><extensions>a&lt;b&amp;c</extensions></trkpt>)"},
        // Times lose their fraction, also before 1970 and at both ends of the range.
        {timed_point(1, 2, "1969-12-31T23:59:59.5Z"),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><time>1969-12-31T23:59:59Z</time></trkpt>)"},
        {timed_point(1, 2, "1677-09-21T00:12:43.145224192Z"),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><time>1677-09-21T00:12:43Z</time></trkpt>)"},
        {timed_point(1, 2, "2262-04-11T23:47:16.854775807Z"),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><time>2262-04-11T23:47:16Z</time></trkpt>)"},
        // A leap second stays second 60.
        {timed_point(1, 2, "2016-12-31T23:59:60Z"),
         R"(<trkpt lat="1.0000000" lon="2.0000000"><time>2016-12-31T23:59:60Z</time></trkpt>)"},
    };
    for (const auto& c : cases) {
        // The time half a second before 1970 shows that fractions are cut towards the past:
        // cutting towards zero would give 1970-01-01T00:00:00. The two extreme times are the
        // limits of a signed 64-bit count of nanoseconds, so the whole second of the earliest one
        // lies outside that range.
        EXPECT_EQ(written_point(c.point), c.expected);
    }
    EXPECT_EQ(format_timestamp(utc("2024-05-01T06:00:00.999+00:00")), "2024-05-01T06:00:00Z");
}

TEST(GpxWriter, DropsCharactersThatNoXmlDocumentMayHold) {
    model::UnifiedTrack track = track_of({{point(1, 2)}});
    // The explicit length is needed because the text holds a NUL, where a plain C string would
    // end. The 15 characters include the literal's own closing NUL, which is dropped like the
    // inner one, while the tab is allowed and stays.
    track.metadata.name = std::string("Ride\x01\x1B[0m\0 \tOK", 15);
    track.metadata.description = "caf\xE9";
    // The last three bytes are valid UTF-8 for U+FFFF, which XML forbids, so they are dropped. The
    // invalid byte in the description is replaced instead.
    track.segments[0].points[0].unknown_extensions = {"\x02<x/>\xEF\xBF\xBF"};
    const std::string document = written(track);
    EXPECT_NE(document.find("<name>Ride[0m \tOK</name>"), std::string::npos);
    EXPECT_NE(document.find("<desc>caf\xEF\xBF\xBD</desc>"), std::string::npos);
    EXPECT_NE(document.find("<extensions>&lt;x/&gt;</extensions>"), std::string::npos);
    EXPECT_EQ(read_back(document).metadata.name, "Ride[0m \tOK");
}

TEST(GpxWriter, WritesOnlyWellFormedDocuments) {
    std::vector<std::pair<std::string, model::UnifiedTrack>> tracks;
    tracks.emplace_back("empty", model::UnifiedTrack{});
    model::UnifiedTrack full = track_of({{full_point(), point(kNaN, kInfinity)}, {}});
    full.metadata.name = "a & b <c> \"d\" 'e'";
    // Consists entirely of control characters that XML forbids, so nothing of it can be written.
    full.metadata.activity_type = std::string("\x01\x02\x03\x0B\x0C\x1F", 6);
    // Three different cases: a stray byte, the encoded form of a surrogate, and U+FFFE, which is
    // valid UTF-8 but not allowed in XML.
    full.metadata.description = "caf\xE9 \xED\xA0\x80 \xEF\xBF\xBE end";
    full.metadata.start_time = utc("2024-05-01T06:00:00Z");
    // Pieces that would break the document if they were written unescaped.
    full.segments[0].points[0].unknown_extensions = {"<broken attr='>", "]]>", "<!--", "&#0;"};
    tracks.emplace_back("every-part", std::move(full));
    for (const char* file : {"Mojstrovka.gpx", "cerknicko-jezero.gpx", "unicode.gpx",
                             "gpx1.0_with_all_fields.gpx", "track-with-empty-segment.gpx"}) {
        std::ifstream in(std::string(COBBLESTRAND_FIXTURES_DIR) + "/real/gpx/" + file,
                         std::ios::binary);
        const std::string bytes{std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>()};
        tracks.emplace_back(file, read_back(bytes));
    }
    for (const auto& [label, track] : tracks) {
        // No schema is passed, so this checks well-formedness alone; an empty answer means no
        // complaint.
        EXPECT_EQ(testing::xmllint_complaints(written(track)), "") << label;
    }
}

// What comes back is the value as written, not the original: 312.46 returns as 312.5, 4.256 as
// 4.26, and 1.999 seconds as 1. The empty segments on both sides show that positions survive.
TEST(GpxWriter, ReadsBackEveryChannelAtItsPrecision) {
    model::TrackPoint first = timed_point(46.12345678, 14.76543214, "2024-05-01T06:00:01.999Z");
    first.elevation = 312.46;
    first.heart_rate = 150;
    first.cadence = 90;
    first.power = 300;
    first.temperature = 21.25;
    first.speed = 4.256;
    first.unknown_extensions = {"<gone/>"};
    model::TrackPoint second = point(kNaN, -kInfinity);
    second.elevation = kInfinity;
    second.heart_rate = 0;  // no reading: not written
    model::UnifiedTrack track = track_of({{}, {first, second}, {}});
    track.metadata.name = "  Evening Ride\n";
    track.metadata.activity_type = "running";
    track.metadata.description = "";
    track.metadata.start_time = utc("2024-05-01T06:00:00.500Z");
    track.metadata.creator = "Someone";
    track.metadata.extensions["fit_skipped_records"] = "3";

    const model::UnifiedTrack back = read_back(written(track));
    ASSERT_EQ(back.segments.size(), 3u);
    EXPECT_TRUE(back.segments[0].points.empty());
    EXPECT_TRUE(back.segments[2].points.empty());
    ASSERT_EQ(back.segments[1].points.size(), 2u);

    model::TrackPoint expected_first = timed_point(46.1234568, 14.7654321, "2024-05-01T06:00:01Z");
    expected_first.elevation = 312.5;
    expected_first.heart_rate = 150;
    expected_first.cadence = 90;
    expected_first.power = 300;
    expected_first.temperature = 21.2;
    expected_first.speed = 4.26;
    // Compares the whole point, so it also proves that the unknown extension, written as escaped
    // text, does not come back.
    EXPECT_EQ(back.segments[1].points[0], expected_first);

    const model::TrackPoint& second_back = back.segments[1].points[1];
    // NaN is unequal to itself, so this point is checked field by field instead of as a whole.
    EXPECT_TRUE(std::isnan(second_back.lat));
    EXPECT_EQ(second_back.lon, -kInfinity);
    EXPECT_EQ(second_back.elevation, kInfinity);
    EXPECT_EQ(second_back.heart_rate, std::nullopt);

    // The reader trims the name, so the outer spaces and the line break are lost. The empty
    // description comes back as absent, not as an empty string.
    EXPECT_EQ(back.metadata.name, "Evening Ride");
    EXPECT_EQ(back.metadata.activity_type, "running");
    EXPECT_EQ(back.metadata.description, std::nullopt);
    EXPECT_EQ(back.metadata.start_time, utc("2024-05-01T06:00:00Z"));
    EXPECT_EQ(back.metadata.creator, "Cobblestrand Desktop");
    EXPECT_TRUE(back.metadata.extensions.empty());
}

}  // namespace
}  // namespace cobblestrand::parser::gpx_writer
