/*
 * Copies a track's points into slim records and writes such a record as a JSON object. The records
 * hold their own values, so a finished list no longer depends on the track it came from. Each
 * object carries the same nine keys, with null for a missing value.
 */
#include "commands/track_point_data.h"

#include "support/json_writer.h"
#include "support/memory_hint.h"
#include "support/number_text.h"

namespace cobblestrand::commands {

TrackPointData TrackPointData::from_point(const model::TrackPoint& point) {
    // The initialisers are positional and must follow the member order of TrackPointData. Speed
    // and temperature are both optional doubles, so swapping them would still compile.
    return TrackPointData{point.lat,        point.lon,         point.elevation,
                          point.heart_rate, point.cadence,     point.power,
                          point.speed,      point.temperature, point.timestamp};
}

void TrackPointData::write_json(support::JsonWriter& json) const {
    // Written member by member with constant keys: the point list of a big track is hundreds
    // of megabytes, and the generic writer's key escaping shows in its time.
    std::string& out = json.raw_output();
    auto optional_number = [&out](const std::optional<double>& value) {
        if (value.has_value()) {
            support::append_json_float(out, *value);
        } else {
            out.append("null");
        }
    };
    auto optional_integer = [&out](const std::optional<std::uint16_t>& value) {
        if (value.has_value()) {
            support::append_integer(out, static_cast<std::uint64_t>(*value));
        } else {
            out.append("null");
        }
    };
    // From here on the braces, commas and quotes are balanced by hand, so a new member needs its
    // own leading comma and a null for the empty case.
    json.raw("{\"lat\":");
    support::append_json_float(out, lat);
    out.append(",\"lon\":");
    support::append_json_float(out, lon);
    out.append(",\"elevation\":");
    optional_number(elevation);
    out.append(",\"heart_rate\":");
    optional_integer(heart_rate);
    out.append(",\"cadence\":");
    optional_integer(cadence);
    out.append(",\"power\":");
    optional_integer(power);
    out.append(",\"speed\":");
    optional_number(speed);
    out.append(",\"temperature\":");
    optional_number(temperature);
    out.append(",\"timestamp\":");
    if (timestamp.has_value()) {
        out.push_back('"');
        support::append_time_text(out, *timestamp);
        out.push_back('"');
    } else {
        out.append("null");
    }
    out.push_back('}');
}

std::vector<TrackPointData> track_to_point_data(const model::UnifiedTrack& track) {
    std::vector<TrackPointData> points;
    // Reserving first gives the hint below a real buffer to describe; growing past this capacity
    // would move the points out of it. The capacity counts records, hence the multiplication by
    // their size.
    points.reserve(track.point_count());
    support::prefer_huge_pages(points.data(), points.capacity() * sizeof(TrackPointData));
    for (const model::TrackSegment& segment : track.segments) {
        for (const model::TrackPoint& point : segment.points) {
            points.push_back(TrackPointData::from_point(point));
        }
    }
    return points;
}

}  // namespace cobblestrand::commands
