// UTC times with nanosecond resolution, their text forms and their differences.
//
// The representable range is that of a signed 64-bit nanosecond count since 1970:
// 1677-09-21T00:12:43.145224192 to 2262-04-11T23:47:16.854775807. Every conversion into it is
// checked; a text outside it reads as no time at all.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cobblestrand::support {

using UtcTime = std::chrono::sys_time<std::chrono::nanoseconds>;

// A signed nanosecond count wide enough for the difference of any two UtcTimes.
__extension__ typedef __int128 WideNanoseconds;

struct CivilDateTime {
    std::int64_t year = 1970;
    unsigned month = 1;   // 1..12
    unsigned day = 1;     // 1..31, checked against the month
    unsigned hour = 0;    // 0..23
    unsigned minute = 0;  // 0..59
    // 0..60. Any time within a leap second (second 60) is held as the last nanosecond of second
    // 59, which keeps the order of times and their differences. On the days that ended with a
    // leap second that nanosecond is written as second 60 again (append_time_text).
    unsigned second = 0;
    std::uint32_t nanosecond = 0;  // 0..999999999
};

// The UTC time of a calendar date and time, or nothing when a field is out of range or the time
// lies outside the representable range.
std::optional<UtcTime> utc_time_from_civil(const CivilDateTime& civil);

// The UTC time `nanoseconds` after the epoch, when representable.
std::optional<UtcTime> utc_time_from_wide(WideNanoseconds nanoseconds);

// `time` moved by `offset`, when the result is representable.
std::optional<UtcTime> add_checked(UtcTime time, WideNanoseconds offset);

WideNanoseconds wide_nanoseconds_since_epoch(UtcTime time);

// The signed length of `to - from` in whole units, cut toward zero. Never overflows.
std::int64_t whole_milliseconds_between(UtcTime from, UtcTime to);
std::int64_t whole_seconds_between(UtcTime from, UtcTime to);

// RFC 3339 time text as the program sends it: YYYY-MM-DDThh:mm:ss, a fraction of 3, 6 or 9
// digits only when the sub-second part is not zero (the fewest that hold it exactly), and the
// offset "+00:00". The last nanosecond of a day that ended with a leap second, which holds that
// leap second, is written as 23:59:60 without a fraction.
void append_time_text(std::string& out, UtcTime time);
std::string time_text(UtcTime time);

// An RFC 3339 date-time with its offset ("Z", "z" or +hh:mm / -hh:mm), converted to UTC. The
// date and time may be separated by "T", "t" or a space; a fraction may have any number of
// digits (those beyond nanoseconds are dropped).
std::optional<UtcTime> parse_rfc3339(std::string_view text);

// What a date-time text given by a person reads as: a time, or why it is none.
struct TimeText {
    enum Reading {
        Time,
        NotADateTime,
        OutOfRange,  // a valid date and time, before or after the representable range
    };
    Reading reading = NotADateTime;
    UtcTime time{};  // when `reading` is Time
};

// As parse_rfc3339, telling a date-time outside the range from text that is none. A year
// outside 0 to 9999 in the expanded form that ECMAScript's date-time text uses for it, a sign and
// six digits ("+010000-01-01T00:00:00.000Z"), reads as out of range too.
TimeText read_rfc3339(std::string_view text);

// A date-time without an offset, YYYY-MM-DDThh:mm:ss, taken as UTC; with `allow_fraction` an
// optional fraction of a second introduced by a dot may follow.
std::optional<UtcTime> parse_utc_without_offset(std::string_view text, bool allow_fraction);

}  // namespace cobblestrand::support
