/*
 * Checks the search for points that stick out from the line between their neighbours. Small tracks
 * near the equator are built from offsets in metres, so the expected distances follow from plane
 * geometry. Each window of three points is judged by its detour ratio, and then by speed if all
 * three have times or by the ratio alone if not. The remaining tests cover how indices are counted
 * over several segments and how the results are written as a reply.
 */
#include "editing/spike.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>

#include "model/geo.h"
#include "test_support/track_builder.h"

namespace cobblestrand::editing::spike {
namespace {

using model::TrackPoint;
using testing::point;
using testing::timed_point;
using testing::track_of;

// Expected as the speed when a distance is covered in no time.
constexpr double kInfinity = std::numeric_limits<double>::infinity();
// Metres per degree on the equator; near it, small offsets in metres make plane geometry.
constexpr double kMetresPerDegree = model::kEarthRadiusMeters * M_PI / 180.0;

// One scale serves both axes because a degree of longitude is as long as a degree of latitude only
// at the equator. Further north the east offsets would come out too short.
TrackPoint at(double north_m, double east_m) {
    return point(north_m / kMetresPerDegree, east_m / kMetresPerDegree);
}

TrackPoint at(double north_m, double east_m, const char* time) {
    TrackPoint p = at(north_m, east_m);
    p.timestamp = testing::utc(time);
    return p;
}

// Previous and next `2 * half_m` apart east-west, the middle `off_m` north of halfway: the
// detour ratio path / direct is sqrt(1 + (off / half)^2).
std::vector<TrackPoint> window(double half_m, double off_m) {
    // With 10 and 100 the path is about 201 m and the direct way 20 m, a ratio of about 10.05.
    return {at(0, 0), at(off_m, half_m), at(0, 2 * half_m)};
}

// The same, the points timed the given seconds after a start.
std::vector<TrackPoint> timed_window(double half_m, double off_m, double s0, double s1, double s2) {
    const support::UtcTime start = testing::utc("2024-05-01T10:00:00Z");
    std::vector<TrackPoint> points = window(half_m, off_m);
    const double seconds[] = {s0, s1, s2};
    for (std::size_t i = 0; i < 3; ++i) {
        // Rounded, because a product with 1e9 may fall just below a whole nanosecond and
        // truncation would then lose one.
        points[i].timestamp = start + std::chrono::nanoseconds(std::llround(seconds[i] * 1e9));
    }
    return points;
}

TEST(SpikeDetection, ThresholdsOfDetourSpeedAndSeverity) {
    const double d100 = std::hypot(100.0, 10.0);  // the middle point's distance to either side
    const struct {
        const char* name;
        std::vector<TrackPoint> points;
        // Timed windows compare it with a speed in metres per second. Untimed windows multiply it
        // by the detour ratio to get a speed: ratio 4 and threshold 10 give 40. If the neighbours
        // coincide there is no ratio, and the path of 10 m takes its place, so threshold 2 gives
        // 20.
        double threshold;
        // For timed windows this is the larger of the speeds to and from the middle point. Times
        // 0, 4 and 6 leave gaps of 4 and 2 seconds, so the second one counts. Gaps drop to whole
        // milliseconds: 0.9981 s becomes 0.998 s.
        std::optional<double> speed;  // none: no candidate
        // Speed divided by threshold, minus one, capped at 1. A speed of 100.5 over 80 gives about
        // 0.26, and over 50 it gives 1.01, cut to 1. There is no lower limit: a threshold of -10
        // gives about -11.
        double severity;
    } cases[] = {
        {"100 m off a 20 m line, 1 s apart", timed_window(10, 100, 0, 1, 2), 50, d100, 1.0},
        {"severity below the cap", timed_window(10, 100, 0, 1, 2), 80, d100, d100 / 80 - 1},
        {"speed not above the threshold", timed_window(10, 100, 0, 1, 2), d100 + 1e-6, std::nullopt,
         0},
        {"larger of the two speeds", timed_window(10, 100, 0, 4, 6), 10, d100 / 2, 1.0},
        {"times running backwards count by their size", timed_window(10, 100, 6, 2, 0), 10,
         d100 / 2, 1.0},
        {"gaps counted in whole milliseconds", timed_window(10, 100, 0, 1.0019, 2), 10,
         d100 / 0.998, 1.0},
        {"same time as the previous point", timed_window(10, 100, 0, 0, 1), 50, kInfinity, 1.0},
        {"under a millisecond apart is no gap", timed_window(10, 100, 0, 0.0009, 1), 50, kInfinity,
         1.0},
        {"an infinite speed over an infinite threshold is not NaN", timed_window(10, 100, 0, 0, 1),
         -kInfinity, kInfinity, 1.0},
        {"threshold 0", timed_window(10, 100, 0, 1, 2), 0, d100, 1.0},
        {"negative threshold used as given", timed_window(10, 100, 0, 1, 2), -10, d100,
         d100 / -10 - 1},
        {"detour ratio 1.49 is no candidate", timed_window(100, 110, 0, 0, 1), 1, std::nullopt, 0},
        {"detour ratio 1.52 is", timed_window(100, 114, 0, 0, 1), 1, kInfinity, 1.0},
        {"on the line",
         {at(0, 0, "2024-05-01T10:00:00Z"), at(0, 500, "2024-05-01T10:00:00Z"),
          at(0, 1000, "2024-05-01T10:00:01Z")},
         1,
         std::nullopt,
         0},
        {"untimed, ratio 4, threshold 10", window(10, 10 * std::sqrt(15.0)), 10, 40, 1.0},
        {"untimed, ratio 2.9", window(10, 10 * std::sqrt(2.9 * 2.9 - 1)), 0.001, std::nullopt, 0},
        {"untimed, ratio just above 3", window(10, 10 * std::sqrt(3.01 * 3.01 - 1)), 10, 30.1, 1.0},
        {"one point without a time counts as untimed",
         {at(0, 0, "2024-05-01T10:00:00Z"), at(10 * std::sqrt(15.0), 10),
          at(0, 20, "2024-05-01T10:00:02Z")},
         10,
         40,
         1.0},
        {"untimed neighbours at one place: the path in metres",
         {at(0, 0), at(5, 0), at(0, 0)},
         2,
         20,
         1.0},
    };
    for (const auto& c : cases) {
        const auto candidates = detect_spikes(track_of({c.points}), c.threshold);
        if (!c.speed.has_value()) {
            EXPECT_TRUE(candidates.empty()) << c.name;
            // The checks below read the first candidate, which does not exist in these cases.
            continue;
        }
        ASSERT_EQ(candidates.size(), 1u) << c.name;
        const SpikeCandidate& found = candidates[0];
        // The difference of two infinities is NaN, so a comparison with a tolerance would fail
        // even for the right result.
        if (std::isinf(*c.speed)) {
            EXPECT_EQ(found.implied_speed, *c.speed) << c.name;
        } else {
            // The tolerance grows with the speed, as distances on the sphere differ slightly from
            // the plane ones expected here.
            EXPECT_NEAR(found.implied_speed, *c.speed, 1e-6 * std::abs(*c.speed)) << c.name;
        }
        EXPECT_NEAR(found.severity, c.severity, 1e-9) << c.name;
    }
}

TEST(SpikeDetection, IndicesCountEverySegmentAndWindowsStayInsideOne) {
    // Each spike lies 100 m north and 10 m east of its previous point, 20 m from prev to next.
    const model::UnifiedTrack track = track_of({
        {at(0, 0), at(100, 0)},  // too short to look at
        {},                      // empty
        {at(0, 0), at(100, 10), at(0, 20), at(0, 40), at(100, 50), at(0, 60)},  // local 1 and 4
        {at(0, 0), at(500, 0)},  // a spike if windows ran on into the next segment
        {at(0, 0), at(0, 10), at(0, 20), at(0, 30), at(100, 40), at(0, 50)},  // local 4
    });
    const auto candidates = detect_spikes(track, 1.0);
    // The points beside a spike have it as a neighbour but are not reported. From 20 m over 40 m
    // to the spike at 50 m east the ratio is only about 1.15.
    ASSERT_EQ(candidates.size(), 3u);
    const struct {
        std::uint64_t global, segment, local;
        double east_m;
    } expected[] = {{3, 2, 1, 10}, {6, 2, 4, 50}, {14, 4, 4, 40}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(candidates[i].point_index, expected[i].global) << i;
        EXPECT_EQ(candidates[i].segment_index, expected[i].segment) << i;
        EXPECT_EQ(candidates[i].local_index, expected[i].local) << i;
        EXPECT_EQ(candidates[i].lat, at(100, expected[i].east_m).lat) << i;
        EXPECT_EQ(candidates[i].lon, at(100, expected[i].east_m).lon) << i;
        EXPECT_NEAR(candidates[i].distance_from_prev, std::hypot(100.0, 10.0), 1e-6) << i;
        EXPECT_NEAR(candidates[i].distance_from_next, std::hypot(100.0, 10.0), 1e-6) << i;
    }
    // A window needs three points, so segments of two, one or none yield nothing.
    EXPECT_TRUE(detect_spikes(track_of({{at(0, 0), at(100, 0)}, {at(5, 5)}, {}}), 1.0).empty());
}

TEST(SpikeDetection, ReplyWritesNineMembersInOrderAndAnInfiniteSpeedAsNull) {
    const SpikeCandidate candidate{
        .point_index = 7,
        .segment_index = 1,
        .local_index = 2,
        .lat = 46.5,
        .lon = -13.25,
        .distance_from_prev = 100.0,
        .distance_from_next = 0.5,
        .implied_speed = kInfinity,
        .severity = 1.0,
    };
    // The second candidate differs only in speed and severity, which shows a finite speed written
    // as a number in the same place.
    SpikeCandidate finite = candidate;
    finite.implied_speed = 12.5;
    finite.severity = 0.25;
    // JSON has no way to write infinity, hence the null. Whole numbers in floating-point members
    // keep a fraction digit, as in 100.0, while the indices have none.
    EXPECT_EQ(
        SpikeCandidate::list_to_reply_body({candidate, finite}),
        R"([{"point_index":7,"segment_index":1,"local_index":2,"lat":46.5,"lon":-13.25,)"
        R"("distance_from_prev":100.0,"distance_from_next":0.5,"implied_speed":null,"severity":1.0},)"
        R"({"point_index":7,"segment_index":1,"local_index":2,"lat":46.5,"lon":-13.25,)"
        R"("distance_from_prev":100.0,"distance_from_next":0.5,"implied_speed":12.5,"severity":0.25}])");
    EXPECT_EQ(SpikeCandidate::list_to_reply_body({}), "[]");
}

}  // namespace
}  // namespace cobblestrand::editing::spike
