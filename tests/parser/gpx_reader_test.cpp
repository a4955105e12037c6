/*
 * Feeds small GPX documents, mostly written inline, to parse_gpx and checks the track or the error
 * message that comes back. Successful reads go through read, and the tables of point values then
 * pass through only_point and values_of, which turn a point into a Values that can be compared and
 * printed in one step. Failed reads go through failure_of, which reduces the result to its
 * message. The tables keep input and expected outcome side by side, and the tests share no state,
 * so a new case is usually a new row.
 */
#include "parser/gpx_reader.h"

#include <cmath>
#include <optional>
#include <ostream>
#include <string>

#include <gtest/gtest.h>

#include "support/number_text.h"
#include "test_support/gpx_documents.h"

namespace cobblestrand::parser::gpx_reader {
namespace {

using testing::gpx_document;
using testing::gpx_point_document;

// A failed read is recorded with its document and gives an empty track, so a table goes on to its
// next row. Callers that index into the segments therefore check the sizes first or use
// only_point.
model::UnifiedTrack read(std::string_view document) {
    auto result = parse_gpx(document);
    if (!result.ok()) {
        ADD_FAILURE() << "read failed: " << result.error().message << "\n" << document;
        return {};
    }
    return std::move(result).value();
}

// The message of a failed read; every failure is a ParseError.
std::string failure_of(std::string_view document) {
    // A document that reads without error gives "(read)", which equals no expected message, so the
    // caller's comparison fails and shows what happened. A wrong error kind is recorded separately
    // and the message is still returned.
    const auto result = parse_gpx(document);
    if (result.ok()) {
        return "(read)";
    }
    EXPECT_EQ(result.error().kind, error::AppErrorKind::ParseError);
    return result.error().message;
}

// Returns a default point after recording the failure, so that a row whose point was lost does not
// index into an empty vector.
model::TrackPoint only_point(const model::UnifiedTrack& track) {
    if (track.segments.size() != 1 || track.segments[0].points.size() != 1) {
        ADD_FAILURE() << "expected one segment with one point";
        return {};
    }
    return track.segments[0].points[0];
}

// The optional values of one point, with NaN equal to itself so that a table can expect it.
struct Values {
    // The defaults let a row name just the values it expects. Everything left out is expected to
    // be absent, so a row also fails when the reader stores a value in the wrong field.
    std::optional<double> elevation = std::nullopt;
    std::optional<std::uint16_t> heart_rate = std::nullopt;
    std::optional<std::uint16_t> cadence = std::nullopt;
    std::optional<std::uint16_t> power = std::nullopt;
    std::optional<double> temperature = std::nullopt;
    std::optional<double> speed = std::nullopt;
    std::optional<std::string> time = std::nullopt;

    // Compares the optionals member by member, so an absent value differs from a present 0. A NaN
    // would make two equal points differ, which is why values_of replaces it first.
    bool operator==(const Values&) const = default;
};

// Overload resolution prefers this plain function to the template below for optional doubles,
// which is what keeps doubles away from the integer branch there.
std::string text_of(std::optional<double> value) {
    if (!value.has_value()) {
        return "-";
    }
    if (std::isnan(*value)) {
        return "nan";
    }
    if (std::isinf(*value)) {
        return *value < 0 ? "-inf" : "inf";
    }
    std::string out;
    support::append_shortest_decimal(out, *value);
    return out;
}

template <typename T>
std::string text_of(const std::optional<T>& value) {
    if (!value.has_value()) {
        return "-";
    }
    // The choice has to be made at compile time: the integer branch does not compile for a string.
    if constexpr (std::is_same_v<T, std::string>) {
        return *value;
    } else {
        std::string out;
        // The braces refuse a narrowing conversion, so a signed or floating type would fail to
        // compile here instead of printing a wrong number.
        support::append_integer(out, std::uint64_t{*value});
        return out;
    }
}

// GoogleTest prints a Values through this operator when a comparison fails; without it the message
// would show raw bytes.
std::ostream& operator<<(std::ostream& out, const Values& v) {
    return out << "ele " << text_of(v.elevation) << ", hr " << text_of(v.heart_rate) << ", cad "
               << text_of(v.cadence) << ", power " << text_of(v.power) << ", temp "
               << text_of(v.temperature) << ", speed " << text_of(v.speed) << ", time "
               << text_of(v.time);
}

// NaN compares as the text "nan".
std::optional<double> comparable(std::optional<double> value) {
    if (value.has_value() && std::isnan(*value)) {
        // NaN is unequal to itself, so 1e300 takes its place and the row for an elevation of NaN
        // expects that number. A point that really held 1e300 would look the same, so no row
        // should use it for anything else.
        return 1e300;
    }
    return value;
}

Values values_of(const model::TrackPoint& point) {
    // Filled by position, in the order of the fields of Values. Heart rate, cadence and power
    // share one type, so swapping two of them would still compile and would mix up the channels.
    Values values{
        comparable(point.elevation),   point.heart_rate,        point.cadence, point.power,
        comparable(point.temperature), comparable(point.speed), std::nullopt};
    if (point.timestamp.has_value()) {
        values.time = support::time_text(*point.timestamp);
    }
    return values;
}

// A sensor name counts only together with its namespace. The prefix tpx1 takes hr and cad but not
// heartrate or cadence, gpxdata takes both hr and heartrate but cadence and not cad, and pwr takes
// PowerInWatts in exactly that case. Without a prefix both spellings count, at any depth inside
// extensions, while a prefix bound to a foreign namespace does not count even there. An ele or
// time inside extensions leaves the point's own elevation and time unset.
TEST(GpxReader, ReadsSensorElementsByNamespaceAndName) {
    const struct {
        const char* content;
        Values expected;
    } cases[] = {
        {"<extensions><tpx1:TrackPointExtension><tpx1:hr>150</tpx1:hr><tpx1:cad>85</tpx1:cad>"
         "<tpx1:atemp>21.5</tpx1:atemp><tpx1:speed>3.25</tpx1:speed><tpx1:power>240</tpx1:power>"
         "</tpx1:TrackPointExtension></extensions>",
         {.heart_rate = 150, .cadence = 85, .power = 240, .temperature = 21.5, .speed = 3.25}},
        {"<extensions><tpx2:TrackPointExtension><tpx2:hr>151</tpx2:hr><tpx2:cad>86</tpx2:cad>"
         "<tpx2:atemp>-2</tpx2:atemp><tpx2:speed>4</tpx2:speed><tpx2:power>241</tpx2:power>"
         "</tpx2:TrackPointExtension></extensions>",
         {.heart_rate = 151, .cadence = 86, .power = 241, .temperature = -2.0, .speed = 4.0}},
        {"<tpx2:hr>99</tpx2:hr>", {.heart_rate = 99}},  // recognised wherever it stands
        {"<tpx1:heartrate>1</tpx1:heartrate><tpx1:temp>1</tpx1:temp><tpx1:cadence>1</tpx1:cadence>",
         {}},
        {"<gpxdata:hr>120</gpxdata:hr>", {.heart_rate = 120}},
        {"<gpxdata:heartrate>121</gpxdata:heartrate>", {.heart_rate = 121}},
        {"<gpxdata:cadence>90</gpxdata:cadence>", {.cadence = 90}},
        {"<gpxdata:cad>90</gpxdata:cad><gpxdata:atemp>3</gpxdata:atemp>", {}},
        {"<gpxdata:temp>18.5</gpxdata:temp><gpxdata:speed>2.5</gpxdata:speed>"
         "<gpxdata:power>200</gpxdata:power>",
         {.power = 200, .temperature = 18.5, .speed = 2.5}},
        {"<extensions><pwr:PowerInWatts>310</pwr:PowerInWatts></extensions>", {.power = 310}},
        {"<pwr:power>311</pwr:power>", {.power = 311}},
        {"<pwr:hr>1</pwr:hr><pwr:powerinwatts>1</pwr:powerinwatts>", {}},
        {"<extensions><hr>60</hr><cad>70</cad><temp>5</temp><speed>1.5</speed><power>80</power>"
         "</extensions>",
         {.heart_rate = 60, .cadence = 70, .power = 80, .temperature = 5.0, .speed = 1.5}},
        {"<extensions><heartrate>61</heartrate><cadence>71</cadence><atemp>6</atemp></extensions>",
         {.heart_rate = 61, .cadence = 71, .temperature = 6.0}},
        {"<extensions><deep><hr>62</hr></deep></extensions>", {.heart_rate = 62}},
        {"<extensions><HR>1</HR><Power>1</Power><ele>7</ele><time>2024-05-01T10:00:00Z</time>"
         "</extensions>",
         {}},
        {"<hr>1</hr><power>1</power>", {}},  // unprefixed counts only inside extensions
        {"<extensions><x:hr>1</x:hr><o:hr xmlns:o=\"urn:other\">1</o:hr></extensions>", {}},
        // A later value replaces an earlier one from any schema, and an unreadable one clears it.
        {"<extensions><tpx1:hr>120</tpx1:hr><hr>abc</hr></extensions>", {}},
        {"<extensions><hr>120</hr><tpx2:hr>130</tpx2:hr></extensions>", {.heart_rate = 130}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(values_of(only_point(read(gpx_point_document(c.content)))), c.expected)
            << c.content;
    }
}

// A value that breaks its rule is absent and does not fail the read. Heart rates are whole numbers
// from 0 to 65535: 65536 is dropped, not wrapped to 0, and 72.0 is dropped although its value is
// whole. Decimals also take exponents and a bare fraction, and 1e400 overflows to infinity. Times
// are turned into UTC, so 10:00 at +02:00 becomes 08:00, and a time without an offset counts as
// UTC. Fractions beyond nine digits are cut, and a shorter one such as .8 prints as .800.
TEST(GpxReader, ReadsEachValueByItsRule) {
    const struct {
        const char* content;
        Values expected;
    } cases[] = {
        {"<tpx1:hr>72</tpx1:hr>", {.heart_rate = 72}},
        {"<tpx1:hr>+72</tpx1:hr>", {.heart_rate = 72}},
        {"<tpx1:hr> \n 72\t</tpx1:hr>", {.heart_rate = 72}},
        {"<tpx1:hr>0</tpx1:hr>", {.heart_rate = 0}},
        {"<tpx1:hr>65535</tpx1:hr>", {.heart_rate = 65535}},
        {"<tpx1:hr>65536</tpx1:hr>", {}},
        {"<tpx1:hr>70000</tpx1:hr>", {}},
        {"<tpx1:hr>72.0</tpx1:hr>", {}},
        {"<tpx1:hr>-1</tpx1:hr>", {}},
        {"<tpx1:hr>7e1</tpx1:hr>", {}},
        {"<tpx1:hr>+</tpx1:hr>", {}},
        {"<tpx1:hr></tpx1:hr>", {}},
        {"<ele>1614.678</ele>", {.elevation = 1614.678}},
        {"<ele>-14.6</ele>", {.elevation = -14.6}},
        {"<ele>1e3</ele>", {.elevation = 1000.0}},
        {"<ele>+.5</ele>", {.elevation = 0.5}},
        {"<ele>12,5</ele>", {}},
        {"<ele>abc</ele>", {}},
        {"<ele>NaN</ele>", {.elevation = 1e300}},
        {"<ele>-Infinity</ele>", {.elevation = -INFINITY}},
        {"<ele>1e400</ele>", {.elevation = INFINITY}},
        {"<ele>&#x31;2</ele>", {.elevation = 12.0}},  // references in text are decoded first
        {"<tpx1:atemp>-3.5</tpx1:atemp>", {.temperature = -3.5}},
        {"<tpx1:speed>0x10</tpx1:speed>", {}},
        // Times: with an offset, without one, with a fraction and without one.
        {"<time>2024-05-01T10:00:00+02:00</time>", {.time = "2024-05-01T08:00:00+00:00"}},
        {"<time>2024-05-01T10:00:00Z</time>", {.time = "2024-05-01T10:00:00+00:00"}},
        {"<time>2024-05-01T10:00:00</time>", {.time = "2024-05-01T10:00:00+00:00"}},
        {"<time>2024-05-01T10:00:00.250</time>", {.time = "2024-05-01T10:00:00.250+00:00"}},
        {"<time>2016-05-27T10:08:47.8Z</time>", {.time = "2016-05-27T10:08:47.800+00:00"}},
        {"<time>2024-05-01T10:00:00.123456789123Z</time>",
         {.time = "2024-05-01T10:00:00.123456789+00:00"}},
        {"<time>01/05/2024</time>", {}},
        {"<time>2024-05-01</time>", {}},
        {"<time>2024-02-30T10:00:00Z</time>", {}},
        {"<time>2024-05-01T10:00:00Z</time><time>garbage</time>", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(values_of(only_point(read(gpx_point_document(c.content)))), c.expected)
            << c.content;
    }
}

// A coordinate that is missing or unreadable becomes 0.0 and the point is kept. Unlike element
// text, attribute values are not trimmed, so " 47.5" gives 0.0. Names must match exactly, without
// a prefix, and of two lat attributes the first wins, the opposite of repeated elements. Values
// outside the usual degrees, such as 95 and -200, pass through unchanged.
TEST(GpxReader, ReadsCoordinatesFromRawAttributesWithoutRangeCheck) {
    const struct {
        const char* attributes;
        double lat;
        double lon;
    } cases[] = {
        {R"(lat="47.5" lon="8.25")", 47.5, 8.25}, {R"(lon="8.25")", 0.0, 8.25},
        {R"(lat="abc" lon="1")", 0.0, 1.0},       {R"(lat=" 47.5" lon="1 ")", 0.0, 0.0},
        {R"(lat="95" lon="-200")", 95.0, -200.0}, {R"(lat='47.5' lon='8')", 47.5, 8.0},
        {R"(lat="4&#55;" lon="1")", 0.0, 1.0},  // values are not decoded
        {R"(LAT="4" lon="1")", 0.0, 1.0},         {R"(lat="1" lat="2" lon="3")", 1.0, 3.0},
        {R"(lat=47 lon="3")", 0.0, 3.0},          {R"(g:lat="5" lon="3")", 0.0, 3.0},
    };
    for (const auto& c : cases) {
        const std::string body =
            std::string("<trk><trkseg><trkpt ") + c.attributes + "/></trkseg></trk>";
        // Going through only_point also proves that a bad coordinate does not drop its point.
        const model::TrackPoint point = only_point(read(gpx_document(body)));
        EXPECT_EQ(point.lat, c.lat) << c.attributes;
        EXPECT_EQ(point.lon, c.lon) << c.attributes;
    }
}

// Segments of both tracks form one list in document order: two points, the self-closed one, the
// empty one, then the one with a single point, which makes four. Empty segments keep their place,
// and route points and waypoints add nothing.
TEST(GpxReader, BuildsSegmentsFromClosedElementsOnly) {
    const model::UnifiedTrack track = read(gpx_document(
        "<trk><trkpt lat=\"9\" lon=\"9\"/>"  // outside a segment: dropped
        "<trkseg><trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"3\" lon=\"4\"></trkpt></trkseg>"
        "<trkseg/></trk>"
        "<rte><rtept lat=\"7\" lon=\"7\"/></rte><wpt lat=\"8\" lon=\"8\"/>"
        "<trk><trkseg></trkseg><trkseg><trkpt lat=\"5\" lon=\"6\"/></trkseg></trk>"));
    ASSERT_EQ(track.segments.size(), 4u);
    ASSERT_EQ(track.segments[0].points.size(), 2u);
    EXPECT_EQ(track.segments[0].points[0].lat, 1.0);
    EXPECT_EQ(track.segments[0].points[1].lon, 4.0);
    // A self-closed point has no optional values, and none leak in from the elements around it.
    EXPECT_EQ(values_of(track.segments[0].points[0]), Values{});
    EXPECT_TRUE(track.segments[1].points.empty());
    EXPECT_TRUE(track.segments[2].points.empty());
    ASSERT_EQ(track.segments[3].points.size(), 1u);
    EXPECT_EQ(track.segments[3].points[0].lat, 5.0);

    // A bare root is a valid document: the read succeeds and gives an empty track.
    const model::UnifiedTrack empty = read("<gpx/>");
    EXPECT_TRUE(empty.segments.empty());
    EXPECT_FALSE(empty.metadata.creator.has_value());
}

// Room for points is reserved ahead from the rest of the file, which only the last segment runs
// to: whatever the layout, the segments read keep little more room than their points take.
TEST(GpxReader, KeepsRoomForAboutThePointsReadWhateverTheSegments) {
    // The shapes range from many short segments to a single long one. Reserving for the whole rest
    // of the file in each segment would add up to many times the points of the 300-segment row.
    const struct {
        std::size_t segments;
        std::size_t points_per_segment;
    } cases[] = {{300, 1100}, {3, 20000}, {400, 600}, {1, 40000}};
    for (const auto& c : cases) {
        std::string body = "<trk>";
        for (std::size_t s = 0; s < c.segments; ++s) {
            body += "<trkseg>";
            for (std::size_t p = 0; p < c.points_per_segment; ++p) {
                body += "<trkpt lat=\"";
                // Keeps the latitudes between 0 and 89, so they take one or two digits and points
                // differ in length by one byte at most.
                support::append_integer(body, static_cast<std::uint64_t>(p % 90));
                body += "\" lon=\"2\"/>\n";
            }
            body += "</trkseg>";
        }
        body += "</trk>";
        const model::UnifiedTrack track = read(gpx_document(body));
        ASSERT_EQ(track.segments.size(), c.segments);
        std::size_t capacity = 0;
        for (const model::TrackSegment& segment : track.segments) {
            ASSERT_EQ(segment.points.size(), c.points_per_segment);
            // Measures the room the reader itself left behind, which works because read moves the
            // track out: moving a vector hands over its buffer, while a copy may allocate less and
            // hide the excess.
            capacity += segment.points.capacity();
        }
        // Checks that the end of the data was read as well: with 1100 points per segment the last
        // latitude is 1099 % 90 = 19.
        EXPECT_EQ(track.segments.back().points.back().lat,
                  static_cast<double>((c.points_per_segment - 1) % 90));
        const std::size_t points = c.segments * c.points_per_segment;
        // Allows half as much again: 300 segments of 1100 points are 330000 points and may hold
        // room for 495000.
        EXPECT_LE(capacity, points + points / 2)
            << c.segments << " segments of " << c.points_per_segment << " points";
    }
}

// Name, type and description come from direct children of trk, each settled separately by the last
// track that has one. The second track brings just a description, so "Second desc" replaces
// "Hills" while "First" and "cycling" stay. The name and description in metadata are passed over,
// whereas its time becomes the start time. The same elements in waypoints, routes and points must
// not leak in.
TEST(GpxReader, TakesTrackMetadataFromTracksAndStartTimeFromMetadata) {
    const model::UnifiedTrack track = read(gpx_document(
        "<metadata><name>Meta name</name><desc>Meta desc</desc>"
        "<time>2024-05-01T06:00:00Z</time></metadata>"
        "<wpt lat=\"1\" lon=\"1\"><name>Waypoint</name><desc>W</desc><type>w</type>"
        "<time>2020-01-01T00:00:00Z</time></wpt>"
        "<rte><name>Route</name><desc>R</desc><rtept lat=\"1\" lon=\"1\"><name>RP</name></rtept>"
        "</rte>"
        "<trk><name>First</name><type>cycling</type><desc>Hills</desc><trkseg>"
        "<trkpt lat=\"1\" lon=\"1\"><name>Point</name><desc>P</desc><type>p</type></trkpt>"
        "</trkseg></trk>"
        "<trk><desc>Second desc</desc><trkseg/></trk>"));
    EXPECT_EQ(track.metadata.name, "First");
    EXPECT_EQ(track.metadata.activity_type, "cycling");
    EXPECT_EQ(track.metadata.description, "Second desc");
    // Must come before the dereference below, which is undefined for an absent time.
    ASSERT_TRUE(track.metadata.start_time.has_value());
    EXPECT_EQ(support::time_text(*track.metadata.start_time), "2024-05-01T06:00:00+00:00");
    EXPECT_EQ(track.metadata.creator, "test");
    EXPECT_TRUE(track.metadata.extensions.empty());
    EXPECT_TRUE(track.track_extensions.empty());
    EXPECT_FALSE(track.source_path.has_value());
    EXPECT_TRUE(track.segments[0].points[0].unknown_extensions.empty());

    const model::UnifiedTrack named_twice =
        read(gpx_document("<trk><name>A</name></trk><trk><name>B</name></trk>"));
    EXPECT_EQ(named_twice.metadata.name, "B");
}

// Entities in the creator stay undecoded, unlike those in element text. A byte that is not valid
// UTF-8 becomes the replacement character U+FFFD instead of failing the read, and a prefixed
// creator attribute is a different one.
TEST(GpxReader, KeepsTheCreatorAsWritten) {
    EXPECT_EQ(read("<gpx creator=\"A &amp; B\"/>").metadata.creator, "A &amp; B");
    EXPECT_EQ(read("<gpx creator=\"caf\xE9\"/>").metadata.creator, "caf\xEF\xBF\xBD");
    EXPECT_EQ(read("<gpx gpx:creator=\"x\" xmlns:gpx=\"urn:x\"/>").metadata.creator, std::nullopt);
}

// Whatever namespace the root has, or none, is the one that GPX elements must share, so even
// urn:any works. A trk that declares another default namespace than its root is ignored with all
// its content. In the row with two hr elements, the one outside extensions does not count, so 72
// is not replaced by 5.
TEST(GpxReader, ClassesElementsByTheRootNamespace) {
    constexpr const char* kPoint =
        "<trk><trkseg><trkpt lat=\"1\" lon=\"2\"><extensions><hr>72</hr></extensions></trkpt>"
        "</trkseg></trk>";
    const struct {
        std::string document;
        std::size_t points;
        std::optional<std::uint16_t> heart_rate;
    } cases[] = {
        {gpx_document(kPoint), 1, 72},
        {std::string("<gpx>") + kPoint + "</gpx>", 1, 72},
        {std::string("<gpx xmlns=\"http://www.topografix.com/GPX/1/0\">") + kPoint + "</gpx>", 1,
         72},
        {std::string("<gpx xmlns=\"urn:any\">") + kPoint + "</gpx>", 1, 72},
        // A prefixed root: GPX elements carry the prefix, unprefixed ones have no namespace.
        {"<g:gpx xmlns:g=\"http://www.topografix.com/GPX/1/1\"><g:trk><g:trkseg>"
         "<g:trkpt lat=\"1\" lon=\"2\"><g:extensions><hr>72</hr></g:extensions></g:trkpt>"
         "</g:trkseg></g:trk></g:gpx>",
         1, 72},
        {std::string("<g:gpx xmlns:g=\"urn:x\">") + kPoint + "</g:gpx>", 0, std::nullopt},
        {"<gpx xmlns=\"http://www.topografix.com/GPX/1/1\"><trk><trkseg><trkpt lat=\"1\" "
         "lon=\"2\"><extensions><hr xmlns=\"\">72</hr></extensions><hr xmlns=\"\">5</hr>"
         "</trkpt></trkseg></trk></gpx>",
         1, 72},
        {std::string("<gpx xmlns=\"urn:a\"><trk xmlns=\"urn:b\"><trkseg><trkpt lat=\"1\" "
                     "lon=\"2\"/></trkseg></trk></gpx>"),
         0, std::nullopt},
        // Undeclared prefixes: their elements are ignored, the root's included.
        {"<gpx><x:trk><x:trkseg><x:trkpt lat=\"1\" lon=\"2\"/></x:trkseg></x:trk></gpx>", 0,
         std::nullopt},
        {std::string("<x:gpx>") + kPoint + "</x:gpx>", 0, std::nullopt},
    };
    for (const auto& c : cases) {
        const model::UnifiedTrack track = read(c.document);
        ASSERT_EQ(track.point_count(), c.points) << c.document;
        // Rows without points have no segment to index into.
        if (c.points > 0) {
            EXPECT_EQ(track.segments[0].points[0].heart_rate, c.heart_rate) << c.document;
        }
    }
}

// Trimming follows decoding, so a no-break space written as a reference is removed too. CDATA is
// trimmed but not decoded. Each run of text replaces the one before, so a comment in the middle
// leaves "Ride" alone. An element without any text gives no name, while an empty CDATA section, or
// text that is all space, gives an empty one.
TEST(GpxReader, TrimsAndDecodesTargetedTextOnly) {
    const struct {
        const char* trk_content;
        std::optional<std::string> name;
    } cases[] = {
        {"<name>  \n Evening Ride \n </name>", "Evening Ride"},
        {"<name>&#xA0;Evening Ride&#x2003;</name>", "Evening Ride"},
        {"<name>a &amp; b &lt;3 &#x1F6B2;</name>", "a & b <3 \xF0\x9F\x9A\xB2"},
        {"<name><![CDATA[a &amp; b]]></name>", "a &amp; b"},
        {"<name><![CDATA[  padded <x>  ]]></name>", "padded <x>"},
        {"<name>Evening <!-- note --> Ride</name>", "Ride"},
        {"<name>First</name><name>Second</name>", "Second"},
        {"<name></name>", std::nullopt},
        {"<name/>", std::nullopt},
        {"<name><![CDATA[]]></name>", ""},
        {"<name>&#xA0;</name>", ""},
        {"<name>&#1;x</name>", "\x01x"},
        {"<name>Ride<b>bold</b></name>", "bold"},  // the target stays until an end tag clears it
    };
    for (const auto& c : cases) {
        EXPECT_EQ(read(gpx_document(std::string("<trk>") + c.trk_content + "</trk>")).metadata.name,
                  c.name)
            << c.trk_content;
    }
}

// The position is that of the offending byte, not of its element: the trk and name tags take 11
// columns, so the reference starts in column 12.
TEST(GpxReader, FailsOnBadTextOnlyWhereItIsRead) {
    // The document helper puts the body on line 7.
    EXPECT_EQ(failure_of(gpx_document("<trk><name>&nbsp;</name></trk>")),
              "UTF-8 error: undefined entity reference &nbsp; at line 7, column 12");
    EXPECT_EQ(failure_of(gpx_document("<trk><name>ab\xE9</name></trk>")),
              "UTF-8 error: invalid UTF-8 at line 7, column 14");
    // CDATA text is checked as well. Its opening mark takes 9 more columns after the 11 of the
    // tags, which puts the bad byte in column 21.
    EXPECT_EQ(failure_of(gpx_document("<trk><name><![CDATA[\xFF]]></name></trk>")),
              "UTF-8 error: invalid UTF-8 at line 7, column 21");
    EXPECT_EQ(failure_of(gpx_point_document("<ele>1&</ele>")),
              "UTF-8 error: unterminated reference at line 7, column 43");
    // Entities declared in a document type are not expanded.
    EXPECT_EQ(failure_of("<!DOCTYPE gpx [<!ENTITY r \"Ride\">]><gpx><trk><name>&r;</name></trk>"
                         "</gpx>"),
              "UTF-8 error: undefined entity reference &r; at line 1, column 52");

    // The same kinds of bad bytes and unknown entities, placed in a waypoint, a comment, and
    // elements whose text is not kept. Checking them everywhere would refuse files whose track is
    // readable.
    const std::string untargeted = gpx_document(
        "<wpt lat=\"1\" lon=\"1\"><name>&nbsp;</name><desc>\xFF</desc></wpt>"
        "<!-- \xFF\xFE --><trk><cmt>&bogus;</cmt><trkseg><trkpt lat=\"1\" lon=\"1\">"
        "<sym>&bogus;</sym><extensions><other>\xFF</other></extensions></trkpt></trkseg></trk>");
    EXPECT_EQ(read(untargeted).point_count(), 1u);
}

// A later root adds its segments and replaces the creator if it has one: "b" replaces "a", and the
// last root, which has none, leaves it. Each root sets the namespace for its own content, so the
// unprefixed trk under the prefixed root is ignored and two segments remain.
TEST(GpxReader, ReadsFurtherRootsIntoTheSameTrack) {
    const model::UnifiedTrack track = read(
        "<gpx creator=\"a\"><trk><name>N</name><trkseg/></trk></gpx>\n<!-- between --> text\n"
        "<g:gpx xmlns:g=\"urn:x\" creator=\"b\"><g:trk><g:trkseg><g:trkpt lat=\"1\" lon=\"2\"/>"
        "</g:trkseg></g:trk><trk><trkseg/></trk></g:gpx><gpx/>");
    ASSERT_EQ(track.segments.size(), 2u);
    EXPECT_EQ(track.segments[1].points.size(), 1u);
    EXPECT_EQ(track.metadata.name, "N");
    EXPECT_EQ(track.metadata.creator, "b");

    // Every root is checked, so a foreign one fails the read even after a complete gpx element.
    EXPECT_EQ(failure_of("<gpx/><kml/>"),
              "Not a valid GPX file: document element is <kml>, expected <gpx>");
}

// Input of no bytes has its own message; white space or a lone byte order mark counts as a
// document without a root. Messages name the root without its prefix, with invalid bytes replaced.
// A file that ends early is reported against the root, even when deeper elements are open. Tag and
// comment errors give the place where the faulty markup begins, such as column 19 after the 18
// characters of gpx, trk and trkseg.
TEST(GpxReader, ReportsEachMalformedDocumentWithItsMessage) {
    const struct {
        std::string document;
        const char* message;
    } cases[] = {
        {"", "Empty input"},
        {" \n\t ", "Not a valid GPX file: missing <gpx> root element"},
        {"\xEF\xBB\xBF", "Not a valid GPX file: missing <gpx> root element"},
        {"<?xml version=\"1.0\"?><!-- nothing -->",
         "Not a valid GPX file: missing <gpx> root element"},
        {"<kml xmlns=\"http://www.opengis.net/kml/2.2\"></kml>",
         "Not a valid GPX file: document element is <kml>, expected <gpx>"},
        {"<k:kml xmlns:k=\"urn:k\"/>",
         "Not a valid GPX file: document element is <kml>, expected <gpx>"},
        {"<GPX></GPX>", "Not a valid GPX file: document element is <GPX>, expected <gpx>"},
        {"<k\xFFml/>",
         "Not a valid GPX file: document element is <k\xEF\xBF\xBDml>, expected <gpx>"},
        {"<gpx><trk><trkseg>", "Not a valid GPX file: unexpected end of file before </gpx>"},
        {"<gpx>", "Not a valid GPX file: unexpected end of file before </gpx>"},
        {"<gpx><trk><trkseg><trkpt lat=\"1\"",
         "XML error: unclosed tag <trkpt> at line 1, column 19"},
        {"<gpx><trk><trkseg></trk></gpx>",
         "XML error: end tag </trk> does not match <trkseg> at line 1, column 19"},
        {"<gpx></gpx></gpx>", "XML error: end tag </gpx> without a start tag at line 1, column 12"},
        {"<gpx><!-- open", "XML error: unclosed comment at line 1, column 6"},
        {"<gpx>\n<trk>\n  < trk>", "XML error: invalid character after '<' at line 3, column 3"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(failure_of(c.document), c.message) << c.document;
    }
}

}  // namespace
}  // namespace cobblestrand::parser::gpx_reader
