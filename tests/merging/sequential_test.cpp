/*
 * Covers joining two tracks end to end by time. Hand-built tracks go through one helper that
 * returns the merged track, or a second one built on it that returns the points of its only
 * segment. The expected layout is the track that starts earlier, sorted by time, then interpolated
 * bridge points across the gap, then the other track, sorted as well. The separate point count has
 * to match the merged size in either argument order and give no value where the merge refuses.
 */
#include "merging/sequential.h"

#include <gtest/gtest.h>

#include <chrono>

#include "test_support/track_builder.h"

namespace cobblestrand::merging::sequential {
namespace {

using model::TrackPoint;
using model::UnifiedTrack;
using testing::point;
using testing::timed_point;
using testing::track_of;
using testing::utc;
using namespace std::chrono_literals;

// A failed merge is recorded with its error text and yields an empty track, so the calling test
// carries on instead of stopping here.
UnifiedTrack merged_of(const UnifiedTrack& a, const UnifiedTrack& b) {
    auto result = merge_sequential(a, b);
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
    return result.ok() ? std::move(result).value() : UnifiedTrack{};
}

// The points of the merge's one segment.
std::vector<TrackPoint> merged_points(const UnifiedTrack& a, const UnifiedTrack& b) {
    UnifiedTrack merged = merged_of(a, b);
    EXPECT_EQ(merged.segments.size(), 1u);
    // merged is a local object, so its points can be moved out. Without a segment the list is
    // empty, which avoids indexing past the end.
    return merged.segments.empty() ? std::vector<TrackPoint>{}
                                   : std::move(merged.segments[0].points);
}

TEST(SequentialMerge, RefusesTracksWithoutTimesNamingTrackAFirst) {
    const UnifiedTrack timed = track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z")}});
    const UnifiedTrack untimed = track_of({{point(0, 0)}});
    const struct {
        const UnifiedTrack& a;
        const UnifiedTrack& b;
        const char* message;
    } cases[] = {
        {untimed, timed, "Track A has no timestamps -- cannot merge sequentially"},
        {timed, untimed, "Track B has no timestamps -- cannot merge sequentially"},
        {untimed, UnifiedTrack{}, "Track A has no timestamps -- cannot merge sequentially"},
    };
    // In the last row both tracks lack times and the message must name Track A. The point count
    // has to refuse the same inputs, with no value rather than zero.
    for (const auto& c : cases) {
        const auto result = merge_sequential(c.a, c.b);
        ASSERT_FALSE(result.ok()) << c.message;
        EXPECT_EQ(result.error(), c.message);
        EXPECT_EQ(merged_point_count(c.a, c.b), std::nullopt) << c.message;
    }
}

// b is passed second but starts an hour earlier, so it must lead. Latitude 2 marks its point and
// latitude 1 marks the point of a.
TEST(SequentialMerge, TheEarlierTrackComesFirstWithItsMetadataAndBothNames) {
    UnifiedTrack a = track_of({{timed_point(1, 1, "2024-05-01T09:00:00Z")}});
    a.metadata.name = "Afternoon";
    a.metadata.activity_type = "running";
    a.source_path = "/a.gpx";
    a.track_extensions = {"<a/>"};
    UnifiedTrack b = track_of({{timed_point(2, 2, "2024-05-01T08:00:00Z")}});
    b.metadata.name = "Morning";
    b.metadata.activity_type = "cycling";
    b.metadata.description = "to work";
    b.metadata.creator = "a device";
    b.metadata.start_time = utc("2024-05-01T07:00:00Z");
    b.metadata.extensions["fit_skipped_records"] = "2";
    b.source_path = "/b.fit";
    b.track_extensions = {"<b/>"};

    const UnifiedTrack merged = merged_of(a, b);
    ASSERT_EQ(merged.segments.size(), 1u);
    EXPECT_EQ(merged.segments[0].points.front().lat, 2);
    EXPECT_EQ(merged.segments[0].points.back().lat, 1);
    // Apart from the joined name, all metadata comes from the leading track. Its start time stays
    // at 07:00 although its first point is at 08:00. The track extensions are the exception:
    // neither track's survive.
    model::TrackMetadata expected = b.metadata.clone();
    expected.name = "Morning + Afternoon";
    EXPECT_EQ(merged.metadata, expected);
    EXPECT_EQ(merged.source_path, "/b.fit");
    EXPECT_TRUE(merged.track_extensions.empty());

    // Starting at the same instant, A comes first.
    b.segments[0].points[0].timestamp = utc("2024-05-01T09:00:00Z");
    EXPECT_EQ(merged_of(a, b).metadata.name, "Afternoon + Morning");
    EXPECT_EQ(merged_points(a, b).front().lat, 1);

    // A missing name drops out together with the separator, and two missing names leave the result
    // without one. Both tracks still start at the same instant from the step above, so the name of
    // a comes first.
    const struct {
        std::optional<std::string> a;
        std::optional<std::string> b;
        std::optional<std::string> expected;
    } names[] = {{std::nullopt, "Morning", "Morning"},
                 {"Afternoon", std::nullopt, "Afternoon"},
                 {std::nullopt, std::nullopt, std::nullopt},
                 {"", "", " + "}};
    for (const auto& n : names) {
        a.metadata.name = n.a;
        b.metadata.name = n.b;
        EXPECT_EQ(merged_of(a, b).metadata.name, n.expected)
            << n.a.value_or("-") << n.b.value_or("-");
    }
}

// The number of bridge points is the gap in seconds with the fraction cut off, at most 60. They
// divide the gap into one more part than there are points, so for the one-hour gap they lie 1/61
// of an hour apart, about 59 s, and not one second.
TEST(SequentialMerge, BridgesEachWholeSecondOfTheGapUpToSixty) {
    const support::UtcTime end_of_a = utc("2024-05-01T10:00:00Z");
    const struct {
        const char* name;
        support::UtcTime start_of_b;
        std::size_t bridge_points;
    } cases[] = {
        {"0.9 s", end_of_a + 900ms, 0},  {"1 s", end_of_a + 1s, 1},
        {"1.5 s", end_of_a + 1500ms, 1}, {"10 s", end_of_a + 10s, 10},
        {"45 s", end_of_a + 45s, 45},    {"59.9 s", end_of_a + 59900ms, 59},
        {"one hour", end_of_a + 1h, 60},
    };
    for (const auto& c : cases) {
        TrackPoint last_of_a = timed_point(10, 20, "2024-05-01T10:00:00Z");
        last_of_a.elevation = 100.0;
        TrackPoint first_of_b = point(12, 24);
        first_of_b.timestamp = c.start_of_b;
        first_of_b.elevation = 200.0;
        // The first point of a lies an hour before its end and at another latitude, so a bridge
        // starting from the wrong end of a would show.
        const UnifiedTrack a = track_of({{timed_point(9, 20, "2024-05-01T09:00:00Z"), last_of_a}});
        const UnifiedTrack b = track_of({{first_of_b}});

        const std::vector<TrackPoint> points = merged_points(a, b);
        ASSERT_EQ(points.size(), 3 + c.bridge_points) << c.name;
        // Counted without merging, whichever track is given first.
        EXPECT_EQ(merged_point_count(a, b), points.size()) << c.name;
        EXPECT_EQ(merged_point_count(b, a), points.size()) << c.name;
        EXPECT_EQ(points[1], last_of_a) << c.name;
        EXPECT_EQ(points.back(), first_of_b) << c.name;
        const std::int64_t gap_ms = support::whole_milliseconds_between(end_of_a, c.start_of_b);
        // Indices 0 and 1 hold the points of a, so bridge i sits at 1 + i. For the 10 s gap the
        // first fraction is 1/11: 10000 ms / 11 is cut to 909 ms, and the latitude is 10 + 2/11.
        for (std::size_t i = 1; i <= c.bridge_points; ++i) {
            const TrackPoint& bridge = points[1 + i];
            const double f = static_cast<double>(i) / static_cast<double>(c.bridge_points + 1);
            EXPECT_EQ(bridge.timestamp,
                      end_of_a + std::chrono::milliseconds(static_cast<std::int64_t>(gap_ms * f)))
                << c.name << " " << i;
            EXPECT_DOUBLE_EQ(bridge.lat, 10 + 2 * f) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(bridge.lon, 20 + 4 * f) << c.name << " " << i;
            EXPECT_DOUBLE_EQ(*bridge.elevation, 100 + 100 * f) << c.name << " " << i;
            // Bridge points carry time, position and elevation only; sensor values are not
            // interpolated.
            EXPECT_FALSE(bridge.heart_rate || bridge.cadence || bridge.power ||
                         bridge.temperature || bridge.speed);
        }
    }

    // The 1.5 s gap puts its one bridge point 750 ms after A's end.
    const UnifiedTrack a = track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z")}});
    const UnifiedTrack b = track_of({{timed_point(0, 1, "2024-05-01T10:00:01.5Z")}});
    EXPECT_EQ(merged_points(a, b)[1].timestamp, utc("2024-05-01T10:00:00.750Z"));
}

// From 179.5 to -179.5 the plain difference is -359 degrees, but the short way is +1. The quarter
// steps are 179.75, 180 and 180.25, and the last one is wrapped to -179.75. In the last row 190 is
// the same meridian as -170, so the steps are 185, 180 and 175, with 185 wrapped to -175.
TEST(SequentialMerge, BridgesTakeTheShortWayAcrossTheAntimeridian) {
    const struct {
        double from;
        double to;
        std::vector<double> expected;  // three bridge points at 1/4, 2/4, 3/4; 180 for ±180
    } cases[] = {
        {179.5, -179.5, {179.75, 180.0, -179.75}}, {-179.5, 179.5, {-179.75, 180.0, 179.75}},
        {-170.0, 170.0, {-175.0, 180.0, 175.0}},   {10.0, -10.0, {5.0, 0.0, -5.0}},
        {190.0, 170.0, {-175.0, 180.0, 175.0}},  // a start outside the range comes back into it
    };
    for (const auto& c : cases) {
        const UnifiedTrack a = track_of({{timed_point(0, c.from, "2024-05-01T10:00:00Z")}});
        // Three seconds after the point of a, which gives exactly the three bridge points the
        // table expects.
        const UnifiedTrack b = track_of({{timed_point(0, c.to, "2024-05-01T10:00:03Z")}});
        const std::vector<TrackPoint> points = merged_points(a, b);
        ASSERT_EQ(points.size(), 5u);
        for (std::size_t i = 0; i < 3; ++i) {
            const double lon = points[1 + i].lon;
            EXPECT_GE(lon, -180.0) << c.from << " to " << c.to;
            EXPECT_LE(lon, 180.0) << c.from << " to " << c.to;
            // 180 and -180 are the same meridian, so either sign is accepted there. Everywhere
            // else the sign has to match.
            EXPECT_NEAR(c.expected[i] == 180.0 ? std::abs(lon) : lon, c.expected[i], 1e-9)
                << c.from << " to " << c.to << " point " << i;
        }
    }
}

TEST(SequentialMerge, SortsEachTrackByTimeWithUntimedPointsFirst) {
    // Cadence serves as a label for the original point. Bridge points have no cadence, so they
    // show up as 0 in the order below.
    auto tagged = [](TrackPoint p, std::uint16_t tag) {
        p.cadence = tag;
        return p;
    };
    // A in two segments, out of order, with an untimed point and two equal times.
    const UnifiedTrack a =
        track_of({{tagged(timed_point(0, 0, "2024-05-01T10:00:02Z"), 1), tagged(point(0, 0), 2)},
                  {tagged(timed_point(0, 0, "2024-05-01T10:00:00Z"), 3),
                   tagged(timed_point(0, 0, "2024-05-01T10:00:02Z"), 4)}});
    // B's untimed point comes right after the bridge and is the bridge's target position.
    const UnifiedTrack b =
        track_of({{tagged(timed_point(0, 0, "2024-05-01T10:00:04Z"), 5), tagged(point(1, 3), 6),
                   tagged(timed_point(0, 0, "2024-05-01T10:00:05Z"), 7)}});
    const UnifiedTrack merged = merged_of(a, b);
    ASSERT_EQ(merged.segments.size(), 1u);
    std::vector<std::uint16_t> order;
    for (const TrackPoint& p : merged.segments[0].points) {
        order.push_back(p.cadence.value_or(0));
    }
    // In a the untimed point 2 leads, then 3 at :00, then 1 and 4, which share :02 and keep their
    // stored order. The gap from :02 to :04 gives two bridge points. Then b follows with its
    // untimed point 6 before 5 and 7.
    EXPECT_EQ(order, (std::vector<std::uint16_t>{2, 3, 1, 4, 0, 0, 6, 5, 7}));
    const TrackPoint& bridge = merged.segments[0].points[4];
    // Time and position have different targets: a third of the 2000 ms up to point 5 is cut to 666
    // ms, while latitude and longitude go a third of the way to point 6 at 1, 3.
    EXPECT_EQ(bridge.timestamp, utc("2024-05-01T10:00:02.666Z"));
    EXPECT_DOUBLE_EQ(bridge.lat, 1.0 / 3);
    EXPECT_DOUBLE_EQ(bridge.lon, 1.0);
}

TEST(SequentialMerge, OverlappingTracksAreJoinedWithoutBridgeAndElevationNeedsBothEnds) {
    TrackPoint a_end = timed_point(0, 0, "2024-05-01T10:00:30Z");
    a_end.elevation = 50.0;
    const UnifiedTrack a = track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z"), a_end}});
    // Starts at :10, while a runs until :30. The gap is negative, so no bridge is added, and the
    // points of the two tracks are not sorted into each other.
    const UnifiedTrack overlapping = track_of(
        {{timed_point(1, 1, "2024-05-01T10:00:10Z"), timed_point(1, 1, "2024-05-01T10:01:00Z")}});
    const std::vector<TrackPoint> joined = merged_points(a, overlapping);
    ASSERT_EQ(joined.size(), 4u);
    EXPECT_EQ(joined[2].timestamp, utc("2024-05-01T10:00:10Z"));  // time steps back here

    // A gap of two seconds gives bridge points at indices 2 and 3. The end of a has elevation 50
    // but this point has none, so the bridges get no elevation while their position is still
    // interpolated.
    const UnifiedTrack later = track_of({{timed_point(1, 1, "2024-05-01T10:00:32Z")}});
    const std::vector<TrackPoint> bridged = merged_points(a, later);
    ASSERT_EQ(bridged.size(), 5u);
    EXPECT_FALSE(bridged[2].elevation.has_value());
    EXPECT_FALSE(bridged[3].elevation.has_value());
    EXPECT_DOUBLE_EQ(bridged[2].lat, 1.0 / 3);
}

}  // namespace
}  // namespace cobblestrand::merging::sequential
