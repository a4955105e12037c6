/*
 * Converts between UtcTime, civil dates and RFC 3339 text. The readers walk the text with a shared
 * position that each helper moves forward, filling a CivilDateTime whose field values are checked
 * only afterwards, by wide_from_civil. Sums and differences are made in WideNanoseconds and
 * narrowed by utc_time_from_wide, which is where a time outside the range of UtcTime is turned
 * away. A leap second has no count of its own: it is stored as the last nanosecond before it and
 * recognised again by its day when written.
 */
#include "support/utc_time.h"

#include <algorithm>
#include <iterator>
#include <limits>

#include <date/date.h>

namespace cobblestrand::support {

namespace {

constexpr WideNanoseconds kNanosecondsPerSecond = 1'000'000'000;
constexpr WideNanoseconds kNanosecondsPerDay = kNanosecondsPerSecond * 86'400;

// Reads exactly `count` digits at `pos`.
bool read_digits(std::string_view text, std::size_t& pos, std::size_t count, unsigned& value) {
    if (pos + count > text.size()) {
        return false;
    }
    unsigned result = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        result = result * 10 + static_cast<unsigned>(c - '0');
    }
    // Position and value change only after all digits have been read, so a failed call leaves both
    // as they were.
    pos += count;
    value = result;
    return true;
}

bool expect(std::string_view text, std::size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// -MM-DD<sep>hh:mm:ss[.fraction] after the year; leaves `pos` after what it read.
bool read_after_year(std::string_view text, std::size_t& pos, bool allow_lower_and_space,
                     bool allow_fraction, CivilDateTime& civil) {
    // Only the shape is tested here; month 13 or hour 99 passes and is refused later by
    // wide_from_civil.
    if (!expect(text, pos, '-') || !read_digits(text, pos, 2, civil.month) ||
        !expect(text, pos, '-') || !read_digits(text, pos, 2, civil.day)) {
        return false;
    }
    if (pos >= text.size()) {
        return false;
    }
    const char separator = text[pos];
    if (separator != 'T' && !(allow_lower_and_space && (separator == 't' || separator == ' '))) {
        return false;
    }
    ++pos;
    if (!read_digits(text, pos, 2, civil.hour) || !expect(text, pos, ':') ||
        !read_digits(text, pos, 2, civil.minute) || !expect(text, pos, ':') ||
        !read_digits(text, pos, 2, civil.second)) {
        return false;
    }
    civil.nanosecond = 0;
    if (allow_fraction && pos < text.size() && text[pos] == '.') {
        ++pos;
        const std::size_t first = pos;
        // Weight of the first fraction digit in nanoseconds, so ".5" gives 500,000,000. After nine
        // digits the weight has been divided down to 0, so further digits are accepted but cut
        // off, not rounded.
        std::uint32_t scale = 100'000'000;
        while (pos < text.size() && is_digit(text[pos])) {
            civil.nanosecond += static_cast<std::uint32_t>(text[pos] - '0') * scale;
            scale /= 10;
            ++pos;
        }
        // A point must be followed by at least one digit.
        if (pos == first) {
            return false;
        }
    }
    return true;
}

// YYYY-MM-DD<sep>hh:mm:ss[.fraction]; leaves `pos` after what it read.
bool read_date_time(std::string_view text, std::size_t& pos, bool allow_lower_and_space,
                    bool allow_fraction, CivilDateTime& civil) {
    unsigned year = 0;
    if (!read_digits(text, pos, 4, year)) {
        return false;
    }
    civil.year = year;
    return read_after_year(text, pos, allow_lower_and_space, allow_fraction, civil);
}

// "Z", "z" or +hh:mm / -hh:mm, as seconds to add to UTC.
bool read_offset(std::string_view text, std::size_t& pos, WideNanoseconds& offset_seconds) {
    if (pos >= text.size()) {
        return false;
    }
    const char zone = text[pos++];
    if (zone == 'Z' || zone == 'z') {
        offset_seconds = 0;
        return true;
    }
    if (zone != '+' && zone != '-') {
        return false;
    }
    unsigned hours = 0;
    unsigned minutes = 0;
    if (!read_digits(text, pos, 2, hours) || !expect(text, pos, ':') ||
        !read_digits(text, pos, 2, minutes) || hours > 23 || minutes > 59) {
        return false;
    }
    // The offset says how far local time is ahead of UTC, so the caller subtracts it: "+02:00"
    // gives 7200, "-00:30" gives -1800.
    offset_seconds = (zone == '+' ? 1 : -1) * WideNanoseconds(hours * 3600 + minutes * 60);
    return true;
}

// The UTC days that ended with an inserted leap second: every one from the first to the last so
// far. Only on these days is the last nanosecond written as second 60.
constexpr date::year_month_day kDaysEndingWithLeapSecond[] = {
    date::year{1972} / 6 / 30,  date::year{1972} / 12 / 31, date::year{1973} / 12 / 31,
    date::year{1974} / 12 / 31, date::year{1975} / 12 / 31, date::year{1976} / 12 / 31,
    date::year{1977} / 12 / 31, date::year{1978} / 12 / 31, date::year{1979} / 12 / 31,
    date::year{1981} / 6 / 30,  date::year{1982} / 6 / 30,  date::year{1983} / 6 / 30,
    date::year{1985} / 6 / 30,  date::year{1987} / 12 / 31, date::year{1989} / 12 / 31,
    date::year{1990} / 12 / 31, date::year{1992} / 6 / 30,  date::year{1993} / 6 / 30,
    date::year{1994} / 6 / 30,  date::year{1995} / 12 / 31, date::year{1997} / 6 / 30,
    date::year{1998} / 12 / 31, date::year{2005} / 12 / 31, date::year{2008} / 12 / 31,
    date::year{2012} / 6 / 30,  date::year{2015} / 6 / 30,  date::year{2016} / 12 / 31,
};

// append_time_text asks this only for the last nanosecond of a day, so the linear search seldom
// runs.
bool ends_with_leap_second(std::int64_t days_since_epoch) {
    const date::year_month_day day{date::sys_days(date::days(days_since_epoch))};
    return std::find(std::begin(kDaysEndingWithLeapSecond), std::end(kDaysEndingWithLeapSecond),
                     day) != std::end(kDaysEndingWithLeapSecond);
}

}  // namespace

std::optional<UtcTime> utc_time_from_wide(WideNanoseconds nanoseconds) {
    using Rep = UtcTime::rep;
    // The comparison must come before the cast, which would silently change a value that does not
    // fit.
    if (nanoseconds < std::numeric_limits<Rep>::min() ||
        nanoseconds > std::numeric_limits<Rep>::max()) {
        return std::nullopt;
    }
    return UtcTime(std::chrono::nanoseconds(static_cast<Rep>(nanoseconds)));
}

// Nanoseconds since the epoch of a valid calendar date and time, without the range check.
static std::optional<WideNanoseconds> wide_from_civil(const CivilDateTime& civil) {
    // Second 60 is let through for any minute; whether the day really had a leap second matters
    // only when the time is written.
    if (civil.month < 1 || civil.month > 12 || civil.day < 1 || civil.hour > 23 ||
        civil.minute > 59 || civil.second > 60 || civil.nanosecond > 999'999'999) {
        return std::nullopt;
    }
    // Far outside the representable range anyway; keeps the calendar's int year from overflowing.
    if (civil.year < -100'000 || civil.year > 100'000) {
        return std::nullopt;
    }
    const date::year_month_day ymd{date::year(static_cast<int>(civil.year)),
                                   date::month(civil.month), date::day(civil.day)};
    // Catches days that the month lacks, such as 30 February, or 29 February 2023.
    if (!ymd.ok()) {
        return std::nullopt;
    }
    unsigned second = civil.second;
    WideNanoseconds nanosecond = civil.nanosecond;
    // 23:59:60 is held as 23:59:59.999999999, and a fraction read with second 60 is dropped.
    if (second == 60) {
        second = 59;
        nanosecond = kNanosecondsPerSecond - 1;
    }
    const WideNanoseconds days = date::sys_days(ymd).time_since_epoch().count();
    // The product can far exceed 64 bits: the year limit above allows about 3 * 10^21 nanoseconds.
    return days * kNanosecondsPerDay +
           (WideNanoseconds(civil.hour) * 3600 + civil.minute * 60 + second) *
               kNanosecondsPerSecond +
           nanosecond;
}

std::optional<UtcTime> utc_time_from_civil(const CivilDateTime& civil) {
    const auto wide = wide_from_civil(civil);
    if (!wide.has_value()) {
        return std::nullopt;
    }
    return utc_time_from_wide(*wide);
}

WideNanoseconds wide_nanoseconds_since_epoch(UtcTime time) {
    return time.time_since_epoch().count();
}

std::optional<UtcTime> add_checked(UtcTime time, WideNanoseconds offset) {
    // The sum is made in the wide type first, so passing either end of the range gives nothing
    // instead of wrapping round.
    return utc_time_from_wide(wide_nanoseconds_since_epoch(time) + offset);
}

std::int64_t whole_milliseconds_between(UtcTime from, UtcTime to) {
    // Two times at opposite ends of the range are further apart than UtcTime itself can count, so
    // the subtraction is wide; the quotient fits 64 bits again. Division cuts towards zero: 1.5 ms
    // backwards gives -1.
    const WideNanoseconds difference =
        wide_nanoseconds_since_epoch(to) - wide_nanoseconds_since_epoch(from);
    return static_cast<std::int64_t>(difference / 1'000'000);
}

std::int64_t whole_seconds_between(UtcTime from, UtcTime to) {
    const WideNanoseconds difference =
        wide_nanoseconds_since_epoch(to) - wide_nanoseconds_since_epoch(from);
    // Cuts towards zero too, so times less than a second apart give 0 in either order.
    return static_cast<std::int64_t>(difference / kNanosecondsPerSecond);
}

void append_time_text(std::string& out, UtcTime time) {
    // Floor division by hand: converting whole days back to nanoseconds, as date::floor does,
    // overflows at the earliest representable day.
    constexpr std::int64_t kDay = 86'400'000'000'000;
    const std::int64_t ns = time.time_since_epoch().count();
    std::int64_t days = ns / kDay;
    std::int64_t since_midnight = ns % kDay;
    // Division cuts towards zero, so times before 1970 need moving to the day before: -1 ns starts
    // as day 0 with remainder -1 and becomes day -1, 23:59:59.999999999.
    if (since_midnight < 0) {
        since_midnight += kDay;
        --days;
    }
    const date::year_month_day ymd{date::sys_days(date::days(days))};
    auto seconds_of_day = static_cast<unsigned>(since_midnight / 1'000'000'000);
    auto fraction = static_cast<std::uint32_t>(since_midnight % 1'000'000'000);
    // A leap second is held as the last nanosecond of its day (see CivilDateTime), and written
    // as the second 60 it was read from.
    const bool leap_second = since_midnight == kDay - 1 && ends_with_leap_second(days);
    if (leap_second) {
        seconds_of_day = 86'399;
        // Drops the nines that stood for the leap second, so the text ends in :60 without a
        // fraction.
        fraction = 0;
    }

    // The longest text takes 35 bytes: 19 for date and time, 10 for the point and nine digits, 6
    // for the offset.
    char buffer[40];
    char* p = buffer;
    auto put2 = [&p](unsigned v) {
        *p++ = static_cast<char>('0' + v / 10);
        *p++ = static_cast<char>('0' + v % 10);
    };
    // Every representable year has four digits (1677 to 2262).
    const auto year = static_cast<unsigned>(static_cast<int>(ymd.year()));
    put2(year / 100);
    put2(year % 100);
    *p++ = '-';
    put2(static_cast<unsigned>(ymd.month()));
    *p++ = '-';
    put2(static_cast<unsigned>(ymd.day()));
    *p++ = 'T';
    put2(seconds_of_day / 3600);
    *p++ = ':';
    put2(seconds_of_day / 60 % 60);
    *p++ = ':';
    // The hour and minute come from second 86,399 and so read 23:59; only this field shows the 60.
    put2(leap_second ? 60 : seconds_of_day % 60);
    if (fraction != 0) {
        int digits = 9;
        std::uint32_t value = fraction;
        // The fraction is written with three, six or nine digits, the fewest that lose nothing:
        // 500,000,000 ns gives .500, 1,500,000 ns gives .001500 and 1,500 ns gives .000001500.
        if (fraction % 1'000'000 == 0) {
            digits = 3;
            value = fraction / 1'000'000;
        } else if (fraction % 1'000 == 0) {
            digits = 6;
            value = fraction / 1'000;
        }
        *p++ = '.';
        // Filled from the last digit backwards, which also writes the leading zeros.
        for (int i = digits - 1; i >= 0; --i) {
            p[i] = static_cast<char>('0' + value % 10);
            value /= 10;
        }
        p += digits;
    }
    for (const char c : {'+', '0', '0', ':', '0', '0'}) {
        *p++ = c;
    }
    out.append(buffer, static_cast<std::size_t>(p - buffer));
}

std::string time_text(UtcTime time) {
    std::string out;
    append_time_text(out, time);
    return out;
}

TimeText read_rfc3339(std::string_view text) {
    std::size_t pos = 0;
    CivilDateTime civil;
    // The page's date type writes a year outside 0 to 9999 with a sign and six digits.
    const bool expanded_year = !text.empty() && (text[0] == '+' || text[0] == '-');
    if (expanded_year) {
        unsigned digits = 0;
        pos = 1;
        // Reading starts behind the sign, and exactly six digits must follow, so "+12024-..."
        // fails.
        if (!read_digits(text, pos, 6, digits) || !read_after_year(text, pos, true, true, civil)) {
            return {};
        }
        civil.year = text[0] == '-' ? -std::int64_t{digits} : std::int64_t{digits};
    } else if (!read_date_time(text, pos, true, true, civil)) {
        return {};
    }
    WideNanoseconds offset_seconds = 0;
    // The offset is required and must end the text.
    if (!read_offset(text, pos, offset_seconds) || pos != text.size()) {
        return {};
    }
    if (expanded_year) {
        if (civil.year >= 0 && civil.year <= 9999) {
            return {};  // RFC 3339 writes these years with four digits
        }
        // Every such year lies far outside the range; the date is checked in a year of the same
        // place in the 400-year cycle of leap years.
        CivilDateTime same_calendar = civil;
        // Adding 400 before the second remainder keeps negative years in 2000 to 2399: -1 maps to
        // 2399. Year 12024 maps to 2024, so its 29 February counts as a real date out of range,
        // while that of 12023 is no date at all.
        same_calendar.year = 2000 + (civil.year % 400 + 400) % 400;
        return {wide_from_civil(same_calendar).has_value() ? TimeText::OutOfRange
                                                           : TimeText::NotADateTime};
    }
    // The local reading may lie just outside the range while its UTC time does not.
    const auto local = wide_from_civil(civil);
    if (!local.has_value()) {
        return {};
    }
    // Subtracting before the range check also puts leap seconds on their UTC day:
    // 2017-01-01T01:59:60+02:00 becomes the last nanosecond of 2016-12-31 and is written back with
    // second 60.
    const auto time = utc_time_from_wide(*local - offset_seconds * kNanosecondsPerSecond);
    if (!time.has_value()) {
        return {TimeText::OutOfRange};
    }
    return {TimeText::Time, *time};
}

std::optional<UtcTime> parse_rfc3339(std::string_view text) {
    const TimeText read = read_rfc3339(text);
    // Malformed text and a real date out of range both give nothing here; callers that must tell
    // them apart use read_rfc3339.
    if (read.reading != TimeText::Time) {
        return std::nullopt;
    }
    return read.time;
}

std::optional<UtcTime> parse_utc_without_offset(std::string_view text, bool allow_fraction) {
    std::size_t pos = 0;
    CivilDateTime civil;
    // Stricter than the RFC 3339 readers: the separator must be a capital T, and a trailing "Z" or
    // offset is refused because it leaves text unread.
    if (!read_date_time(text, pos, false, allow_fraction, civil) || pos != text.size()) {
        return std::nullopt;
    }
    return utc_time_from_civil(civil);
}

}  // namespace cobblestrand::support
