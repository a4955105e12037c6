#include "parser/fit_writer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#include "model/geo.h"
#include "parser/fit/base_type.h"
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
    return std::isfinite(point.lat) && std::isfinite(point.lon) && std::fabs(point.lat) <= 90.0 &&
           std::fabs(point.lon) <= 180.0;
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

fit::Field uint8(std::uint8_t number, std::uint8_t value) {
    fit::Field field{number, fit::base_types::kUint8, {}};
    field.bytes.push_back(static_cast<char>(value));
    return field;
}

Result<void> write_record(fit::Encoder& encoder, const model::TrackPoint& point,
                          std::uint32_t fit_time, double distance) {
    if (!valid_position(point)) {
        return fail(error("A track point has invalid GPS coordinates"));
    }
    Fields fields;
    fields.add(uint32(fit::kTimestampField, fit_time));
    fields.add(sint32(0, semicircles(point.lat)));
    fields.add(sint32(1, semicircles(point.lon)));
    fields.add(scaled(5, "distance", distance, 100.0, 0.0));
    if (point.elevation.has_value()) {
        fields.add(scaled(78, "elevation", *point.elevation, 5.0, 500.0));
    }
    if (point.speed.has_value()) {
        fields.add(scaled(73, "speed", *point.speed, 1000.0, 0.0));
    }
    if (point.heart_rate.has_value()) {
        fields.add(sensor8(3, *point.heart_rate, "heart rate"));
    }
    if (point.cadence.has_value()) {
        fields.add(sensor8(4, *point.cadence, "cadence"));
    }
    if (point.power.has_value()) {
        if (*point.power == 65535) {
            fields.refuse(error("Power is outside the FIT range"));
        }
        fields.add(uint16(7, *point.power));
    }
    if (point.temperature.has_value()) {
        const double rounded = std::round(*point.temperature);
        if (!std::isfinite(rounded) || rounded < -128.0 || rounded > 126.0) {
            fields.refuse(error("Temperature is outside the FIT range"));
        } else {
            const auto degrees = static_cast<std::int8_t>(rounded);
            fit::Field field{13, fit::base_types::kSint8, {}};
            field.bytes.push_back(static_cast<char>(degrees));
            fields.add(std::move(field));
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

void write_timer_event(fit::Encoder& encoder, std::uint32_t fit_time, std::uint8_t event_type) {
    const fit::Field fields[] = {uint32(fit::kTimestampField, fit_time), byte(0, kEventTimer),
                                 byte(1, event_type)};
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
    {
        const fit::Field file_id[] = {byte(0, kFileTypeActivity),
                                      uint16(1, kManufacturerDevelopment), uint16(2, 0),
                                      uint32(4, first_time)};
        encoder.message(messages::kFileId, file_id);
        const fit::Field device_info[] = {uint32(fit::kTimestampField, first_time), uint8(0, 0),
                                          uint16(2, kManufacturerDevelopment), uint16(4, 0),
                                          string(27, "Cobblestrand").value()};
        encoder.message(messages::kDeviceInfo, device_info);
        Fields sport;
        sport.add(byte(0, codes.sport));
        sport.add(byte(1, codes.sub_sport));
        if (track.metadata.name.has_value()) {
            sport.add(string(3, *track.metadata.name));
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
    Fields lap;
    lap.add(uint16(fit::kMessageIndexField, 0));
    lap.add(uint32(fit::kTimestampField, last_time));
    lap.add(uint32(2, first_time));
    lap.add(scaled(7, "elapsed time", elapsed_seconds, 1000.0, 0.0));
    lap.add(scaled(8, "timer time", timer, 1000.0, 0.0));
    lap.add(scaled(9, "distance", distance, 100.0, 0.0));
    if (lap.error().has_value()) {
        return fail(*lap.error());
    }
    encoder.message(messages::kLap, lap.view());

    Fields session = lap;
    session.add(byte(5, codes.sport));
    session.add(byte(6, codes.sub_sport));
    session.add(uint16(25, 0));
    session.add(uint16(26, 1));
    encoder.message(messages::kSession, session.view());

    Fields activity;
    activity.add(uint32(fit::kTimestampField, last_time));
    activity.add(scaled(0, "timer time", timer, 1000.0, 0.0));
    activity.add(uint16(1, 1));
    activity.add(byte(2, kActivityTypeManual));
    if (activity.error().has_value()) {
        return fail(*activity.error());
    }
    encoder.message(messages::kActivity, activity.view());

    return std::move(encoder).finish();
}

}  // namespace cobblestrand::parser::fit_writer
