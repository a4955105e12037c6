/*
 * Writes summaries as JSON. write_json sets the keys and their order for one record,
 * write_json_member puts that record under a key, and the reply functions return text for one
 * summary or a list.
 */
#include "model/summary.h"

#include "support/json_writer.h"

namespace cobblestrand::model {

// A new field has to be added here by hand to appear in the record. Optional fields are passed on
// unchecked, leaving the form of an absent value to the writer.
void TrackSummary::write_json(support::JsonWriter& json) const {
    json.begin_object();
    json.member("id", id);
    json.member("name", name);
    json.member("activity_type", activity_type);
    json.member("start_time", start_time);
    json.member("duration_seconds", duration_seconds);
    json.member("distance_meters", distance_meters);
    json.member("point_count", point_count);
    json.member("segment_count", segment_count);
    json.member("has_heart_rate", has_heart_rate);
    json.member("has_power", has_power);
    json.member("has_cadence", has_cadence);
    json.member("has_elevation", has_elevation);
    json.member("has_temperature", has_temperature);
    json.member("has_speed", has_speed);
    json.member("source_path", source_path);
    json.member("skipped_fit_records", skipped_fit_records);
    json.end_object();
}

// Expects an object to be open already.
void TrackSummary::write_json_member(support::JsonWriter& json, std::string_view key) const {
    json.key(key);
    write_json(json);
}

std::string TrackSummary::to_reply_body() const { return support::json_text_of(*this); }

std::string TrackSummary::list_to_reply_body(const std::vector<TrackSummary>& summaries) {
    return support::json_array_text_of(summaries);
}

}  // namespace cobblestrand::model
