/*
 * Cuts tracks in two after a chosen point and checks the points, the metadata and the refusals.
 * The index counts points through all segments, and the point it names is the last of part 1. Each
 * part gathers its points into a single segment, so the former borders are lost. Both parts take
 * over the track's metadata, with a name of their own and, for part 2, possibly another start
 * time. The source track is left as it was, so one track can serve several cuts.
 */
#include "editing/split.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "test_support/track_builder.h"

namespace cobblestrand::editing::split {
namespace {

using model::TrackPoint;
using model::UnifiedTrack;
using testing::point;
using testing::timed_point;
using testing::track_of;
using testing::utc;

TEST(Split, RefusesEveryIndexWithoutAPointAfterIt) {
    const struct {
        UnifiedTrack track;
        // The last usable index is the point count minus two. Written as index + 1 < count, the
        // test would wrap to 0 for the largest index and let it through; written as index < count
        // - 1, it would wrap for an empty track.
        std::uint64_t index;
        const char* message;
    } cases[] = {
        {UnifiedTrack{}, 0, "Split index 0 is too large for track with 0 points"},
        {track_of({{}, {}}), 0, "Split index 0 is too large for track with 0 points"},
        {UnifiedTrack{}, std::numeric_limits<std::uint64_t>::max(),
         "Split index 18446744073709551615 is too large for track with 0 points"},
        {track_of({{point(0, 0)}}), 0, "Split index 0 is too large for track with 1 points"},
        {track_of({{point(0, 0), point(0, 1)}}), 1,
         "Split index 1 is too large for track with 2 points"},
        {track_of({{point(0, 0)}, {point(0, 1), point(0, 2)}}), 2,
         "Split index 2 is too large for track with 3 points"},
        {track_of({{point(0, 0), point(0, 1), point(0, 2)}}),
         std::numeric_limits<std::uint64_t>::max(),
         "Split index 18446744073709551615 is too large for track with 3 points"},
    };
    for (const auto& c : cases) {
        const auto result = split_track(c.track, c.index);
        ASSERT_FALSE(result.ok()) << c.message;
        // The message gives the index as requested and the points of all segments together, such
        // as 3 for segments of one and two.
        EXPECT_EQ(result.error(), c.message);
    }
}

TEST(Split, CutsAfterTheIndexIntoOneSegmentEach) {
    std::vector<TrackPoint> points;
    for (int i = 0; i < 7; ++i) {
        points.push_back(point(0, i));
        // A second field that differs from point to point shows that whole points are carried
        // over, not just their positions.
        points.back().heart_rate = static_cast<std::uint16_t>(100 + i);
    }
    // An empty segment sits on the border between points 2 and 3. Index 2 cuts exactly there,
    // while the other cuts fall inside a segment.
    const UnifiedTrack track = track_of(
        {{points[0], points[1], points[2]}, {}, {points[3], points[4], points[5], points[6]}});
    const UnifiedTrack before = track;

    const struct {
        std::uint64_t index;
        // Always the index plus one, since the named point stays in part 1. Index 5 leaves a
        // single point for part 2.
        std::size_t first_size;
    } cases[] = {{0, 1}, {2, 3}, {4, 5}, {5, 6}};
    for (const auto& c : cases) {
        const auto result = split_track(track, c.index);
        ASSERT_TRUE(result.ok()) << c.index;
        const SplitParts& parts = result.value();
        ASSERT_EQ(parts.part1.segments.size(), 1u);
        ASSERT_EQ(parts.part2.segments.size(), 1u);
        const std::vector<TrackPoint> first(points.begin(), points.begin() + c.first_size);
        const std::vector<TrackPoint> second(points.begin() + c.first_size, points.end());
        EXPECT_EQ(parts.part1.segments[0].points, first) << c.index;
        EXPECT_EQ(parts.part2.segments[0].points, second) << c.index;
    }
    // The cuts above must not have moved points out of the source.
    EXPECT_EQ(track, before);

    // Two points are the fewest that can be split, and 0 is then the only valid index.
    const auto pair = split_track(track_of({{point(1, 1), point(2, 2)}}), 0);
    ASSERT_TRUE(pair.ok());
    EXPECT_EQ(pair.value().part1.segments[0].points, std::vector{point(1, 1)});
    EXPECT_EQ(pair.value().part2.segments[0].points, std::vector{point(2, 2)});
}

TEST(Split, PartsKeepTheMetadataWithTheirOwnNamesAndStartTimes) {
    // The untimed point in the middle decides the start time of part 2: a cut at 0 makes it the
    // first point there, a cut at 1 leaves the timed one first.
    UnifiedTrack track = track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z"), point(0, 1),
                                    timed_point(0, 2, "2024-05-01T10:00:02Z")}});
    track.metadata.name = "Ride";
    track.metadata.activity_type = "cycling";
    track.metadata.description = "along the river";
    track.metadata.creator = "a device";
    track.metadata.start_time = utc("2024-05-01T09:59:00Z");
    track.metadata.extensions["fit_skipped_records"] = "3";
    track.source_path = "/tracks/ride.fit";
    track.track_extensions = {"<x/>"};

    // Part 2 starting with an untimed point keeps the track's start time.
    auto result = split_track(track, 0);
    ASSERT_TRUE(result.ok());
    // This reference points into the result, so it must not be used once the result is assigned
    // again below.
    const SplitParts& untimed_start = result.value();
    for (const UnifiedTrack* part : {&untimed_start.part1, &untimed_start.part2}) {
        // Starting from a full copy and changing only the name makes the comparison fail if any
        // other field is lost or altered, extensions included.
        model::TrackMetadata expected = track.metadata.clone();
        expected.name = part == &untimed_start.part1 ? "Ride (Part 1)" : "Ride (Part 2)";
        EXPECT_EQ(part->metadata, expected);
        EXPECT_EQ(part->source_path, track.source_path);
        EXPECT_EQ(part->track_extensions, track.track_extensions);
    }

    // Part 2 starting with a timed point takes that time, even when the track has none.
    track.metadata.start_time.reset();
    result = split_track(track, 1);
    ASSERT_TRUE(result.ok());
    // Part 1 stays without a start time although its first point has one; only part 2 looks at its
    // points.
    EXPECT_FALSE(result.value().part1.metadata.start_time.has_value());
    EXPECT_EQ(result.value().part2.metadata.start_time, utc("2024-05-01T10:00:02Z"));

    const struct {
        // A missing name is replaced by "Track", but an empty one counts as a name and leaves just
        // the suffix with its leading space.
        std::optional<std::string> name;
        const char* part1;
        const char* part2;
    } names[] = {{std::nullopt, "Track (Part 1)", "Track (Part 2)"},
                 {"", " (Part 1)", " (Part 2)"}};
    for (const auto& n : names) {
        track.metadata.name = n.name;
        const auto named = split_track(track, 0);
        ASSERT_TRUE(named.ok());
        EXPECT_EQ(named.value().part1.metadata.name, n.part1);
        EXPECT_EQ(named.value().part2.metadata.name, n.part2);
    }
}

}  // namespace
}  // namespace cobblestrand::editing::split
