/*
 * Holds constant tables that tell, for the messages the program knows, which fields they may carry
 * and how the stored numbers turn into values. A lookup starts in message_profile, which picks a
 * table by global number, and goes on with field or field_named, which scan that table's fields.
 * The tables are joined by spans: a message profile points at its field array, and a field may
 * point at an array of components. The data has static storage and never changes, so the pointers
 * and references handed out stay valid and the lookups can be made in whatever order suits the
 * caller.
 */
#include "parser/fit/profile.h"

#include <array>

#include "parser/fit/base_type.h"

namespace cobblestrand::parser::fit {
namespace {

using enum ValueType;
using namespace base_types;

constexpr FieldProfile kTimestamp{kTimestampField, "timestamp", kUint32, DateTime};
constexpr FieldProfile kMessageIndex{kMessageIndexField, "message_index", kUint16};

constexpr std::array kFileIdFields = {
    FieldProfile{0, "type", kEnum, File},
    FieldProfile{1, "manufacturer", kUint16, Manufacturer},
    FieldProfile{2, "product", kUint16},
    FieldProfile{3, "serial_number", kUint32z},
    FieldProfile{4, "time_created", kUint32, DateTime},
    FieldProfile{5, "number", kUint16},
    FieldProfile{8, "product_name", kString},
};

constexpr std::array kSportFields = {
    FieldProfile{0, "sport", kEnum, Sport},
    FieldProfile{1, "sub_sport", kEnum, SubSport},
    FieldProfile{3, "name", kString},
};

// Durations and distances are stored as scaled integers: total_elapsed_time 3661500 reads as
// 3661500 / 1000 - 0 = 3661.5. Positions have no scale here, so they are delivered as stored and
// the reader must convert them to degrees itself.
constexpr std::array kSessionFields = {
    kMessageIndex,
    kTimestamp,
    FieldProfile{0, "event", kEnum, Event},
    FieldProfile{1, "event_type", kEnum, EventType},
    FieldProfile{2, "start_time", kUint32, DateTime},
    FieldProfile{3, "start_position_lat", kSint32},
    FieldProfile{4, "start_position_long", kSint32},
    FieldProfile{5, "sport", kEnum, Sport},
    FieldProfile{6, "sub_sport", kEnum, SubSport},
    FieldProfile{7, "total_elapsed_time", kUint32, Plain, 1000.0},
    FieldProfile{8, "total_timer_time", kUint32, Plain, 1000.0},
    FieldProfile{9, "total_distance", kUint32, Plain, 100.0},
    FieldProfile{25, "first_lap_index", kUint16},
    FieldProfile{26, "num_laps", kUint16},
};

constexpr std::array kLapFields = {
    kMessageIndex,
    kTimestamp,
    FieldProfile{0, "event", kEnum, Event},
    FieldProfile{1, "event_type", kEnum, EventType},
    FieldProfile{2, "start_time", kUint32, DateTime},
    FieldProfile{3, "start_position_lat", kSint32},
    FieldProfile{4, "start_position_long", kSint32},
    FieldProfile{5, "end_position_lat", kSint32},
    FieldProfile{6, "end_position_long", kSint32},
    FieldProfile{7, "total_elapsed_time", kUint32, Plain, 1000.0},
    FieldProfile{8, "total_timer_time", kUint32, Plain, 1000.0},
    FieldProfile{9, "total_distance", kUint32, Plain, 100.0},
};

// Bits 0 to 15 of altitude are also the value of field 78, enhanced_altitude. Scale and offset
// must match those of field 78 below, or one height would read differently by the field it came
// from: 2600 gives 2600 / 5 - 500 = 20 either way.
constexpr std::array kAltitudeComponents = {Component{78, 16, 5.0, 500.0, false}};
constexpr std::array kSpeedComponents = {Component{73, 16, 1000.0, 0.0, false}};
// The order matters, since bits are handed out from the lowest up: speed takes bits 0 to 11 and
// distance bits 12 to 23. From 0x02012C speed gets 0x12C = 300, or 300 / 100 = 3.0, and distance
// gets 0x020 = 32, or 32 / 16 = 2.0. Twelve bits roll over after 4096 / 16 = 256, which is why the
// distance accumulates.
constexpr std::array kCompressedSpeedDistanceComponents = {
    Component{6, 12, 100.0, 0.0, false},
    Component{5, 12, 16.0, 0.0, true},
};

// The component arrays must be defined before this table and outlive it, because the fields keep
// only spans to them.
constexpr std::array kRecordFields = {
    kTimestamp,
    FieldProfile{0, "position_lat", kSint32},
    FieldProfile{1, "position_long", kSint32},
    FieldProfile{2, "altitude", kUint16, Plain, 5.0, 500.0, kAltitudeComponents},
    FieldProfile{3, "heart_rate", kUint8},
    FieldProfile{4, "cadence", kUint8},
    FieldProfile{5, "distance", kUint32, Plain, 100.0},
    FieldProfile{6, "speed", kUint16, Plain, 1000.0, 0.0, kSpeedComponents},
    FieldProfile{7, "power", kUint16},
    FieldProfile{8, "compressed_speed_distance", kByte, Plain, 1.0, 0.0,
                 kCompressedSpeedDistanceComponents},
    FieldProfile{9, "grade", kSint16, Plain, 100.0},
    FieldProfile{13, "temperature", kSint8},
    FieldProfile{53, "fractional_cadence", kUint8, Plain, 128.0},
    FieldProfile{73, "enhanced_speed", kUint32, Plain, 1000.0},
    FieldProfile{78, "enhanced_altitude", kUint32, Plain, 5.0, 500.0},
};

constexpr std::array kEventFields = {
    kTimestamp,
    FieldProfile{0, "event", kEnum, Event},
    FieldProfile{1, "event_type", kEnum, EventType},
    FieldProfile{2, "data16", kUint16},
    FieldProfile{3, "data", kUint32},
    FieldProfile{4, "event_group", kUint8},
};

constexpr std::array kDeviceInfoFields = {
    kTimestamp,
    FieldProfile{0, "device_index", kUint8},
    FieldProfile{1, "device_type", kUint8},
    FieldProfile{2, "manufacturer", kUint16, Manufacturer},
    FieldProfile{3, "serial_number", kUint32z},
    FieldProfile{4, "product", kUint16},
    FieldProfile{5, "software_version", kUint16, Plain, 100.0},
    FieldProfile{6, "hardware_version", kUint8},
    FieldProfile{27, "product_name", kString},
};

constexpr std::array kCourseFields = {
    FieldProfile{4, "sport", kEnum, Sport},
    FieldProfile{5, "name", kString},
    FieldProfile{6, "capabilities", kUint32z},
    FieldProfile{7, "sub_sport", kEnum, SubSport},
};

// local_timestamp is left Plain, so it comes out as a number and not as a time like timestamp.
constexpr std::array kActivityFields = {
    kTimestamp,
    FieldProfile{0, "total_timer_time", kUint32, Plain, 1000.0},
    FieldProfile{1, "num_sessions", kUint16},
    FieldProfile{2, "type", kEnum},
    FieldProfile{3, "event", kEnum, Event},
    FieldProfile{4, "event_type", kEnum, EventType},
    FieldProfile{5, "local_timestamp", kUint32},
    FieldProfile{6, "event_group", kUint8},
};

constexpr std::array kFieldDescriptionFields = {
    FieldProfile{0, "developer_data_index", kUint8},
    FieldProfile{1, "field_definition_number", kUint8},
    FieldProfile{2, "fit_base_type_id", kUint8},
    FieldProfile{3, "field_name", kString},
    FieldProfile{6, "scale", kUint8},
    FieldProfile{7, "offset", kSint8},
    FieldProfile{8, "units", kString},
    FieldProfile{14, "native_mesg_num", kUint16},
    FieldProfile{15, "native_field_num", kUint8},
};

constexpr std::array kDeveloperDataIdFields = {
    FieldProfile{0, "developer_id", kByte},
    FieldProfile{1, "application_id", kByte},
    FieldProfile{2, "manufacturer_id", kUint16, Manufacturer},
    FieldProfile{3, "developer_data_index", kUint8},
    FieldProfile{4, "application_version", kUint32},
};

// Lets a message outside the tables still give its time; its other fields have no entry here.
constexpr std::array kUnknownFields = {kTimestamp};

constexpr MessageProfile kFileId{messages::kFileId, "file_id", kFileIdFields};
constexpr MessageProfile kSport{messages::kSport, "sport", kSportFields};
constexpr MessageProfile kSession{messages::kSession, "session", kSessionFields};
constexpr MessageProfile kLap{messages::kLap, "lap", kLapFields};
constexpr MessageProfile kRecord{messages::kRecord, "record", kRecordFields};
constexpr MessageProfile kEvent{messages::kEvent, "event", kEventFields};
constexpr MessageProfile kDeviceInfo{messages::kDeviceInfo, "device_info", kDeviceInfoFields};
constexpr MessageProfile kCourse{messages::kCourse, "course", kCourseFields};
constexpr MessageProfile kActivity{messages::kActivity, "activity", kActivityFields};
constexpr MessageProfile kFieldDescription{messages::kFieldDescription, "field_description",
                                           kFieldDescriptionFields};
constexpr MessageProfile kDeveloperDataId{messages::kDeveloperDataId, "developer_data_id",
                                          kDeveloperDataIdFields};
// One object answers for all unknown numbers, so its number does not tell which message was asked
// for; that must come from the message itself.
constexpr MessageProfile kUnknown{0xFFFF, "", kUnknownFields};

}  // namespace

// Walks the table in order and returns a pointer into it, so the result is not the caller's to
// free. Null means that this message has no entry for the number.
const FieldProfile* MessageProfile::field(std::uint8_t field_number) const {
    for (const FieldProfile& candidate : fields) {
        if (candidate.number == field_number) {
            return &candidate;
        }
    }
    return nullptr;
}

// The name must match exactly, case included. The reader finds its record fields here by name and
// dereferences the result, so renaming or removing one of those entries in kRecordFields requires
// a matching change there.
const FieldProfile* MessageProfile::field_named(std::string_view field_name) const {
    for (const FieldProfile& candidate : fields) {
        if (candidate.name == field_name) {
            return &candidate;
        }
    }
    return nullptr;
}

// Always returns a usable profile, since a number without a case gets kUnknown. A new message
// needs its field array, its MessageProfile and a case here; without the case it would still be
// treated as unknown.
const MessageProfile& message_profile(std::uint16_t global_number) {
    switch (global_number) {
        case messages::kFileId:
            return kFileId;
        case messages::kSport:
            return kSport;
        case messages::kSession:
            return kSession;
        case messages::kLap:
            return kLap;
        case messages::kRecord:
            return kRecord;
        case messages::kEvent:
            return kEvent;
        case messages::kDeviceInfo:
            return kDeviceInfo;
        case messages::kCourse:
            return kCourse;
        case messages::kActivity:
            return kActivity;
        case messages::kFieldDescription:
            return kFieldDescription;
        case messages::kDeveloperDataId:
            return kDeveloperDataId;
        default:
            return kUnknown;
    }
}

}  // namespace cobblestrand::parser::fit
