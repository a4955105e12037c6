/*
 * Puts two tracks end to end and fills the time gap with interpolated points. merge_sequential
 * finds both time spans, lets the earlier start decide which track goes first, sorts each track on
 * its own, and then appends the bridge and the second track to the first. merged_point_count
 * repeats the same choice of order and shares bridge_points_between, so its count matches the
 * merge; a change to one has to be made in the other.
 */
#include "merging/sequential.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "merging/timeline.h"

namespace cobblestrand::merging::sequential {

namespace {

using model::TrackPoint;
using model::UnifiedTrack;

// Into [-180, 180]; values already inside stay exactly as they are.
double normalized_longitude(double lon) {
    if (lon >= -180.0 && lon <= 180.0) {
        return lon;
    }
    // For example 190 becomes -170.
    return std::remainder(lon, 360.0);
}

// The longitude `fraction` of the way from `from` to `to` the short way round, so that two
// tracks on either side of the 180° meridian are not bridged by a loop around the globe.
double interpolated_longitude(double from, double to, double fraction) {
    double difference = to - from;
    // From 179 to -179 the difference is -358, which becomes 2. Three quarters of the way is then
    // 180.5, brought back to -179.5.
    if (difference > 180.0 || difference < -180.0) {
        difference = std::remainder(difference, 360.0);
    }
    return normalized_longitude(from + difference * fraction);
}

TrackPoint bridge_point(const TrackPoint& from, const TrackPoint& to, UtcTime time,
                        double fraction) {
    TrackPoint point;
    point.lat = from.lat + (to.lat - from.lat) * fraction;
    point.lon = interpolated_longitude(from.lon, to.lon, fraction);
    // An elevation needs both ends to interpolate between. Sensor channels are left empty on
    // bridge points, so no readings are made up.
    if (from.elevation.has_value() && to.elevation.has_value()) {
        point.elevation = *from.elevation + (*to.elevation - *from.elevation) * fraction;
    }
    point.timestamp = time;
    return point;
}

std::optional<std::string> combined_name(const std::optional<std::string>& first,
                                         const std::optional<std::string>& second) {
    if (first.has_value() && second.has_value()) {
        return *first + " + " + *second;
    }
    // One name alone is used without the separator; with neither, the result is empty.
    return first.has_value() ? first : second;
}

// One bridge point per whole second of the gap between the tracks, at most kMaxBridgePoints.
std::size_t bridge_points_between(UtcTime first_latest, UtcTime second_earliest) {
    // Overlapping tracks give a negative gap and so no bridge, as does a gap under one second. A
    // gap of 300 s is capped at 60 points.
    const std::int64_t gap_seconds = support::whole_seconds_between(first_latest, second_earliest);
    return gap_seconds >= 1
               ? static_cast<std::size_t>(std::min<std::int64_t>(gap_seconds, kMaxBridgePoints))
               : 0;
}

}  // namespace

std::optional<std::size_t> merged_point_count(const UnifiedTrack& a, const UnifiedTrack& b) {
    const auto bounds_a = time_bounds(a);
    const auto bounds_b = time_bounds(b);
    if (!bounds_a.has_value() || !bounds_b.has_value()) {
        return std::nullopt;
    }
    const bool b_first = bounds_b->earliest < bounds_a->earliest;
    const UtcTime first_latest = (b_first ? bounds_b : bounds_a)->latest;
    const UtcTime second_earliest = (b_first ? bounds_a : bounds_b)->earliest;
    // Untimed points are counted too, because the merge keeps them.
    return a.point_count() + b.point_count() + bridge_points_between(first_latest, second_earliest);
}

Result<UnifiedTrack, std::string> merge_sequential(const UnifiedTrack& a, const UnifiedTrack& b) {
    const auto bounds_a = time_bounds(a);
    if (!bounds_a.has_value()) {
        return fail("Track A has no timestamps -- cannot merge sequentially");
    }
    const auto bounds_b = time_bounds(b);
    if (!bounds_b.has_value()) {
        return fail("Track B has no timestamps -- cannot merge sequentially");
    }

    // Strictly earlier, so that A goes first on a tie.
    const bool b_first = bounds_b->earliest < bounds_a->earliest;
    const UnifiedTrack& first = b_first ? b : a;
    const UnifiedTrack& second = b_first ? a : b;
    const UtcTime first_latest = (b_first ? bounds_b : bounds_a)->latest;
    const UtcTime second_earliest = (b_first ? bounds_a : bounds_b)->earliest;

    std::vector<TrackPoint> points = flatten_points(first);
    std::vector<TrackPoint> second_points = flatten_points(second);
    // Sorting puts untimed points in front, so the last point is a timed one at `first_latest`,
    // where the bridge has to start.
    sort_by_time(points);
    sort_by_time(second_points);

    const std::size_t bridge_count = bridge_points_between(first_latest, second_earliest);

    points.reserve(points.size() + bridge_count + second_points.size());
    // Copies: `points` may move while it grows, and its last point is the bridge's start.
    const TrackPoint from = points.back();
    // A reference is enough here, as `second_points` is not touched until the bridge is complete;
    // its points are moved out only afterwards.
    const TrackPoint& to = second_points.front();
    for (std::size_t i = 1; i <= bridge_count; ++i) {
        // Dividing by one more than the count keeps bridge points off both ends. A 4 s gap gets
        // four points at 0.2, 0.4, 0.6 and 0.8, which is 0.8 s, 1.6 s, 2.4 s and 3.2 s after the
        // start.
        const double fraction = static_cast<double>(i) / static_cast<double>(bridge_count + 1);
        points.push_back(bridge_point(
            from, to, lerp_timestamp(first_latest, second_earliest, fraction), fraction));
    }
    // There is no sort across the joint: tracks that overlap in time still follow one another
    // whole.
    points.insert(points.end(), std::make_move_iterator(second_points.begin()),
                  std::make_move_iterator(second_points.end()));

    UnifiedTrack merged;
    merged.metadata = first.metadata.clone();
    // Has to follow the clone, which brings in the first track's name alone.
    merged.metadata.name = combined_name(first.metadata.name, second.metadata.name);
    merged.source_path = first.source_path;
    merged.segments.push_back(model::TrackSegment{std::move(points)});
    return merged;
}

}  // namespace cobblestrand::merging::sequential
