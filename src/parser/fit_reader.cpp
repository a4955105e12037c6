/*
 * Turns the bytes of a FIT file, or of several chained ones, into a track of segments and points
 * with metadata. parse_fit first checks the chain, then decodes it whole into a message list, then
 * walks that list twice: once to count the points of each segment, and once to feed the messages
 * in order to a TrackAssembly, whose finish yields the track. Both walks rest on the same rules
 * for positions and segment ends, and must go on doing so for the counts to match the segments.
 * The first failure ends the parse with an error.
 */
#include "parser/fit_reader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "parser/fit/decoder.h"
#include "parser/fit/profile.h"
#include "support/memory_hint.h"
#include "support/number_text.h"

namespace cobblestrand::parser::fit_reader {
namespace {

using error::AppError;
using fit::DecodedMessage;

// A semicircle is 180 / 2^31 degrees, so a stored 1073741824 (2^30) becomes 90 degrees.
constexpr double kDegreesPerSemicircle = 180.0 / 2147483648.0;

constexpr std::string_view kNoGpsRecords =
    "This FIT file has no records with valid GPS coordinates. Cobblestrand requires a GPS "
    "activity or course; indoor and sensor-only FIT files are not supported.";

Failure<AppError> parse_error(std::string message) {
    return fail(AppError::parse(std::move(message)));
}

// The record fields whose numbers the reader takes, in the order it asks for them.
enum RecordValue : std::size_t {
    // Latitude and longitude must stay first, because position_of asks for only the first
    // kLongitude + 1 = 2 values. The order also fixes the index of each number in RecordFields.
    kLatitude,
    kLongitude,
    kEnhancedAltitude,
    kAltitude,
    kHeartRate,
    kCadence,
    kPower,
    kTemperature,
    kEnhancedSpeed,
    kSpeed,
    kRecordValueCount,
};

// The numbers of the record fields the reader looks at, as the profile names them. A record is
// looked up by number, which within one message kind is the same as by name.
struct RecordFields {
    std::array<std::uint8_t, kRecordValueCount> values;
    std::uint8_t timestamp;
    std::uint8_t compressed_speed_distance;
};

const RecordFields& record_fields() {
    static const RecordFields fields = [] {
        const fit::MessageProfile& record = fit::message_profile(fit::messages::kRecord);
        // Each name must be in the profile's record table, because the result of the lookup is
        // dereferenced directly.
        auto number = [&](std::string_view name) { return record.field_named(name)->number; };
        RecordFields numbers{};
        numbers.values[kLatitude] = number("position_lat");
        numbers.values[kLongitude] = number("position_long");
        numbers.values[kEnhancedAltitude] = number("enhanced_altitude");
        numbers.values[kAltitude] = number("altitude");
        numbers.values[kHeartRate] = number("heart_rate");
        numbers.values[kCadence] = number("cadence");
        numbers.values[kPower] = number("power");
        numbers.values[kTemperature] = number("temperature");
        numbers.values[kEnhancedSpeed] = number("enhanced_speed");
        numbers.values[kSpeed] = number("speed");
        numbers.timestamp = number("timestamp");
        numbers.compressed_speed_distance = number("compressed_speed_distance");
        return numbers;
    }();
    return fields;
}

std::optional<double> finite_number(const std::optional<fit::Value>& value) {
    if (!value.has_value()) {
        return std::nullopt;
    }
    const auto converted = value->to_number();
    return converted.has_value() && std::isfinite(*converted) ? converted : std::nullopt;
}

// The record values the reader takes, each a finite number or nothing.
using RecordValues = std::array<std::optional<double>, kRecordValueCount>;

// Fills only the first count entries and leaves the others as they were. Infinite and NaN results
// are emptied, so that later code sees a finite number or nothing.
void record_values(const DecodedMessage& record, std::size_t count, RecordValues& values) {
    record.numbers(std::span(record_fields().values).first(count), std::span(values).first(count));
    for (auto& value : std::span(values).first(count)) {
        if (value.has_value() && !std::isfinite(*value)) {
            value.reset();
        }
    }
}

// Checks that the bytes are a chain of whole files before anything is decoded: each one a FIT
// header, its declared data and its file CRC.
Result<void> check_file_chain(std::string_view bytes) {
    if (bytes.empty()) {
        return parse_error("Empty FIT file");
    }
    while (!bytes.empty()) {
        const auto header_size = static_cast<std::uint8_t>(bytes[0]);
        // The size is tested first: with fewer than 8 bytes left, substr(8, 4) would throw.
        if (bytes.size() < 12 || bytes.substr(8, 4) != ".FIT" ||
            (header_size != 12 && header_size != 14)) {
            return parse_error("Invalid FIT header");
        }
        // The size is little-endian: bytes 10 27 00 00 give 0x2710 = 10000. The cast to an
        // unsigned byte keeps a byte of 0x80 or more from being sign-extended into the higher
        // bits.
        std::uint64_t data_size = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            data_size |= std::uint64_t{static_cast<std::uint8_t>(bytes[4 + i])} << (8 * i);
        }
        // The 2 is for the bytes of the file CRC, so a 14-byte header with 10000 bytes of data
        // makes 10016. In 64 bits the sum cannot wrap, even for the largest 32-bit size.
        const std::uint64_t file_length = header_size + data_size + 2;
        if (bytes.size() < file_length) {
            return parse_error("Truncated FIT file: missing data or checksum");
        }
        // What remains must again start with a full header, so stray bytes after the last file
        // fail the check.
        bytes.remove_prefix(static_cast<std::size_t>(file_length));
    }
    return {};
}

// Keeps only the enhanced altitude and speed of a record when they hold a value, so that the
// decoder does not also expand the raw fields into second copies of them.
void prune_record(fit::RawMessage& record) {
    const RecordFields& fields = record_fields();
    const fit::DefinedField* enhanced_altitude = record.find(fields.values[kEnhancedAltitude]);
    // When the enhanced field is missing or invalid the raw one stays, since the altitude must
    // then come from it.
    if (enhanced_altitude != nullptr && !record.holds_invalid(*enhanced_altitude)) {
        record.remove(fields.values[kAltitude]);
    }
    const fit::DefinedField* enhanced_speed = record.find(fields.values[kEnhancedSpeed]);
    if (enhanced_speed != nullptr && !record.holds_invalid(*enhanced_speed)) {
        record.remove(fields.values[kSpeed]);
        // Compressed speed expands to speed, and that to enhanced speed. Its distance is dropped
        // along with it, but the reader takes no distance from records.
        record.remove(fields.compressed_speed_distance);
    }
}

Result<fit::MessageList> decode_all(std::string_view bytes) {
    fit::Decoder decoder;
    fit::MessageList messages;
    std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                        bytes.size());
    // Any kind but FileCrc serves as the start, so that only a CRC actually read passes the check
    // after the loop.
    fit::ObjectKind last = fit::ObjectKind::FileHeader;
    while (!input.empty()) {
        auto next = decoder.next(input);
        if (!next.ok()) {
            return parse_error("Invalid FIT file: " + next.error().text);
        }
        last = next.value().kind;
        if (last == fit::ObjectKind::FileCrc) {
            // Another file may follow the CRC, and it must start with a fresh decoder.
            decoder.reset();
        } else if (last == fit::ObjectKind::DataMessage) {
            fit::RawMessage& message = decoder.message();
            // Pruning has to come before decode, which expands the components.
            if (message.global_number() == fit::messages::kRecord && message.field_count() > 0) {
                prune_record(message);
            }
            decoder.decode(message, messages);
        }
        input = input.subspan(next.value().consumed);
    }
    // check_file_chain only adds up lengths, so the objects inside may still end on something
    // other than a file CRC.
    if (last != fit::ObjectKind::FileCrc) {
        return parse_error("Invalid FIT file: value error: FIT data overruns its declared length");
    }
    return messages;
}

std::optional<std::string_view> text(const DecodedMessage& message, std::string_view name) {
    const auto value = message.find(name);
    return value.has_value() ? value->as_text() : std::nullopt;
}

std::optional<std::string_view> non_empty_text(const DecodedMessage& message,
                                               std::string_view name) {
    const auto found = text(message, name);
    return found.has_value() && !found->empty() ? found : std::nullopt;
}

std::optional<support::UtcTime> date_time(const std::optional<fit::Value>& value) {
    return value.has_value() ? value->as_date_time() : std::nullopt;
}

// Accepts only whole numbers that fit 16 bits: 142.0 gives 142, while 142.5, -1 and 70000 give
// nothing. The range test must come before the cast, which is undefined for values out of range;
// written as a negation, it also turns NaN away.
std::optional<std::uint16_t> sensor_value(const std::optional<double>& value) {
    if (!value.has_value() || !(*value >= 0.0 && *value <= 65535.0)) {
        return std::nullopt;
    }
    const auto whole = static_cast<std::uint16_t>(*value);
    return whole == *value ? std::optional(whole) : std::nullopt;
}

struct Position {
    double lat;
    double lon;
};

// The position in degrees of a record whose first values have been taken, when it has one
// within range.
std::optional<Position> position_of(const RecordValues& values) {
    if (!values[kLatitude].has_value() || !values[kLongitude].has_value()) {
        return std::nullopt;
    }
    const Position position{*values[kLatitude] * kDegreesPerSemicircle,
                            *values[kLongitude] * kDegreesPerSemicircle};
    // A signed 32-bit latitude can reach 180 degrees either way, so values past a pole are
    // possible and count as no position. The limits themselves are accepted.
    if (std::fabs(position.lat) > 90.0 || std::fabs(position.lon) > 180.0) {
        return std::nullopt;
    }
    return position;
}

std::optional<Position> position_of(const DecodedMessage& record) {
    RecordValues values;
    record_values(record, kLongitude + 1, values);
    return position_of(values);
}

// Timer stop events and sessions end the recording of a segment; so does a record without a
// position, which is skipped.
bool ends_segment(const DecodedMessage& message) {
    switch (message.global_number()) {
        case fit::messages::kEvent: {
            // An event without a text here compares unequal and leaves the segment open, as do
            // events other than timer ones.
            if (text(message, "event") != "timer") {
                return false;
            }
            const auto type = text(message, "event_type");
            return type == "stop" || type == "stop_all" || type == "stop_disable" ||
                   type == "stop_disable_all";
        }
        case fit::messages::kSession:
            return true;
        case fit::messages::kRecord:
            return !position_of(message).has_value();
        default:
            return false;
    }
}

bool is_point(const DecodedMessage& message) {
    return message.global_number() == fit::messages::kRecord && position_of(message).has_value();
}

// The number of points of each segment, found before any point is built so that each segment's
// points are allocated once: on a large file, growing the lists would touch several times the
// memory the points need.
std::vector<std::size_t> segment_sizes(const fit::MessageList& messages) {
    // Two points, a stop and one more point give {2, 1}. Ends that follow one another add no entry
    // of 0, just as close_segment stores no empty segment, so entry i belongs to segment i.
    std::vector<std::size_t> sizes;
    std::size_t open = 0;
    for (std::size_t i = 0; i < messages.size(); ++i) {
        const DecodedMessage message = messages[i];
        if (is_point(message)) {
            ++open;
        } else if (open > 0 && ends_segment(message)) {
            sizes.push_back(open);
            open = 0;
        }
    }
    if (open > 0) {
        sizes.push_back(open);
    }
    return sizes;
}

// What the interpretation of the decoded messages has gathered so far. It carries on across
// chained files.
class TrackAssembly {
  public:
    explicit TrackAssembly(std::vector<std::size_t> segment_sizes)
        : segment_sizes_(std::move(segment_sizes)) {}

    Result<void> take(const DecodedMessage& message);
    // Callable only on an rvalue, since it moves the members out; the object is spent afterwards.
    Result<model::UnifiedTrack> finish() &&;

  private:
    void take_record(const DecodedMessage& record);
    void add_label(const DecodedMessage& message);
    void close_segment();
    std::optional<support::UtcTime> first_point_time() const;

    std::vector<std::size_t> segment_sizes_;
    std::vector<model::TrackPoint> open_segment_;
    std::vector<model::TrackSegment> segments_;
    std::optional<std::string> name_;
    std::optional<std::string> creator_;
    std::optional<support::UtcTime> file_start_time_;
    // These views point to string literals from activity_type, so they do not depend on the
    // message list.
    std::vector<std::string_view> labels_;
    // The count of skipped records; 64 bits, so that no file can make it wrap.
    std::uint64_t skipped_records_ = 0;
};

Result<void> TrackAssembly::take(const DecodedMessage& message) {
    switch (message.global_number()) {
        case fit::messages::kRecord:
            take_record(message);
            break;
        case fit::messages::kEvent:
            if (ends_segment(message)) {
                close_segment();
            }
            break;
        case fit::messages::kSession:
            add_label(message);
            close_segment();
            break;
        case fit::messages::kSport:
            // A sport message gives the name only while none is set, so the first one with a name
            // wins.
            if (!name_.has_value()) {
                if (const auto sport_name = non_empty_text(message, "name")) {
                    name_ = std::string(*sport_name);
                }
            }
            add_label(message);
            break;
        case fit::messages::kCourse: {
            const auto course_name = non_empty_text(message, "name");
            // A course overrides a name taken from a sport message, and a course without a name
            // clears it.
            name_ =
                course_name.has_value() ? std::optional<std::string>(*course_name) : std::nullopt;
            add_label(message);
            break;
        }
        case fit::messages::kFileId: {
            const auto type = non_empty_text(message, "type");
            // A file id that gives no type passes this test.
            if (type.has_value() && *type != "activity" && *type != "course") {
                return parse_error("FIT " + std::string(*type) +
                                   " files do not contain a GPS activity or course");
            }
            // The first time_created found in a chain is kept, while creator_ below is replaced at
            // each file id, even by nothing.
            if (!file_start_time_.has_value()) {
                file_start_time_ = date_time(message.find("time_created"));
            }
            const auto manufacturer = non_empty_text(message, "manufacturer");
            creator_ =
                manufacturer.has_value() ? std::optional<std::string>(*manufacturer) : std::nullopt;
            break;
        }
        default:
            break;
    }
    return {};
}

void TrackAssembly::take_record(const DecodedMessage& record) {
    RecordValues values;
    record_values(record, kRecordValueCount, values);
    const auto position = position_of(values);
    if (!position.has_value()) {
        // The gap also breaks the segment, so that the points on either side of it are not joined.
        ++skipped_records_;
        close_segment();
        return;
    }
    // The index of the segment about to open is the number of closed ones. Without an entry for it
    // the list simply grows as needed.
    if (open_segment_.empty() && segments_.size() < segment_sizes_.size()) {
        open_segment_.reserve(segment_sizes_[segments_.size()]);
        support::prefer_huge_pages(open_segment_.data(),
                                   open_segment_.capacity() * sizeof(model::TrackPoint));
    }
    model::TrackPoint& point = open_segment_.emplace_back();
    point.lat = position->lat;
    point.lon = position->lon;
    // The raw altitude serves only when there is no enhanced one; speed below follows the same
    // rule.
    point.elevation =
        values[kEnhancedAltitude].has_value() ? values[kEnhancedAltitude] : values[kAltitude];
    point.timestamp = date_time(record.find(record_fields().timestamp));
    point.heart_rate = sensor_value(values[kHeartRate]);
    point.cadence = sensor_value(values[kCadence]);
    point.power = sensor_value(values[kPower]);
    point.temperature = values[kTemperature];
    point.speed = values[kEnhancedSpeed].has_value() ? values[kEnhancedSpeed] : values[kSpeed];
}

void TrackAssembly::add_label(const DecodedMessage& message) {
    if (const auto label = activity_type(message)) {
        labels_.push_back(*label);
    }
}

void TrackAssembly::close_segment() {
    if (!open_segment_.empty()) {
        segments_.push_back(model::TrackSegment{std::move(open_segment_)});
        // The list starts over empty, which is how take_record knows that a new segment begins and
        // memory is to be reserved.
        open_segment_ = {};
    }
}

// Returns the first time in track order, which need not be the earliest if the recorded times go
// back.
std::optional<support::UtcTime> TrackAssembly::first_point_time() const {
    for (const model::TrackSegment& segment : segments_) {
        for (const model::TrackPoint& point : segment.points) {
            if (point.timestamp.has_value()) {
                return point.timestamp;
            }
        }
    }
    return std::nullopt;
}

Result<model::UnifiedTrack> TrackAssembly::finish() && {
    close_segment();
    if (segments_.empty()) {
        return parse_error(std::string(kNoGpsRecords));
    }
    model::UnifiedTrack track;
    model::TrackMetadata& metadata = track.metadata;
    metadata.name = std::move(name_);
    if (!labels_.empty()) {
        // Ride and Ride stay Ride, while Ride and Run give Other. With no label the activity type
        // is left unset.
        const bool all_same =
            std::all_of(labels_.begin(), labels_.end(),
                        [&](std::string_view label) { return label == labels_[0]; });
        metadata.activity_type = std::string(all_same ? labels_[0] : "Other");
    }
    metadata.start_time = first_point_time();
    // The creation time of the file stands in only when no point has a time.
    if (!metadata.start_time.has_value()) {
        metadata.start_time = file_start_time_;
    }
    metadata.creator = std::move(creator_);
    // The entry exists only when something was skipped, so a track without it had no skipped
    // records.
    if (skipped_records_ > 0) {
        std::string count;
        support::append_integer(count, skipped_records_);
        metadata.extensions.emplace(model::kFitSkippedRecordsKey, std::move(count));
    }
    track.segments = std::move(segments_);
    return track;
}

}  // namespace

// Gives nothing when the field is missing, does not convert to a number or is not finite.
std::optional<double> number(const DecodedMessage& message, std::string_view name) {
    return finite_number(message.find(name));
}

// Returns string literals, which callers may keep as views. Nothing means that the message has no
// sport text, whereas a sport without a label of its own gives Other.
std::optional<std::string_view> activity_type(const DecodedMessage& message) {
    const auto sport = non_empty_text(message, "sport");
    if (!sport.has_value()) {
        return std::nullopt;
    }
    if (*sport == "hiking") {
        return "Hike";
    }
    // Only cycling looks at the sub-sport; a missing or unlisted one ends up as Ride.
    if (*sport == "cycling") {
        const auto sub_sport = non_empty_text(message, "sub_sport");
        if (sub_sport == "indoor_cycling" || sub_sport == "virtual_activity") {
            return "Virtual Ride";
        }
        if (sub_sport == "e_bike_fitness" || sub_sport == "e_bike_mountain") {
            return "E-Bike Ride";
        }
        return "Ride";
    }
    if (*sport == "running") {
        return "Run";
    }
    if (*sport == "walking") {
        return "Walk";
    }
    if (*sport == "swimming") {
        return "Swim";
    }
    if (*sport == "alpine_skiing" || *sport == "cross_country_skiing") {
        return "Ski";
    }
    return "Other";
}

Result<model::UnifiedTrack> parse_fit(std::string_view bytes) {
    if (auto chain = check_file_chain(bytes); !chain.ok()) {
        return fail(std::move(chain).error());
    }
    auto decoded = decode_all(bytes);
    if (!decoded.ok()) {
        return fail(std::move(decoded).error());
    }
    const fit::MessageList& messages = decoded.value();
    TrackAssembly assembly(segment_sizes(messages));
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (auto taken = assembly.take(messages[i]); !taken.ok()) {
            return fail(std::move(taken).error());
        }
    }
    return std::move(assembly).finish();
}

}  // namespace cobblestrand::parser::fit_reader
