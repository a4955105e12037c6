/*
 * Checks how sensor channels of a secondary track are laid onto a primary track by time. Small
 * hand-built tracks get their channels from one helper and go through the merge in another, which
 * expects a single output segment. Whole points are compared in several tests, so a position, time
 * or elevation leaking in from the secondary fails them too. The rules pinned are that both tracks
 * need timestamps, that a channel is filled only if no primary point has it, and that values come
 * from the nearest secondary point within five seconds.
 */
#include "merging/overlay.h"

#include <gtest/gtest.h>

#include "test_support/track_builder.h"

namespace cobblestrand::merging::overlay {
namespace {

using model::TrackPoint;
using model::UnifiedTrack;
using testing::point;
using testing::timed_point;
using testing::track_of;
using testing::utc;

// An empty member means the channel is absent. The tables below also fill this struct by position,
// so reordering the members would silently change what those rows mean.
struct Channels {
    std::optional<std::uint16_t> heart_rate{}, cadence{}, power{};
    std::optional<double> temperature{}, speed{}, elevation{};
};

// Overwrites all six channels, so one that c leaves out is cleared on the returned copy, while
// position and time stay as they were in p. To keep a channel that p already has, list it again in
// c.
TrackPoint with(TrackPoint p, const Channels& c) {
    p.heart_rate = c.heart_rate;
    p.cadence = c.cadence;
    p.power = c.power;
    p.temperature = c.temperature;
    p.speed = c.speed;
    p.elevation = c.elevation;
    return p;
}

// A failed merge is recorded with its error text and gives an empty list, so callers check the
// size before they index the result.
std::vector<TrackPoint> overlaid(const UnifiedTrack& primary, const UnifiedTrack& secondary) {
    auto result = merge_overlay(primary, secondary);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    if (!result.ok()) {
        return {};
    }
    EXPECT_EQ(result.value().segments.size(), 1u);
    return std::move(result).value().segments.at(0).points;
}

TEST(OverlayMerge, RefusesTracksWithoutTimesNamingThePrimaryFirst) {
    const UnifiedTrack timed = track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z")}});
    const UnifiedTrack untimed = track_of({{point(0, 0)}});
    const struct {
        // The UnifiedTrack{} temporary in the last row lives as long as the table, because brace
        // initialization of an aggregate binds it to this reference and extends its life.
        const UnifiedTrack& primary;
        const UnifiedTrack& secondary;
        const char* message;
    } cases[] = {
        {untimed, timed, "Primary track has no timestamps -- cannot overlay merge"},
        {timed, untimed, "Secondary track has no timestamps -- cannot overlay merge"},
        {UnifiedTrack{}, untimed, "Primary track has no timestamps -- cannot overlay merge"},
    };
    // In the last row neither track has a time, since an empty track has no points at all; the
    // expected message shows that the primary is tested first.
    for (const auto& c : cases) {
        const auto result = merge_overlay(c.primary, c.secondary);
        ASSERT_FALSE(result.ok()) << c.message;
        EXPECT_EQ(result.error(), c.message);
    }
}

// Blocking works on the whole track: heart rate 150 on the first point leaves the second point
// empty, although the secondary offers 120. Cadence 0 and speed 0.0 are present values and block
// in the same way. The secondary's elevation of 300 must not turn up in any expected point.
TEST(OverlayMerge, FillsOnlyChannelsThePrimaryLacksEverywhereAndNeverElevation) {
    const Channels full{120, 85, 250, 21.5, 4.5, 300.0};
    const UnifiedTrack secondary =
        track_of({{with(timed_point(5, 5, "2024-05-01T10:00:00Z"), full)}});
    const struct {
        const char* name;
        Channels primary_first;  // the primary's second point has no channel at all
        Channels expected_first;
        Channels expected_second;
    } cases[] = {
        {"primary has nothing: all but elevation",
         {},
         {120, 85, 250, 21.5, 4.5},
         {120, 85, 250, 21.5, 4.5}},
        {"heart rate on one primary point blocks it everywhere",
         {.heart_rate = 150},
         {150, 85, 250, 21.5, 4.5},
         {std::nullopt, 85, 250, 21.5, 4.5}},
        {"a present zero counts",
         {.cadence = 0, .speed = 0.0},
         {120, 0, 250, 21.5, 0.0},
         {120, std::nullopt, 250, 21.5, std::nullopt}},
        {"primary has every fillable channel", {1, 2, 3, 4.0, 5.0}, {1, 2, 3, 4.0, 5.0}, {}},
    };
    for (const auto& c : cases) {
        // The second point is one second away from the only secondary point, well within reach. An
        // empty channel in expected_second therefore comes from blocking and not from distance.
        const UnifiedTrack primary =
            track_of({{with(timed_point(0, 0, "2024-05-01T10:00:00Z"), c.primary_first),
                       timed_point(0, 1, "2024-05-01T10:00:01Z")}});
        // Built from the primary's own points, so the secondary's position 5, 5 would break the
        // comparison if it were copied along.
        const std::vector<TrackPoint> expected = {
            with(primary.segments[0].points[0], c.expected_first),
            with(primary.segments[0].points[1], c.expected_second)};
        EXPECT_EQ(overlaid(primary, secondary), expected) << c.name;
    }

    // Neither side has cadence: it stays empty while the others are filled.
    Channels no_cadence = full;
    no_cadence.cadence.reset();
    const UnifiedTrack partial =
        track_of({{with(timed_point(5, 5, "2024-05-01T10:00:00Z"), no_cadence)}});
    const std::vector<TrackPoint> points =
        overlaid(track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z")}}), partial);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0], with(timed_point(0, 0, "2024-05-01T10:00:00Z"),
                              {120, std::nullopt, 250, 21.5, 4.5, std::nullopt}));
}

// Distances are cut to whole milliseconds before they are compared with the limit, which is
// inclusive: 5.0009 s counts as 5000 ms and matches, 5.001 s is 5001 ms and does not.
TEST(OverlayMerge, TakesTheNearestSecondaryPointWithinFiveSeconds) {
    auto heart = [](const char* time, std::uint16_t bpm) {
        return with(timed_point(0, 0, time), {.heart_rate = bpm});
    };
    // The tie row lists the later point first, so the secondary has to be put in time order before
    // the earlier point can win. In the last row the timed point is 30 s away, which leaves only
    // the untimed point with 9 as a wrong candidate.
    const struct {
        const char* name;
        std::vector<TrackPoint> secondary;
        std::optional<std::uint16_t> expected;
    } cases[] = {
        {"exactly 5.0 s", {heart("2024-05-01T10:00:05Z", 1)}, 1},
        {"5.0009 s counts as 5.000 s", {heart("2024-05-01T10:00:05.0009Z", 1)}, 1},
        {"5.001 s is too far", {heart("2024-05-01T10:00:05.001Z", 1)}, std::nullopt},
        {"2 s before and 2 s after: the earlier",
         {heart("2024-05-01T10:00:02Z", 2), heart("2024-05-01T09:59:58Z", 1)},
         1},
        {"the nearer one",
         {heart("2024-05-01T09:59:57Z", 1), heart("2024-05-01T10:00:02.9Z", 2)},
         2},
        {"untimed secondary points are never used",
         {heart("2024-05-01T10:00:30Z", 1), with(point(0, 0), {.heart_rate = 9})},
         std::nullopt},
    };
    for (const auto& c : cases) {
        const UnifiedTrack primary = track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z")}});
        const std::vector<TrackPoint> points = overlaid(primary, track_of({c.secondary}));
        ASSERT_EQ(points.size(), 1u) << c.name;
        EXPECT_EQ(points[0].heart_rate, c.expected) << c.name;
    }
}

// The power value at 3 s is within five seconds, but the point at 1 s is nearer and has no power,
// so the primary gets none. One secondary point is chosen per primary point, not one per channel.
TEST(OverlayMerge, TheNearestPointAloneDecidesEvenWhenItLacksAChannel) {
    const UnifiedTrack primary = track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z")}});
    const UnifiedTrack secondary =
        track_of({{with(timed_point(0, 0, "2024-05-01T10:00:01Z"), {.heart_rate = 100}),
                   with(timed_point(0, 0, "2024-05-01T10:00:03Z"), {.power = 200})}});
    const std::vector<TrackPoint> points = overlaid(primary, secondary);
    ASSERT_EQ(points.size(), 1u);
    EXPECT_EQ(points[0].heart_rate, 100);
    EXPECT_FALSE(points[0].power.has_value());
}

// The three segments, one of them empty, become one in stored order. Time steps back from 10:00:05
// to 10:00:00 in the result, which shows that the primary is not sorted.
TEST(OverlayMerge, KeepsThePrimaryPointsMetadataAndOrderInOneSegment) {
    UnifiedTrack primary = track_of({{timed_point(1, 1, "2024-05-01T10:00:05Z"), point(2, 2)},
                                     {},
                                     {timed_point(3, 3, "2024-05-01T10:00:00Z")}});
    primary.segments[0].points[0].unknown_extensions = {"<x/>"};
    primary.metadata.name = "Ride";
    // Earlier than any point of the track, so the metadata comparison would notice a start time
    // recomputed from the points.
    primary.metadata.start_time = utc("2024-05-01T09:00:00Z");
    primary.metadata.extensions["k"] = "v";
    primary.source_path = "/ride.gpx";
    primary.track_extensions = {"<t/>"};
    // Each timed primary point has an exact partner here: 95 at 10:00:05 and 90 at 10:00:00. The
    // name, path and extensions set on this track must not reach the result.
    UnifiedTrack secondary =
        track_of({{with(timed_point(9, 9, "2024-05-01T10:00:00Z"), {.heart_rate = 90}),
                   with(timed_point(9, 9, "2024-05-01T10:00:05Z"), {.heart_rate = 95})}});
    secondary.metadata.name = "Watch";
    secondary.source_path = "/watch.fit";
    secondary.track_extensions = {"<s/>"};

    const auto result = merge_overlay(primary, secondary);
    ASSERT_TRUE(result.ok());
    const UnifiedTrack& merged = result.value();
    EXPECT_EQ(merged.metadata, primary.metadata);
    EXPECT_EQ(merged.source_path, "/ride.gpx");
    EXPECT_EQ(merged.track_extensions, primary.track_extensions);
    ASSERT_EQ(merged.segments.size(), 1u);
    const std::vector<TrackPoint> expected = {
        with(primary.segments[0].points[0], {.heart_rate = 95}),
        primary.segments[0].points[1],  // untimed: unchanged
        with(primary.segments[2].points[0], {.heart_rate = 90}),
    };
    EXPECT_EQ(merged.segments[0].points[0].unknown_extensions, std::vector<std::string>{"<x/>"});
    EXPECT_EQ(merged.segments[0].points, expected);

    // A secondary far from every primary time leaves the primary's values alone.
    secondary = track_of({{with(timed_point(9, 9, "2024-05-02T10:00:00Z"), {.heart_rate = 90})}});
    const auto far = merge_overlay(primary, secondary);
    ASSERT_TRUE(far.ok());
    EXPECT_EQ(far.value().segments[0].points,
              (std::vector<TrackPoint>{primary.segments[0].points[0], primary.segments[0].points[1],
                                       primary.segments[2].points[0]}));
}

}  // namespace
}  // namespace cobblestrand::merging::overlay
