#include "commands/track_point_data.h"

#include "support/json_writer.h"

namespace cobblestrand::commands {

TrackPointData TrackPointData::from_point(const model::TrackPoint& point) {
    return TrackPointData{point.lat,   point.lon,   point.elevation,   point.heart_rate, point.cadence,
                          point.power, point.speed, point.temperature, point.timestamp};
}

void TrackPointData::write_json(support::JsonWriter& json) const {
    json.begin_object();
    json.member("lat", lat);
    json.member("lon", lon);
    json.member("elevation", elevation);
    json.member("heart_rate", heart_rate);
    json.member("cadence", cadence);
    json.member("power", power);
    json.member("speed", speed);
    json.member("temperature", temperature);
    json.member("timestamp", timestamp);
    json.end_object();
}

std::string TrackPointData::list_to_reply_body(const std::vector<TrackPointData>& points) {
    std::string out;
    out.reserve(points.size() * 170 + 2);
    support::JsonWriter json(out);
    json.begin_array();
    for (const TrackPointData& point : points) {
        point.write_json(json);
    }
    json.end_array();
    return out;
}

void TrackPointData::write_json_list_member(support::JsonWriter& json, std::string_view key,
                                            const std::vector<TrackPointData>& points) {
    json.key(key);
    json.begin_array();
    for (const TrackPointData& point : points) {
        point.write_json(json);
    }
    json.end_array();
}

std::vector<TrackPointData> track_to_point_data(const model::UnifiedTrack& track) {
    std::vector<TrackPointData> points;
    points.reserve(track.point_count());
    for (const model::TrackSegment& segment : track.segments) {
        for (const model::TrackPoint& point : segment.points) {
            points.push_back(TrackPointData::from_point(point));
        }
    }
    return points;
}

}  // namespace cobblestrand::commands
