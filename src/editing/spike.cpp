#include "editing/spike.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "model/geo.h"
#include "support/json_writer.h"

namespace cobblestrand::editing::spike {

namespace {

using model::TrackPoint;

// A path longer than this many times the direct distance is a detour worth a closer look.
constexpr double kDetourFactor = 1.5;
// For untimed points: a detour ratio above this counts as a spike.
constexpr double kUntimedDetourRatio = 3.0;

double distance(const TrackPoint& a, const TrackPoint& b) {
    return model::haversine_distance(a.lat, a.lon, b.lat, b.lon);
}

// Seconds between two times, counted in whole milliseconds and made positive, so that a time
// running backwards counts by its size.
double gap_seconds(support::UtcTime from, support::UtcTime to) {
    const std::int64_t milliseconds = support::whole_milliseconds_between(from, to);
    return static_cast<double>(std::llabs(milliseconds)) / 1000.0;
}

double implied_speed(const TrackPoint& previous, const TrackPoint& middle, const TrackPoint& next,
                     double d1, double d2, double path, double direct, double threshold) {
    if (previous.timestamp && middle.timestamp && next.timestamp) {
        const double gap1 = gap_seconds(*previous.timestamp, *middle.timestamp);
        const double gap2 = gap_seconds(*middle.timestamp, *next.timestamp);
        if (gap1 > 0.0 && gap2 > 0.0) {
            return std::max(d1 / gap1, d2 / gap2);
        }
        return std::numeric_limits<double>::infinity();
    }
    // Previous and next at the same place: the path itself, in metres, stands for the ratio.
    const double ratio = direct > 0.0 ? path / direct : path;
    return ratio > kUntimedDetourRatio ? ratio * threshold : 0.0;
}

double severity_of(double speed, double threshold) {
    if (std::isinf(speed)) {
        return 1.0;
    }
    const double severity = speed / threshold - 1.0;
    // Written so that a result that is not a number also comes out as 1.0 (std::min would pass
    // a NaN first argument through).
    return severity < 1.0 ? severity : 1.0;
}

}  // namespace

std::vector<SpikeCandidate> detect_spikes(const model::UnifiedTrack& track, double max_speed_ms) {
    std::vector<SpikeCandidate> candidates;
    std::uint64_t segment_start = 0;
    for (std::size_t segment_index = 0; segment_index < track.segments.size(); ++segment_index) {
        const std::vector<TrackPoint>& points = track.segments[segment_index].points;
        for (std::size_t middle = 1; middle + 1 < points.size(); ++middle) {
            const TrackPoint& previous = points[middle - 1];
            const TrackPoint& here = points[middle];
            const TrackPoint& next = points[middle + 1];
            const double d1 = distance(previous, here);
            const double d2 = distance(here, next);
            const double path = d1 + d2;
            const double direct = distance(previous, next);
            if (!(path > kDetourFactor * direct)) {
                continue;
            }
            const double speed =
                implied_speed(previous, here, next, d1, d2, path, direct, max_speed_ms);
            if (!(speed > max_speed_ms)) {
                continue;
            }
            candidates.push_back(SpikeCandidate{
                .point_index = segment_start + middle,
                .segment_index = segment_index,
                .local_index = middle,
                .lat = here.lat,
                .lon = here.lon,
                .distance_from_prev = d1,
                .distance_from_next = d2,
                .implied_speed = speed,
                .severity = severity_of(speed, max_speed_ms),
            });
        }
        segment_start += points.size();
    }
    return candidates;
}

void SpikeCandidate::write_json(support::JsonWriter& json) const {
    json.begin_object();
    json.member("point_index", point_index);
    json.member("segment_index", segment_index);
    json.member("local_index", local_index);
    json.member("lat", lat);
    json.member("lon", lon);
    json.member("distance_from_prev", distance_from_prev);
    json.member("distance_from_next", distance_from_next);
    json.member("implied_speed", implied_speed);
    json.member("severity", severity);
    json.end_object();
}

std::string SpikeCandidate::list_to_reply_body(const std::vector<SpikeCandidate>& candidates) {
    return support::json_array_text_of(candidates);
}

}  // namespace cobblestrand::editing::spike
