#include "parser/fit/profile.h"

#include <array>

namespace cobblestrand::parser::fit {
namespace {

using enum ValueType;

constexpr FieldProfile kTimestamp{kTimestampField, "timestamp", DateTime};
constexpr FieldProfile kMessageIndex{kMessageIndexField, "message_index"};

constexpr std::array kFileIdFields = {
    FieldProfile{0, "type", File},
    FieldProfile{1, "manufacturer", Manufacturer},
    FieldProfile{2, "product"},
    FieldProfile{3, "serial_number"},
    FieldProfile{4, "time_created", DateTime},
    FieldProfile{5, "number"},
    FieldProfile{8, "product_name"},
};

constexpr std::array kSportFields = {
    FieldProfile{0, "sport", Sport},
    FieldProfile{1, "sub_sport", SubSport},
    FieldProfile{3, "name"},
};

constexpr std::array kSessionFields = {
    kMessageIndex,
    kTimestamp,
    FieldProfile{0, "event", Event},
    FieldProfile{1, "event_type", EventType},
    FieldProfile{2, "start_time", DateTime},
    FieldProfile{3, "start_position_lat"},
    FieldProfile{4, "start_position_long"},
    FieldProfile{5, "sport", Sport},
    FieldProfile{6, "sub_sport", SubSport},
    FieldProfile{7, "total_elapsed_time", Plain, 1000.0},
    FieldProfile{8, "total_timer_time", Plain, 1000.0},
    FieldProfile{9, "total_distance", Plain, 100.0},
    FieldProfile{25, "first_lap_index"},
    FieldProfile{26, "num_laps"},
};

constexpr std::array kLapFields = {
    kMessageIndex,
    kTimestamp,
    FieldProfile{0, "event", Event},
    FieldProfile{1, "event_type", EventType},
    FieldProfile{2, "start_time", DateTime},
    FieldProfile{3, "start_position_lat"},
    FieldProfile{4, "start_position_long"},
    FieldProfile{5, "end_position_lat"},
    FieldProfile{6, "end_position_long"},
    FieldProfile{7, "total_elapsed_time", Plain, 1000.0},
    FieldProfile{8, "total_timer_time", Plain, 1000.0},
    FieldProfile{9, "total_distance", Plain, 100.0},
};

constexpr std::array kAltitudeComponents = {Component{78, 16, 5.0, 500.0, false}};
constexpr std::array kSpeedComponents = {Component{73, 16, 1000.0, 0.0, false}};
constexpr std::array kCompressedSpeedDistanceComponents = {
    Component{6, 12, 100.0, 0.0, false},
    Component{5, 12, 16.0, 0.0, true},
};

constexpr std::array kRecordFields = {
    kTimestamp,
    FieldProfile{0, "position_lat"},
    FieldProfile{1, "position_long"},
    FieldProfile{2, "altitude", Plain, 5.0, 500.0, kAltitudeComponents},
    FieldProfile{3, "heart_rate"},
    FieldProfile{4, "cadence"},
    FieldProfile{5, "distance", Plain, 100.0},
    FieldProfile{6, "speed", Plain, 1000.0, 0.0, kSpeedComponents},
    FieldProfile{7, "power"},
    FieldProfile{8, "compressed_speed_distance", Plain, 1.0, 0.0,
                 kCompressedSpeedDistanceComponents},
    FieldProfile{9, "grade", Plain, 100.0},
    FieldProfile{13, "temperature"},
    FieldProfile{53, "fractional_cadence", Plain, 128.0},
    FieldProfile{73, "enhanced_speed", Plain, 1000.0},
    FieldProfile{78, "enhanced_altitude", Plain, 5.0, 500.0},
};

constexpr std::array kEventFields = {
    kTimestamp,
    FieldProfile{0, "event", Event},
    FieldProfile{1, "event_type", EventType},
    FieldProfile{2, "data16"},
    FieldProfile{3, "data"},
    FieldProfile{4, "event_group"},
};

constexpr std::array kDeviceInfoFields = {
    kTimestamp,
    FieldProfile{0, "device_index"},
    FieldProfile{1, "device_type"},
    FieldProfile{2, "manufacturer", Manufacturer},
    FieldProfile{3, "serial_number"},
    FieldProfile{4, "product"},
    FieldProfile{5, "software_version", Plain, 100.0},
    FieldProfile{6, "hardware_version"},
    FieldProfile{27, "product_name"},
};

constexpr std::array kCourseFields = {
    FieldProfile{4, "sport", Sport},
    FieldProfile{5, "name"},
    FieldProfile{6, "capabilities"},
    FieldProfile{7, "sub_sport", SubSport},
};

constexpr std::array kActivityFields = {
    kTimestamp,
    FieldProfile{0, "total_timer_time", Plain, 1000.0},
    FieldProfile{1, "num_sessions"},
    FieldProfile{2, "type"},
    FieldProfile{3, "event", Event},
    FieldProfile{4, "event_type", EventType},
    FieldProfile{5, "local_timestamp"},
    FieldProfile{6, "event_group"},
};

constexpr std::array kFieldDescriptionFields = {
    FieldProfile{0, "developer_data_index"},
    FieldProfile{1, "field_definition_number"},
    FieldProfile{2, "fit_base_type_id"},
    FieldProfile{3, "field_name"},
    FieldProfile{6, "scale"},
    FieldProfile{7, "offset"},
    FieldProfile{8, "units"},
    FieldProfile{14, "native_mesg_num"},
    FieldProfile{15, "native_field_num"},
};

constexpr std::array kDeveloperDataIdFields = {
    FieldProfile{0, "developer_id"},
    FieldProfile{1, "application_id"},
    FieldProfile{2, "manufacturer_id", Manufacturer},
    FieldProfile{3, "developer_data_index"},
    FieldProfile{4, "application_version"},
};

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
constexpr MessageProfile kUnknown{0xFFFF, "", kUnknownFields};

}  // namespace

const FieldProfile* MessageProfile::field(std::uint8_t field_number) const {
    for (const FieldProfile& candidate : fields) {
        if (candidate.number == field_number) {
            return &candidate;
        }
    }
    return nullptr;
}

const FieldProfile* MessageProfile::field_named(std::string_view field_name) const {
    for (const FieldProfile& candidate : fields) {
        if (candidate.name == field_name) {
            return &candidate;
        }
    }
    return nullptr;
}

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
