#include "parser/fit_writer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/geo.h"
#include "parser/fit/encoder.h"
#include "parser/fit/profile.h"
#include "parser/fit_writer_fields.h"

namespace cobblestrand::parser::fit_writer {
namespace {

namespace messages = fit::messages;

constexpr std::uint16_t kManufacturerDevelopment = 255;
constexpr std::uint8_t kFileTypeActivity = 4;
constexpr std::uint8_t kEventTimer = 0;
constexpr std::uint8_t kEventTypeStart = 0;
constexpr std::uint8_t kEventTypeStopAll = 4;
constexpr std::uint8_t kActivityTypeManual = 0;
constexpr std::int64_t kLastFitTime = 4294967294;  // 0xFFFFFFFF means no time

struct SportCodes {
    std::uint8_t sport = 0;  // generic
    std::uint8_t sub_sport = 0;
};

SportCodes sport_codes(const std::optional<std::string>& activity_type) {
    if (!activity_type.has_value()) {
        return {};
    }
    std::string label = *activity_type;
    for (char& c : label) {
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    if (label == "run" || label == "running") {
        return {1, 0};
    }
    if (label == "ride" || label == "cycling") {
        return {2, 0};
    }
    if (label == "walk" || label == "walking") {
        return {11, 0};
    }
    if (label == "hike" || label == "hiking") {
        return {17, 0};
    }
    if (label == "swim" || label == "swimming") {
        return {5, 0};
    }
    if (label == "ski" || label == "skiing") {
        return {13, 0};
    }
    if (label == "e-bike ride") {
        return {2, 28};
    }
    if (label == "virtual ride") {
        return {2, 58};
    }
    return {};
}

// FIT times of all points in order, checked to be present, in range and never decreasing.
Result<std::vector<std::uint32_t>> fit_times(const model::UnifiedTrack& track) {
    std::vector<std::uint32_t> times;
    times.reserve(track.point_count());
    for (const model::TrackSegment& segment : track.segments) {
        for (const model::TrackPoint& point : segment.points) {
            if (!point.timestamp.has_value()) {
                return fail(
                    error("FIT activity export requires a timestamp on every point. Export as GPX "
                          "instead."));
            }
            const std::int64_t unix_seconds =
                std::chrono::floor<std::chrono::seconds>(point.timestamp->time_since_epoch())
                    .count();
            const std::int64_t fit_time = unix_seconds - fit::kFitEpochUnixSeconds;
            if (fit_time < 0 || fit_time > kLastFitTime) {
                return fail(error("A timestamp is outside the FIT date range"));
            }
            times.push_back(static_cast<std::uint32_t>(fit_time));
        }
    }
    for (std::size_t i = 1; i < times.size(); ++i) {
        if (times[i] < times[i - 1]) {
            return fail(error("FIT activity export requires timestamps in chronological order"));
        }
    }
    return times;
}

bool valid_position(const model::TrackPoint& point) {
    return model::is_placeable(point.lat, point.lon);
}

// Degrees to semicircles. 180° is the same meridian as -180°, which sint32 can hold; anything
// that would round past the largest valid value stays just below 180°.
std::int32_t semicircles(double degrees) {
    if (degrees == 180.0) {
        return INT32_MIN;
    }
    const double rounded = std::round(degrees * 2147483648.0 / 180.0);
    return static_cast<std::int32_t>(std::min(rounded, 2147483646.0));
}

using fit::FieldProfile;

// The fields that the writer fills, each looked up once in the profile by its name there.
struct FileIdFields {
    const FieldProfile &type, &manufacturer, &product, &time_created;
};
struct DeviceInfoFields {
    const FieldProfile &timestamp, &device_index, &manufacturer, &product, &product_name;
};
struct SportFields {
    const FieldProfile &sport, &sub_sport, &name;
};
struct EventFields {
    const FieldProfile &timestamp, &event, &event_type;
};
struct RecordFields {
    const FieldProfile &timestamp, &position_lat, &position_long, &distance, &enhanced_altitude,
        &enhanced_speed, &heart_rate, &cadence, &power, &temperature;
};
// What a lap and the session both hold.
struct TotalsFields {
    const FieldProfile &message_index, &timestamp, &start_time, &total_elapsed_time,
        &total_timer_time, &total_distance;
};
struct SessionFields {
    TotalsFields totals;
    const FieldProfile &sport, &sub_sport, &first_lap_index, &num_laps;
};
struct ActivityFields {
    const FieldProfile &timestamp, &total_timer_time, &num_sessions, &type;
};
struct WrittenFields {
    FileIdFields file_id;
    DeviceInfoFields device_info;
    SportFields sport;
    EventFields event;
    RecordFields record;
    TotalsFields lap;
    SessionFields session;
    ActivityFields activity;
};

const WrittenFields& written_fields() {
    static const WrittenFields fields = [] {
        auto fields_of = [](std::uint16_t message) {
            return [message](std::string_view name) -> const FieldProfile& {
                return profile_field(message, name);
            };
        };
        const auto file_id = fields_of(messages::kFileId);
        const auto device_info = fields_of(messages::kDeviceInfo);
        const auto sport = fields_of(messages::kSport);
        const auto event = fields_of(messages::kEvent);
        const auto record = fields_of(messages::kRecord);
        const auto lap = fields_of(messages::kLap);
        const auto session = fields_of(messages::kSession);
        const auto activity = fields_of(messages::kActivity);
        auto totals = [](const auto& in) {
            return TotalsFields{in("message_index"),    in("timestamp"),
                                in("start_time"),       in("total_elapsed_time"),
                                in("total_timer_time"), in("total_distance")};
        };
        return WrittenFields{
            .file_id = {file_id("type"), file_id("manufacturer"), file_id("product"),
                        file_id("time_created")},
            .device_info = {device_info("timestamp"), device_info("device_index"),
                            device_info("manufacturer"), device_info("product"),
                            device_info("product_name")},
            .sport = {sport("sport"), sport("sub_sport"), sport("name")},
            .event = {event("timestamp"), event("event"), event("event_type")},
            .record = {record("timestamp"), record("position_lat"), record("position_long"),
                       record("distance"), record("enhanced_altitude"), record("enhanced_speed"),
                       record("heart_rate"), record("cadence"), record("power"),
                       record("temperature")},
            .lap = totals(lap),
            .session = {totals(session), session("sport"), session("sub_sport"),
                        session("first_lap_index"), session("num_laps")},
            .activity = {activity("timestamp"), activity("total_timer_time"),
                         activity("num_sessions"), activity("type")},
        };
    }();
    return fields;
}

// The fields of one message in a fixed-capacity list (no message has more than ten), so that
// writing a record allocates nothing. The first field that fails its range check is kept as the message's error; the
// fields after it are checked no further.
class Fields {
  public:
    void add(fit::Field field) {
        if (!error_.has_value()) {
            fields_[count_++] = std::move(field);
        }
    }
    void add(Result<fit::Field> field) {
        if (!field.ok()) {
            refuse(std::move(field).error());
        } else {
            add(std::move(field).value());
        }
    }
    void refuse(error::AppError failure) {
        if (!error_.has_value()) {
            error_ = std::move(failure);
        }
    }

    const std::optional<error::AppError>& error() const { return error_; }
    std::span<const fit::Field> view() const { return {fields_.data(), count_}; }

  private:
    std::array<fit::Field, 10> fields_;
    std::size_t count_ = 0;
    std::optional<error::AppError> error_;
};

Result<void> write_record(fit::Encoder& encoder, const model::TrackPoint& point,
                          std::uint32_t fit_time, double distance) {
    if (!valid_position(point)) {
        return fail(error("A track point has invalid GPS coordinates"));
    }
    const RecordFields& record = written_fields().record;
    Fields fields;
    fields.add(integer(record.timestamp, fit_time));
    fields.add(integer(record.position_lat, static_cast<std::uint32_t>(semicircles(point.lat))));
    fields.add(integer(record.position_long, static_cast<std::uint32_t>(semicircles(point.lon))));
    fields.add(scaled(record.distance, "distance", distance));
    if (point.elevation.has_value()) {
        fields.add(scaled(record.enhanced_altitude, "elevation", *point.elevation));
    }
    if (point.speed.has_value()) {
        fields.add(scaled(record.enhanced_speed, "speed", *point.speed));
    }
    if (point.heart_rate.has_value()) {
        fields.add(sensor8(record.heart_rate, *point.heart_rate, "heart rate"));
    }
    if (point.cadence.has_value()) {
        fields.add(sensor8(record.cadence, *point.cadence, "cadence"));
    }
    if (point.power.has_value()) {
        if (*point.power == 65535) {
            fields.refuse(error("Power is outside the FIT range"));
        }
        fields.add(integer(record.power, *point.power));
    }
    if (point.temperature.has_value()) {
        const double rounded = std::round(*point.temperature);
        if (!std::isfinite(rounded) || rounded < -128.0 || rounded > 126.0) {
            fields.refuse(error("Temperature is outside the FIT range"));
        } else {
            const auto degrees = static_cast<std::int8_t>(rounded);
            fields.add(integer(record.temperature, static_cast<std::uint8_t>(degrees)));
        }
    }
    if (fields.error().has_value()) {
        return fail(*fields.error());
    }
    encoder.message(messages::kRecord, fields.view());
    return {};
}

// The size of the data records of a track, closely enough to build its file without regrowing:
// each record with its optional values, a definition where that set changes, and the few other
// messages.
std::size_t estimated_data_size(const model::UnifiedTrack& track) {
    constexpr std::size_t kOtherMessages = 1024;
    constexpr std::size_t kRecordBase = 1 + 4 + 4 + 4 + 4;  // header, time, position, distance
    std::size_t size = kOtherMessages;
    for (const model::TrackSegment& segment : track.segments) {
        unsigned last_layout = ~0u;
        for (const model::TrackPoint& point : segment.points) {
            const bool present[] = {point.elevation.has_value(),  point.speed.has_value(),
                                    point.heart_rate.has_value(), point.cadence.has_value(),
                                    point.power.has_value(),      point.temperature.has_value()};
            constexpr std::size_t kSizes[] = {4, 4, 1, 1, 2, 1};
            unsigned layout = 0;
            std::size_t record = kRecordBase;
            std::size_t fields = 4;
            for (std::size_t i = 0; i < std::size(present); ++i) {
                if (present[i]) {
                    layout |= 1u << i;
                    record += kSizes[i];
                    ++fields;
                }
            }
            if (layout != last_layout) {
                size += 6 + 3 * fields;
                last_layout = layout;
            }
            size += record;
        }
    }
    return size;
}

// The values that a lap and the session both hold.
struct Totals {
    std::uint16_t message_index;
    std::uint32_t start_time;
    std::uint32_t end_time;
    double elapsed_seconds;
    double timer_seconds;
    double distance;
};

void add_totals(Fields& fields, const TotalsFields& profile, const Totals& totals) {
    fields.add(integer(profile.message_index, totals.message_index));
    fields.add(integer(profile.timestamp, totals.end_time));
    fields.add(integer(profile.start_time, totals.start_time));
    fields.add(scaled(profile.total_elapsed_time, "elapsed time", totals.elapsed_seconds));
    fields.add(scaled(profile.total_timer_time, "timer time", totals.timer_seconds));
    fields.add(scaled(profile.total_distance, "distance", totals.distance));
}

void write_timer_event(fit::Encoder& encoder, std::uint32_t fit_time, std::uint8_t event_type) {
    const EventFields& event = written_fields().event;
    const fit::Field fields[] = {integer(event.timestamp, fit_time),
                                 integer(event.event, kEventTimer),
                                 integer(event.event_type, event_type)};
    encoder.message(messages::kEvent, fields);
}

}  // namespace

Result<std::string> write_fit(const model::UnifiedTrack& track) {
    if (track.point_count() == 0) {
        return fail(error("Cannot export an empty track as FIT"));
    }
    auto checked_times = fit_times(track);
    if (!checked_times.ok()) {
        return fail(std::move(checked_times).error());
    }
    const std::vector<std::uint32_t>& times = checked_times.value();
    const std::uint32_t first_time = times.front();
    const std::uint32_t last_time = times.back();
    const SportCodes codes = sport_codes(track.metadata.activity_type);

    fit::Encoder encoder;
    encoder.reserve(estimated_data_size(track));
    const WrittenFields& profile = written_fields();
    {
        const FileIdFields& id = profile.file_id;
        const fit::Field file_id[] = {integer(id.type, kFileTypeActivity),
                                      integer(id.manufacturer, kManufacturerDevelopment),
                                      integer(id.product, 0), integer(id.time_created, first_time)};
        encoder.message(messages::kFileId, file_id);
        const DeviceInfoFields& device = profile.device_info;
        const fit::Field device_info[] = {
            integer(device.timestamp, first_time), integer(device.device_index, 0),
            integer(device.manufacturer, kManufacturerDevelopment), integer(device.product, 0),
            string(device.product_name, "Cobblestrand").value()};
        encoder.message(messages::kDeviceInfo, device_info);
        Fields sport;
        sport.add(integer(profile.sport.sport, codes.sport));
        sport.add(integer(profile.sport.sub_sport, codes.sub_sport));
        if (track.metadata.name.has_value()) {
            sport.add(string(profile.sport.name, *track.metadata.name));
        }
        if (sport.error().has_value()) {
            return fail(*sport.error());
        }
        encoder.message(messages::kSport, sport.view());
    }

    double distance = 0.0;
    std::uint64_t timer_seconds = 0;
    std::size_t index = 0;
    for (const model::TrackSegment& segment : track.segments) {
        if (segment.points.empty()) {
            continue;
        }
        const std::uint32_t segment_start = times[index];
        write_timer_event(encoder, segment_start, kEventTypeStart);
        const model::TrackPoint* previous = nullptr;
        for (const model::TrackPoint& point : segment.points) {
            if (previous != nullptr) {
                distance +=
                    model::haversine_distance(previous->lat, previous->lon, point.lat, point.lon);
            }
            if (auto written = write_record(encoder, point, times[index], distance);
                !written.ok()) {
                return fail(std::move(written).error());
            }
            previous = &point;
            ++index;
        }
        const std::uint32_t segment_end = times[index - 1];
        write_timer_event(encoder, segment_end, kEventTypeStopAll);
        timer_seconds += segment_end - segment_start;
    }

    const double elapsed_seconds = static_cast<double>(last_time - first_time);
    const double timer = static_cast<double>(timer_seconds);
    const Totals totals{0, first_time, last_time, elapsed_seconds, timer, distance};
    Fields lap;
    add_totals(lap, profile.lap, totals);
    if (lap.error().has_value()) {
        return fail(*lap.error());
    }
    encoder.message(messages::kLap, lap.view());

    const SessionFields& session_fields = profile.session;
    Fields session;
    add_totals(session, session_fields.totals, totals);
    session.add(integer(session_fields.sport, codes.sport));
    session.add(integer(session_fields.sub_sport, codes.sub_sport));
    session.add(integer(session_fields.first_lap_index, 0));
    session.add(integer(session_fields.num_laps, 1));
    encoder.message(messages::kSession, session.view());

    const ActivityFields& activity_fields = profile.activity;
    Fields activity;
    activity.add(integer(activity_fields.timestamp, last_time));
    activity.add(scaled(activity_fields.total_timer_time, "timer time", timer));
    activity.add(integer(activity_fields.num_sessions, 1));
    activity.add(integer(activity_fields.type, kActivityTypeManual));
    if (activity.error().has_value()) {
        return fail(*activity.error());
    }
    encoder.message(messages::kActivity, activity.view());

    return std::move(encoder).finish();
}

}  // namespace cobblestrand::parser::fit_writer
