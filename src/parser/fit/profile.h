// The part of the published FIT profile that this program reads and writes: the messages it
// interprets or produces, their fields with base type, scale, offset and components, and which
// fields hold a time or an enumeration. Fields and messages outside it decode as plain numbers
// without a name.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace cobblestrand::parser::fit {

// How the value of a field is presented after decoding.
enum class ValueType : std::uint8_t {
    Plain,     // the number or text as stored, scale and offset applied
    DateTime,  // seconds since 1989-12-31T00:00:00Z
    // Enumerations, delivered as the profile's name of the value:
    File,
    Manufacturer,
    Sport,
    SubSport,
    Event,
    EventType,
};

// A group of bits of a field's value that the profile defines as the value of another field of
// the same message (the components are laid out from the lowest bit up, in order).
struct Component {
    std::uint8_t target;  // field number
    std::uint8_t bits;
    double scale;
    double offset;
    bool accumulate;  // the bits count up and roll over; the target is their running total
};

struct FieldProfile {
    std::uint8_t number;
    std::string_view name;
    std::uint8_t base_type;  // the base type id the profile stores it in (base_types::)
    ValueType type = ValueType::Plain;
    double scale = 1.0;  // value = stored / scale - offset
    double offset = 0.0;
    std::span<const Component> components = {};
};

struct MessageProfile {
    std::uint16_t number;
    std::string_view name;
    std::span<const FieldProfile> fields;

    const FieldProfile* field(std::uint8_t number) const;
    const FieldProfile* field_named(std::string_view name) const;
};

namespace messages {
inline constexpr std::uint16_t kFileId = 0;
inline constexpr std::uint16_t kSport = 12;
inline constexpr std::uint16_t kSession = 18;
inline constexpr std::uint16_t kLap = 19;
inline constexpr std::uint16_t kRecord = 20;
inline constexpr std::uint16_t kEvent = 21;
inline constexpr std::uint16_t kDeviceInfo = 23;
inline constexpr std::uint16_t kCourse = 31;
inline constexpr std::uint16_t kActivity = 34;
inline constexpr std::uint16_t kFieldDescription = 206;
inline constexpr std::uint16_t kDeveloperDataId = 207;
}  // namespace messages

// Seconds from 1970-01-01T00:00:00Z to the FIT epoch, 1989-12-31T00:00:00Z, from which FIT
// counts its times.
inline constexpr std::int64_t kFitEpochUnixSeconds = 631065600;

// Field numbers that mean the same in every message.
inline constexpr std::uint8_t kTimestampField = 253;
inline constexpr std::uint8_t kMessageIndexField = 254;

// The profile of a message, or the profile of an unknown message (which knows only the common
// timestamp field) when the number is not one of ours.
const MessageProfile& message_profile(std::uint16_t global_number);

}  // namespace cobblestrand::parser::fit
