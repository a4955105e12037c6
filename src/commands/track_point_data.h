// The slim point record the map and the charts read. Unlike TrackPoint it carries speed before
// temperature and no extension texts.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/track.h"

namespace cobblestrand::support {
class JsonWriter;
}

namespace cobblestrand::commands {

struct TrackPointData {
    double lat = 0.0;
    double lon = 0.0;
    std::optional<double> elevation;
    std::optional<std::uint16_t> heart_rate;
    std::optional<std::uint16_t> cadence;
    std::optional<std::uint16_t> power;
    std::optional<double> speed;
    std::optional<double> temperature;
    std::optional<support::UtcTime> timestamp;  // sent as time text

    static TrackPointData from_point(const model::TrackPoint& point);

    void write_json(support::JsonWriter& json) const;
};

// Every point of every segment in global index order.
std::vector<TrackPointData> track_to_point_data(const model::UnifiedTrack& track);

}  // namespace cobblestrand::commands
