#include "model/geo.h"
#include "model/summary.h"
#include "model/track.h"
#include "support/number_text.h"

namespace cobblestrand::model {

namespace {

// Calls `visit` for every point in global index order until it returns true.
template <typename Visit>
const TrackPoint* find_first(const UnifiedTrack& track, Visit visit) {
    for (const TrackSegment& segment : track.segments) {
        for (const TrackPoint& point : segment.points) {
            if (visit(point)) {
                return &point;
            }
        }
    }
    return nullptr;
}

const TrackPoint* find_last_timed(const UnifiedTrack& track) {
    for (auto segment = track.segments.rbegin(); segment != track.segments.rend(); ++segment) {
        for (auto point = segment->points.rbegin(); point != segment->points.rend(); ++point) {
            if (point->timestamp.has_value()) {
                return &*point;
            }
        }
    }
    return nullptr;
}

// Within each segment, along the points that have a place on the earth: as on the map and the
// charts, a point without one is passed over, and the step runs from the last point before it that
// has a place to the next. A point thrown to no place would otherwise add half the globe.
double path_length(const UnifiedTrack& track) {
    double total = 0.0;
    for (const TrackSegment& segment : track.segments) {
        const TrackPoint* previous = nullptr;
        for (const TrackPoint& point : segment.points) {
            if (!is_placeable(point.lat, point.lon)) {
                continue;
            }
            if (previous != nullptr) {
                total += haversine_distance(previous->lat, previous->lon, point.lat, point.lon);
            }
            previous = &point;
        }
    }
    return total;
}

}  // namespace

std::size_t UnifiedTrack::point_count() const {
    std::size_t count = 0;
    for (const TrackSegment& segment : segments) {
        count += segment.points.size();
    }
    return count;
}

TrackSummary UnifiedTrack::to_summary(std::string_view id) const {
    TrackSummary summary;
    summary.id = std::string(id);
    summary.name = metadata.name;
    summary.activity_type = metadata.activity_type;

    const TrackPoint* first_timed =
        find_first(*this, [](const TrackPoint& p) { return p.timestamp.has_value(); });
    if (first_timed != nullptr) {
        summary.start_time = support::time_text(*first_timed->timestamp);
        const TrackPoint* last_timed = find_last_timed(*this);
        const std::int64_t milliseconds =
            support::whole_milliseconds_between(*first_timed->timestamp, *last_timed->timestamp);
        const double seconds = static_cast<double>(milliseconds) / 1000.0;
        if (seconds > 0.0) {
            summary.duration_seconds = seconds;
        }
    }

    const double distance = path_length(*this);
    if (distance > 0.0) {
        summary.distance_meters = distance;
    }

    summary.point_count = point_count();
    summary.segment_count = segments.size();
    summary.has_heart_rate =
        find_first(*this, [](const TrackPoint& p) { return p.heart_rate.has_value(); }) != nullptr;
    summary.has_power =
        find_first(*this, [](const TrackPoint& p) { return p.power.has_value(); }) != nullptr;
    summary.has_cadence =
        find_first(*this, [](const TrackPoint& p) { return p.cadence.has_value(); }) != nullptr;
    summary.has_elevation =
        find_first(*this, [](const TrackPoint& p) { return p.elevation.has_value(); }) != nullptr;
    summary.has_temperature =
        find_first(*this, [](const TrackPoint& p) { return p.temperature.has_value(); }) != nullptr;
    summary.has_speed =
        find_first(*this, [](const TrackPoint& p) { return p.speed.has_value(); }) != nullptr;
    summary.source_path = source_path;

    if (const auto skipped = metadata.extensions.find(kFitSkippedRecordsKey);
        skipped != metadata.extensions.end()) {
        summary.skipped_fit_records =
            support::parse_unsigned_decimal(skipped->second, /*allow_plus=*/true).value_or(0);
    }
    return summary;
}

}  // namespace cobblestrand::model
