/*
 * Works on point lists and times for the merges, keeping no state between calls. A merge first
 * asks time_bounds whether a track has times at all, then flattens its segments into one list and
 * sorts it. That order is what find_nearest_by_time relies on for its binary search.
 * lerp_timestamp computes in whole milliseconds and saturates where the result would leave the
 * range of UtcTime.
 */
#include "merging/timeline.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace cobblestrand::merging {

namespace {

// The double cut toward zero, saturated at the limits of a signed 64-bit integer (a plain cast
// of a value outside them is undefined). Not a number gives 0.
std::int64_t truncate_saturating(double value) {
    // This power of two is exact as a double, while the largest 64-bit integer is not. The upper
    // test includes it because it is already one too large; the lower test is strict because its
    // negative still fits.
    constexpr double kTwoToThe63 = 9223372036854775808.0;
    if (std::isnan(value)) {
        return 0;
    }
    if (value >= kTwoToThe63) {
        return std::numeric_limits<std::int64_t>::max();
    }
    if (value < -kTwoToThe63) {
        return std::numeric_limits<std::int64_t>::min();
    }
    return static_cast<std::int64_t>(value);
}

// Two untimed points compare as equal, which the sort needs for a consistent order and which lets
// stability keep their sequence.
bool earlier_in_time_order(const model::TrackPoint& a, const model::TrackPoint& b) {
    if (!b.timestamp.has_value()) {
        return false;
    }
    return !a.timestamp.has_value() || *a.timestamp < *b.timestamp;
}

}  // namespace

std::optional<TimeBounds> time_bounds(const model::UnifiedTrack& track) {
    std::optional<TimeBounds> bounds;
    for (const model::TrackSegment& segment : track.segments) {
        for (const model::TrackPoint& point : segment.points) {
            if (!point.timestamp.has_value()) {
                continue;
            }
            const UtcTime time = *point.timestamp;
            if (!bounds.has_value()) {
                // The first timed point sets both ends, so no placeholder time can leak into the
                // result.
                bounds = TimeBounds{time, time};
            } else {
                bounds->earliest = std::min(bounds->earliest, time);
                bounds->latest = std::max(bounds->latest, time);
            }
        }
    }
    return bounds;
}

std::vector<model::TrackPoint> flatten_points(const model::UnifiedTrack& track) {
    std::vector<model::TrackPoint> points;
    points.reserve(track.point_count());
    for (const model::TrackSegment& segment : track.segments) {
        points.insert(points.end(), segment.points.begin(), segment.points.end());
    }
    return points;
}

void sort_by_time(std::vector<model::TrackPoint>& points) {
    // Recorded tracks are nearly always in order already; that check costs one pass, the sort
    // a buffer the size of the list.
    if (!std::is_sorted(points.begin(), points.end(), earlier_in_time_order)) {
        std::stable_sort(points.begin(), points.end(), earlier_in_time_order);
    }
}

UtcTime lerp_timestamp(UtcTime start, UtcTime end, double fraction) {
    const std::int64_t span_ms = support::whole_milliseconds_between(start, end);
    // Half of a 1001 ms span is 500.5, cut to 500.
    const std::int64_t offset_ms = truncate_saturating(static_cast<double>(span_ms) * fraction);
    // The multiplication is done in WideNanoseconds because a saturated millisecond count times a
    // million does not fit in 64 bits.
    const auto moved = support::add_checked(start, support::WideNanoseconds(offset_ms) * 1'000'000);
    if (moved.has_value()) {
        return *moved;
    }
    // The sum left the range, and the sign of the offset tells at which end.
    return offset_ms < 0 ? UtcTime::min() : UtcTime::max();
}

std::optional<std::size_t> find_nearest_by_time(std::span<const model::TrackPoint> points,
                                                UtcTime target, double tolerance_seconds) {
    // Finds the first point at or after `target`, or the end of the list. Only it and the point
    // just before it can be nearest.
    const auto first_not_earlier = std::partition_point(
        points.begin(), points.end(), [target](const model::TrackPoint& point) {
            return point.timestamp.has_value() && *point.timestamp < target;
        });
    const auto p = static_cast<std::size_t>(first_not_earlier - points.begin());

    // Dereferences the time, so the index must be that of a timed point.
    auto distance_seconds = [&](std::size_t index) {
        const std::int64_t ms =
            support::whole_milliseconds_between(target, *points[index].timestamp);
        return static_cast<double>(std::llabs(ms)) / 1000.0;
    };

    std::optional<std::size_t> best;
    double best_distance = 0.0;
    // With times 10, 14 and 20 s and a target of 16 s, `p` is 2. The point at 14 is 2 s away and
    // the one at 20 is 4 s away, so index 1 is returned.
    if (p >= 1 && points[p - 1].timestamp.has_value()) {
        best = p - 1;
        best_distance = distance_seconds(p - 1);
    }
    if (p < points.size() && points[p].timestamp.has_value()) {
        const double distance = distance_seconds(p);
        // Strictly less, so a tie stays with the earlier point.
        if (!best.has_value() || distance < best_distance) {
            best = p;
            best_distance = distance;
        }
    }
    // An empty list leaves `best` unset and ends in no match.
    if (best.has_value() && best_distance <= tolerance_seconds) {
        return best;
    }
    return std::nullopt;
}

}  // namespace cobblestrand::merging
