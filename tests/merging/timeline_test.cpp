/*
 * Checks the time helpers for tracks: the span of a track's timed points, stable sorting by time,
 * interpolation between two instants and the search for the point nearest to a time. Interpolation
 * and search both count in whole milliseconds, which decides many of the edge cases here. The
 * search is given points in time order throughout. Its last test compares it with a plain linear
 * scan over random lists.
 */
#include "merging/timeline.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <random>

#include "test_support/track_builder.h"

namespace cobblestrand::merging {
namespace {

using model::TrackPoint;
using testing::point;
using testing::timed_point;
using testing::track_of;
using testing::utc;
using namespace std::chrono_literals;

// Takes a time value instead of text, so a point can also carry the extreme instants at the ends
// of the clock's range.
TrackPoint at_time(support::UtcTime time) {
    TrackPoint p;
    p.timestamp = time;
    return p;
}

// The earliest time is in the third segment and the last point, at 10:30, is not the latest, so
// looking only at the first and last points would fail. The metadata start of 08:00 would win as
// the earliest if it were counted.
TEST(TimeBounds, CompareEveryTimedPointAndIgnoreTheMetadata) {
    model::UnifiedTrack track = track_of(
        {{timed_point(0, 0, "2024-05-01T10:00:00Z"), point(0, 1)},
         {},
         {timed_point(0, 2, "2024-05-01T09:00:00Z"), timed_point(0, 3, "2024-05-01T11:00:00Z"),
          timed_point(0, 4, "2024-05-01T10:30:00Z")}});
    track.metadata.start_time = utc("2024-05-01T08:00:00Z");
    const auto bounds = time_bounds(track);
    ASSERT_TRUE(bounds.has_value());
    EXPECT_EQ(bounds->earliest, utc("2024-05-01T09:00:00Z"));
    EXPECT_EQ(bounds->latest, utc("2024-05-01T11:00:00Z"));

    model::UnifiedTrack untimed = track_of({{point(0, 0)}, {point(1, 1)}});
    // A start time in the metadata does not make up for points without times: the track still has
    // no bounds.
    untimed.metadata.start_time = utc("2024-05-01T08:00:00Z");
    EXPECT_FALSE(time_bounds(untimed).has_value());
    EXPECT_FALSE(time_bounds(model::UnifiedTrack{}).has_value());
}

// Power labels each point with its original place. The sort must be stable: untimed 2 and 5 come
// first, then 3 and 6 at :01, then 1 and 4 at :02.
TEST(SortByTime, PutsUntimedPointsFirstAndKeepsTheOrderOfEqualTimes) {
    auto tagged = [](TrackPoint p, std::uint16_t tag) {
        p.power = tag;
        return p;
    };
    std::vector<TrackPoint> points = {
        tagged(timed_point(0, 0, "2024-05-01T10:00:02Z"), 1),
        tagged(point(0, 0), 2),
        tagged(timed_point(0, 0, "2024-05-01T10:00:01Z"), 3),
        tagged(timed_point(0, 0, "2024-05-01T10:00:02Z"), 4),
        tagged(point(0, 0), 5),
        tagged(timed_point(0, 0, "2024-05-01T10:00:01Z"), 6),
    };
    sort_by_time(points);
    std::vector<std::uint16_t> order;
    for (const TrackPoint& p : points) {
        order.push_back(*p.power);
    }
    EXPECT_EQ(order, (std::vector<std::uint16_t>{2, 5, 3, 6, 1, 4}));
}

TEST(LerpTimestamp, CountsWholeMillisecondsAndSaturatesInsteadOfOverflowing) {
    // The extra 400 microseconds must survive: only the offset is cut to whole milliseconds, not
    // the resulting time.
    const support::UtcTime start = utc("2024-05-01T10:00:00.000400Z");
    const support::UtcTime earliest = support::UtcTime::min();
    const support::UtcTime latest = support::UtcTime::max();
    // The gap is cut first and the scaled offset again: 1500 us becomes 1 ms, and half of that
    // becomes 0. An hour at 1/61 is 59016.39 ms, cut to 59016. The whole range is 18446744073709
    // ms, whose half is cut to 9223372036854, although the same span in nanoseconds overflows a
    // signed 64-bit number.
    const struct {
        const char* name;
        support::UtcTime from;
        support::UtcTime to;
        double fraction;
        support::UtcTime expected;
    } cases[] = {
        {"1.5 ms at one half cuts to 0", start, start + 1500us, 0.5, start},
        {"keeps the sub-millisecond part of start", start, start + 1s, 0.5, start + 500ms},
        {"cut toward zero", start, start + 10ms, 1.0 / 3, start + 3ms},
        {"one hour at 1/61", start, start + 1h, 1.0 / 61, start + 59016ms},
        {"backwards, cut toward zero", start, start - 10ms, 1.0 / 3, start - 3ms},
        {"the whole range does not wrap around", earliest, latest, 0.5, earliest + 9223372036854ms},
        {"not a number moves nothing", start, start + 1s, std::nan(""), start},
        {"far beyond the range saturates at the latest time", start, start + 1s, 1e300, latest},
        {"and at the earliest", start, start + 1s, -1e300, earliest},
        {"an offset that fits but a time that does not", latest - 1s, latest, 2.0, latest},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lerp_timestamp(c.from, c.to, c.fraction), c.expected) << c.name;
    }
}

TEST(FindNearestByTime, TakesTheCloserNeighbourAndTheEarlierOnATie) {
    const std::vector<TrackPoint> points = {timed_point(0, 0, "2024-05-01T10:00:00Z"),
                                            timed_point(0, 1, "2024-05-01T10:00:02Z")};
    // The tolerance is in seconds and inclusive. In the row with 0.999 both points are 1000 ms
    // away, one too many, so nothing is found. A tolerance that is not a number matches nothing.
    const struct {
        const char* target;
        double tolerance;
        std::optional<std::size_t> expected;
    } cases[] = {
        {"2024-05-01T10:00:01Z", 5.0, 0},  // tie: the earlier point
        {"2024-05-01T10:00:01.001Z", 5.0, 1},
        {"2024-05-01T10:00:02Z", 0.0, 1},                 // exactly on a point
        {"2024-05-01T09:59:58Z", 5.0, 0},                 // before the first point
        {"2024-05-01T09:59:55Z", 5.0, 0},                 // 5.0 s is inside
        {"2024-05-01T09:59:54.9991Z", 5.0, 0},            // 5.0009 s counts as 5.000 s
        {"2024-05-01T09:59:54.999Z", 5.0, std::nullopt},  // 5.001 s is outside
        {"2024-05-01T10:00:07.0009Z", 5.0, 1},            // after the last point
        {"2024-05-01T10:00:07.001Z", 5.0, std::nullopt},
        {"2024-05-01T10:00:01Z", 0.999, std::nullopt},
        {"2024-05-01T10:00:01Z", std::nan(""), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_nearest_by_time(points, utc(c.target), c.tolerance), c.expected)
            << c.target << " within " << c.tolerance;
    }
    // An empty list is valid input and gives no index.
    EXPECT_EQ(find_nearest_by_time({}, utc("2024-05-01T10:00:00Z"), 5.0), std::nullopt);
    // 1000.6 ms and 1000.3 ms away are the same in whole milliseconds: the earlier point wins.
    const std::vector<TrackPoint> near_tie = {timed_point(0, 0, "2024-05-01T10:00:00Z"),
                                              timed_point(0, 1, "2024-05-01T10:00:02.0009Z")};
    EXPECT_EQ(find_nearest_by_time(near_tie, utc("2024-05-01T10:00:01.0006Z"), 5.0), 0u);
    // Times at the ends of the range: the difference does not fit in 64 bits of nanoseconds.
    const std::vector<TrackPoint> extreme = {at_time(support::UtcTime::max())};
    // The two ends of the range are about 1.8e10 seconds apart, so a tolerance of 1e12 reaches the
    // point and 1e9 does not.
    EXPECT_EQ(find_nearest_by_time(extreme, support::UtcTime::min(), 1e12), 0u);
    EXPECT_EQ(find_nearest_by_time(extreme, support::UtcTime::min(), 1e9), std::nullopt);
}

TEST(FindNearestByTime, AgreesWithALinearScanOnRandomTracks) {
    // The fixed seed gives the same sequence on every run, so a failing round and probe can be
    // repeated.
    std::mt19937_64 random(6);
    const support::UtcTime start = utc("2024-05-01T10:00:00Z");
    for (int round = 0; round < 50; ++round) {
        std::vector<TrackPoint> points;
        support::UtcTime time = start;
        const int count = static_cast<int>(random() % 40) + 1;
        for (int i = 0; i < count; ++i) {
            // Steps are never negative, so the list is built in time order and needs no sorting.
            time += std::chrono::microseconds(random() % 4'000'000);  // repeats included
            points.push_back(at_time(time));
        }
        for (int probe = 0; probe < 40; ++probe) {
            // The points advance by less than 4 s each, so targets reach from 10 s before the
            // start to almost 10 s past the longest possible list. Both sides thus include targets
            // beyond the tolerance.
            const support::UtcTime target =
                start +
                std::chrono::microseconds(random() %
                                          (static_cast<unsigned>(count) * 4'000'000 + 20'000'000)) -
                std::chrono::seconds(10);
            std::optional<std::size_t> expected;
            std::int64_t best = 0;
            for (std::size_t i = 0; i < points.size(); ++i) {
                const std::int64_t ms =
                    std::llabs(support::whole_milliseconds_between(target, *points[i].timestamp));
                // The strict comparison keeps the first index on a tie, which is the earlier
                // point.
                if (!expected.has_value() || ms < best) {
                    expected = i;
                    best = ms;
                }
            }
            // 5000 ms is the 5.0 s tolerance passed to the search below. A distance of exactly
            // 5000 stays a match, so the two limits have to change together.
            if (best > 5000) {
                expected.reset();
            }
            const auto found = find_nearest_by_time(points, target, 5.0);
            // Equal times may stand at several indices; the distance is what must agree.
            ASSERT_EQ(found.has_value(), expected.has_value()) << round << "/" << probe;
            if (found.has_value()) {
                EXPECT_EQ(std::llabs(support::whole_milliseconds_between(
                              target, *points[*found].timestamp)),
                          best);
            }
        }
    }
}

}  // namespace
}  // namespace cobblestrand::merging
