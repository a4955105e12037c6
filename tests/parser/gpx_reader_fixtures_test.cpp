// Real files from public test suites (tests/fixtures/real/gpx, origins in its MANIFEST).
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "parser/gpx_reader.h"

namespace cobblestrand::parser::gpx_reader {
namespace {

// Gives the file's bytes unchanged: binary mode keeps line ends and a byte order mark as they are
// on disk. A file that cannot be opened is reported with its name but does not stop the test. The
// caller then gets an empty string, which the reader refuses, so the ASSERT after the read ends
// the test.
std::string fixture_bytes(const std::string& name) {
    std::ifstream file(std::string(COBBLESTRAND_FIXTURES_DIR) + "/real/gpx/" + name,
                       std::ios::binary);
    EXPECT_TRUE(file.good()) << name;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The shape of a track as one number per segment, so that a single comparison checks both the
// count and the order of segments. An empty segment stays in the list as 0, which makes {0} differ
// from {}, a track without segments.
std::vector<std::size_t> segment_sizes(const model::UnifiedTrack& track) {
    std::vector<std::size_t> sizes;
    for (const auto& segment : track.segments) {
        sizes.push_back(segment.points.size());
    }
    return sizes;
}

// Looks at the first point in document order and stops there, even when that point has no time, so
// a later time cannot hide a missing one. Empty segments are passed over: with sizes {0, 173, ...}
// the answer comes from the second segment. A track without points gives nullopt too.
std::optional<std::string> first_point_time(const model::UnifiedTrack& track) {
    for (const auto& segment : track.segments) {
        for (const auto& point : segment.points) {
            return point.timestamp.has_value()
                       ? std::optional<std::string>(support::time_text(*point.timestamp))
                       : std::nullopt;
        }
    }
    return std::nullopt;
}

constexpr const char* kGpsBabel = "GPSBabel - http://www.gpsbabel.org";
constexpr const char* kGpxPy = "gpx.py -- https://github.com/tkrajina/gpxpy";

// Each row lists the full outcome for one file, with nullopt for a value that must be absent. An
// empty segment list still means a successful read: a file with just waypoints or routes is a
// valid GPX file that yields no segments.
TEST(GpxReaderOnRealFiles, ReadsTracksOnlyWhateverElseTheFileHolds) {
    const struct {
        const char* file;
        std::vector<std::size_t> segments;
        std::optional<std::string> name;
        std::optional<std::string> description;
        std::optional<std::string> creator;
        std::optional<std::string> first_time;
    } cases[] = {
        // GPX 1.0; the time directly under the root is not the start time; seven fraction digits.
        {"Mojstrovka.gpx",
         {184},
         std::nullopt,
         std::nullopt,
         kGpsBabel,
         "1901-12-13T20:45:52.207343700+00:00"},
        // Eight tracks: the name of the last one that has one.
        {"cerknicko-jezero.gpx",
         {0, 173, 52, 2, 44, 2, 2, 21},
         "ACTIVE LOG #8",
         std::nullopt,
         kGpsBabel,
         "2010-08-05T14:23:59+00:00"},
        {"cerknicko-without-times.gpx",
         {0, 173, 52, 2, 44, 2, 2, 21},
         "ACTIVE LOG #8",
         std::nullopt,
         kGpsBabel,
         std::nullopt},
        {"default_schema_locations.gpx", {}, std::nullopt, std::nullopt, kGpxPy, std::nullopt},
        // Empty-element <name/> and <desc/> give no text.
        {"first_and_last_elevation.gpx",
         {10},
         std::nullopt,
         std::nullopt,
         kGpxPy,
         "2013-05-18T08:23:04+00:00"},
        // A CDATA name and a comment after a point.
        {"gpx-with-node-with-comments.gpx",
         {1},
         "2014-05-06_132925",
         std::nullopt,
         "Ultra GPS Logger",
         "2014-05-06T12:29:33+00:00"},
        // Names and descriptions of waypoints, routes and points stay out; a time without offset.
        {"gpx1.0_with_all_fields.gpx",
         {1, 0},
         "example name t",
         "example desc t",
         "...",
         "2013-01-01T12:00:04+00:00"},
        {"gpx1.1_with_extensions.gpx", {}, std::nullopt, std::nullopt, "nawagers", std::nullopt},
        // A heart rate in a waypoint's extensions: no point is open, so it is not kept.
        {"gpx_with_garmin_extension.gpx",
         {},
         std::nullopt,
         std::nullopt,
         "Runkeeper - http://www.runkeeper.com",
         std::nullopt},
        {"route.gpx", {}, std::nullopt, std::nullopt, kGpxPy, std::nullopt},
        {"track-with-empty-segment.gpx",
         {9, 0},
         "2013-07-06T14:59:00Z",
         std::nullopt,
         "TC2 to GPX11 XSLT stylesheet",
         "2013-07-06T17:26:26+00:00"},
        {"track_with_speed.gpx",
         {3},
         std::nullopt,
         std::nullopt,
         std::nullopt,
         "2009-03-02T14:05:52+00:00"},
        {"unicode.gpx", {}, std::nullopt, std::nullopt, kGpsBabel, std::nullopt},
        {"unicode_with_bom.gpx", {}, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        auto result = parse_gpx(fixture_bytes(c.file));
        // Ends the whole test at the first unreadable file, because value() below needs a
        // successful result. The rows after it then go unchecked.
        ASSERT_TRUE(result.ok()) << result.error().message;
        const model::UnifiedTrack& track = result.value();
        EXPECT_EQ(segment_sizes(track), c.segments);
        EXPECT_EQ(track.metadata.name, c.name);
        EXPECT_EQ(track.metadata.description, c.description);
        EXPECT_EQ(track.metadata.creator, c.creator);
        EXPECT_EQ(first_point_time(track), c.first_time);
        // Holds for every row, including the file whose time stands directly under the root.
        EXPECT_FALSE(track.metadata.start_time.has_value());
    }
}

// Compares doubles exactly, without a tolerance: the text must convert to the same double as the
// literal written here.
TEST(GpxReaderOnRealFiles, ReadsPointValuesAsWritten) {
    const auto mojstrovka = parse_gpx(fixture_bytes("Mojstrovka.gpx"));
    ASSERT_TRUE(mojstrovka.ok());
    // Refers into the result, so mojstrovka has to be a named variable that outlives it.
    const model::TrackPoint& first = mojstrovka.value().segments[0].points[0];
    EXPECT_EQ(first.lat, 46.434981);
    EXPECT_EQ(first.lon, 13.748273);
    EXPECT_EQ(first.elevation, 1614.678);

    // GPX 1.0 keeps the speed directly in the point, where the sensor elements do not count.
    const auto with_speed = parse_gpx(fixture_bytes("track_with_speed.gpx"));
    ASSERT_TRUE(with_speed.ok());
    for (const auto& point : with_speed.value().segments[0].points) {
        EXPECT_FALSE(point.speed.has_value());
    }

    const auto elevations = parse_gpx(fixture_bytes("first_and_last_elevation.gpx"));
    ASSERT_TRUE(elevations.ok());
    const auto& points = elevations.value().segments[0].points;
    EXPECT_EQ(points.front().elevation, 140.0);
    // A point without an elevation between two that have one stays without: nothing is filled in
    // from its neighbours, and no 0 takes its place.
    EXPECT_FALSE(points[1].elevation.has_value());
    EXPECT_EQ(points.back().elevation, 140.0);
}

}  // namespace
}  // namespace cobblestrand::parser::gpx_reader
