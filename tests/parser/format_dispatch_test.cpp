/*
 * Checks that a path's name alone decides which reader or writer handles a track, and what the
 * path adds to a parsed one. The helpers that split off extension and stem are tested first, since
 * the dispatch cases rest on the same rules. The parse tests feed one valid GPX text under many
 * names, so a refusal can only come from the name or from the reader it selected. The last test
 * covers the Strava warnings, which are separate from the dispatch.
 */
#include "parser/format_dispatch.h"

#include <gtest/gtest.h>

#include "parser/path_parts.h"
#include "parser/validation.h"
#include "test_support/track_builder.h"

namespace cobblestrand::parser {
namespace {

// Has no track name, so the name seen after parsing must come from the path.
constexpr std::string_view kMinimalGpx =
    R"(<?xml version="1.0"?><gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1">)"
    R"(<trk><trkseg><trkpt lat="46.5" lon="13.9"/></trkseg></trk></gpx>)";

TEST(PathParts, ExtensionAndStemOfTheFinalComponent) {
    // A dot at the start of a name doesn't begin an extension, so ".gpx" is all stem, while
    // "..gpx" splits at its second dot. A trailing slash is ignored, and dots in directory names
    // don't count.
    const struct {
        const char* path;
        // No extension and an empty one are kept apart: "ride" gives none, "ride." gives "".
        std::optional<std::string_view> extension;
        const char* stem;
    } cases[] = {
        {"ride.gpx", "gpx", "ride"},      {"/data/archive.tar.gpx", "gpx", "archive.tar"},
        {"a/b.fit/c.gpx", "gpx", "c"},    {"ride.", "", "ride"},
        {"ride", std::nullopt, "ride"},   {"x/.gpx", std::nullopt, ".gpx"},
        {"..", std::nullopt, ".."},       {"..gpx", "gpx", "."},
        {"dir/ride.gpx/", "gpx", "ride"}, {"", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(extension_of(c.path), c.extension) << c.path;
        EXPECT_EQ(file_stem_of(c.path), c.stem) << c.path;
    }
}

TEST(ParseFile, ChoosesTheReaderByExtensionAlone) {
    for (const char* path : {"ride.GPX", "ride.gPx", "ride.gpx"}) {
        EXPECT_TRUE(parse_file(kMinimalGpx, path).ok()) << path;
    }
    for (const char* path :
         {"ride.gpx.bak", "ride.gpxx", "ride.kml", "ride", "ride.", "x/.gpx", "ride.gp"}) {
        const auto parsed = parse_file(kMinimalGpx, path);
        ASSERT_FALSE(parsed.ok()) << path;
        EXPECT_EQ(parsed.error(),
                  error::AppError::parse("Unsupported file format. Choose a GPX or FIT file."))
            << path;
    }
    // GPX content under a FIT name goes to the FIT reader, which refuses it.
    const auto as_fit = parse_file(kMinimalGpx, "ride.Fit");
    ASSERT_FALSE(as_fit.ok());
    EXPECT_EQ(as_fit.error().kind, error::AppErrorKind::ParseError);
    // A different message shows that the refusal came from the FIT reader and not from the choice
    // of format.
    EXPECT_NE(as_fit.error().message, "Unsupported file format. Choose a GPX or FIT file.");
}

TEST(ParseFile, NamesAnUnnamedTrackAfterTheStemAndKeepsThePathAsGiven) {
    const auto unnamed = parse_file(kMinimalGpx, "/data/archive.tar.gpx");
    ASSERT_TRUE(unnamed.ok());
    EXPECT_EQ(unnamed.value().metadata.name, "archive.tar");
    EXPECT_EQ(unnamed.value().source_path, "/data/archive.tar.gpx");

    // A name in the document wins over the file stem, even for a track without points.
    const std::string named(
        R"(<gpx xmlns="http://www.topografix.com/GPX/1/1"><trk><name>Vršič</name><trkseg/></trk></gpx>)");
    const auto parsed = parse_file(named, "./x/../ride.gpx");
    ASSERT_TRUE(parsed.ok());
    EXPECT_EQ(parsed.value().metadata.name, "Vršič");
    // The path is stored as passed in, with its "./" and "../" parts unresolved.
    EXPECT_EQ(parsed.value().source_path, "./x/../ride.gpx");
}

TEST(WriteFile, ChoosesTheWriterByExtension) {
    // The point needs a time, because FIT export refuses untimed points and the same track goes to
    // both writers.
    model::UnifiedTrack track =
        testing::track_of({{testing::timed_point(46.5, 13.9, "2024-05-01T10:00:00Z")}});
    const auto gpx = write_file(track, "out.GPX");
    ASSERT_TRUE(gpx.ok());
    // Searching backwards from position 0 can match only at the very start, so this tests for a
    // prefix without scanning the document.
    EXPECT_EQ(gpx.value().rfind("<?xml", 0), 0u);
    const auto fit = write_file(track, "out.FIT");
    ASSERT_TRUE(fit.ok());
    // The four bytes after the header's length, version and size fields hold the tag that marks a
    // FIT file.
    EXPECT_EQ(fit.value().substr(8, 4), ".FIT");
    for (const char* path : {"out", "out.", "out.kml", "out.fitx"}) {
        const auto refused = write_file(track, path);
        ASSERT_FALSE(refused.ok()) << path;
        EXPECT_EQ(refused.error(),
                  error::AppError::export_failure("Choose a .gpx or .fit filename"))
            << path;
    }
}

TEST(StravaCompatibility, WarnsOfMissingSegmentsPointsAndTimes) {
    using testing::point;
    using testing::timed_point;
    using testing::track_of;
    // Warnings are compared in order. Segments and points are numbered from 1 and empty segments
    // count, so the untimed points after one are reported under segment 2. An empty segment gets
    // no warning of its own while another has points, and a track without segments gets both
    // general warnings.
    const struct {
        const char* name;
        model::UnifiedTrack track;
        std::vector<std::string> warnings;
    } cases[] = {
        {"no segments", model::UnifiedTrack{}, {"No track segments found", "No trackpoints found"}},
        {"one empty segment", track_of({{}}), {"No trackpoints found"}},
        {"untimed points after an empty segment",
         track_of({{}, {point(0, 0), timed_point(0, 1, "2024-05-01T10:00:00Z"), point(0, 2)}}),
         {"Segment 2, point 1: missing timestamp (Strava requires timestamps)",
          "Segment 2, point 3: missing timestamp (Strava requires timestamps)"}},
        {"fully timed", track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z")}}), {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validation::validate_strava_compatibility(c.track), c.warnings) << c.name;
    }
}

}  // namespace
}  // namespace cobblestrand::parser
