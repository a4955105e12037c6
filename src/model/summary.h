// The lightweight record the front end shows for each open track. Built only by
// UnifiedTrack::to_summary.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cobblestrand::support {
class JsonWriter;
}

namespace cobblestrand::model {

struct TrackSummary {
    std::string id;
    std::optional<std::string> name;
    std::optional<std::string> activity_type;
    std::optional<std::string> start_time;  // time text of the first timed point
    std::optional<double> duration_seconds;
    std::optional<double> distance_meters;
    std::uint64_t point_count = 0;
    std::uint64_t segment_count = 0;
    bool has_heart_rate = false;
    bool has_power = false;
    bool has_cadence = false;
    bool has_elevation = false;
    bool has_temperature = false;
    bool has_speed = false;
    std::optional<std::string> source_path;
    std::uint64_t skipped_fit_records = 0;

    void write_json(support::JsonWriter& json) const;
    void write_json_member(support::JsonWriter& json, std::string_view key) const;
    std::string to_reply_body() const;
    static std::string list_to_reply_body(const std::vector<TrackSummary>& summaries);

    bool operator==(const TrackSummary&) const = default;
};

}  // namespace cobblestrand::model
