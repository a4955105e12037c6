/*
 * Checks UTC times held as a 64-bit count of nanoseconds since 1970: writing them as text, reading
 * RFC 3339 text, and doing arithmetic near the ends of the range. Reading and writing are tested
 * against each other, since many cases parse a text and compare what time_text makes of the
 * result. Much of the table data sits at the first and last representable moments in 1677 and
 * 2262, where a conversion or subtraction could overflow.
 */
#include "support/utc_time.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace cobblestrand::support {
namespace {

using std::chrono::nanoseconds;

UtcTime at(std::int64_t ns) { return UtcTime(nanoseconds(ns)); }

// Fraction digits come in groups of three: none, 3, 6 or 9. So 100 ms is ".100" and not ".1", and
// 250 microseconds need six digits, ".000250".
TEST(TimeText, WritesTheFewestFractionDigitsThatHoldTheTime) {
    const UtcTime base = *parse_rfc3339("2024-05-01T10:00:00Z");
    const struct {
        std::int64_t sub_second_ns;
        const char* expected;
    } cases[] = {
        {0, "2024-05-01T10:00:00+00:00"},
        {250'000'000, "2024-05-01T10:00:00.250+00:00"},
        {250'000, "2024-05-01T10:00:00.000250+00:00"},
        {1, "2024-05-01T10:00:00.000000001+00:00"},
        {999'999'999, "2024-05-01T10:00:00.999999999+00:00"},
        {100'000'000, "2024-05-01T10:00:00.100+00:00"},
        {123'456'000, "2024-05-01T10:00:00.123456+00:00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(time_text(base + nanoseconds(c.sub_second_ns)), c.expected) << c.sub_second_ns;
    }
}

TEST(TimeText, CoversTheWholeRepresentableRange) {
    // Negative counts have to be split by rounding down, not toward zero, so that the fraction
    // stays positive: -1 ns is the last nanosecond of 1969, not a negative fraction of 1970.
    EXPECT_EQ(time_text(at(std::numeric_limits<std::int64_t>::min())),
              "1677-09-21T00:12:43.145224192+00:00");
    EXPECT_EQ(time_text(at(std::numeric_limits<std::int64_t>::max())),
              "2262-04-11T23:47:16.854775807+00:00");
    EXPECT_EQ(time_text(at(-1)), "1969-12-31T23:59:59.999999999+00:00");
    EXPECT_EQ(time_text(at(0)), "1970-01-01T00:00:00+00:00");
}

TEST(TimeText, ReadsBackExactlyOverTheWholeRange) {
    std::mt19937_64 random(7);
    for (int i = 0; i < 20000; ++i) {
        // The cast spreads the values over the whole signed range, so about half of them lie
        // before 1970.
        std::int64_t ns = static_cast<std::int64_t>(random());
        switch (i % 4) {  // also whole seconds, milliseconds and microseconds
            case 1:
                // The remainder takes the sign of ns, so the subtraction moves toward zero and
                // cannot overflow, even next to the minimum.
                ns -= ns % 1'000'000'000;
                break;
            case 2:
                ns -= ns % 1'000'000;
                break;
            case 3:
                ns -= ns % 1'000;
                break;
        }
        const std::string text = time_text(at(ns));
        const auto back = parse_rfc3339(text);
        ASSERT_TRUE(back.has_value()) << text;
        ASSERT_EQ(back->time_since_epoch().count(), ns) << text;
    }
}

// The offset is subtracted to reach UTC: 10:00 at +02:00 is 08:00. Fraction digits past the ninth
// are cut off. The range applies to the UTC result, so a local time after the last moment can
// still be readable.
TEST(Rfc3339, ReadsOffsetsSeparatorsAndFractions) {
    const struct {
        const char* text;
        const char* utc;  // nullptr: not readable
    } cases[] = {
        {"2024-05-01T10:00:00+02:00", "2024-05-01T08:00:00+00:00"},
        {"2024-05-01T10:00:00-05:30", "2024-05-01T15:30:00+00:00"},
        {"2024-05-01T10:00:00Z", "2024-05-01T10:00:00+00:00"},
        {"2024-05-01t10:00:00z", "2024-05-01T10:00:00+00:00"},
        {"2024-05-01 10:00:00+00:00", "2024-05-01T10:00:00+00:00"},
        {"2024-05-01T10:00:00.5Z", "2024-05-01T10:00:00.500+00:00"},
        {"2024-05-01T10:00:00.1234567891234Z", "2024-05-01T10:00:00.123456789+00:00"},
        {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00+00:00"},
        {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60+00:00"},
        {"2000-01-01T00:30:00+01:00", "1999-12-31T23:30:00+00:00"},
        {"2023-02-29T00:00:00Z", nullptr},
        {"2024-13-01T00:00:00Z", nullptr},
        {"2024-05-01T24:00:00Z", nullptr},
        {"2024-05-01T10:00:61Z", nullptr},
        {"2024-05-01T10:00:00", nullptr},
        {"2024-05-01T10:00:00.Z", nullptr},
        {"2024-05-01T10:00:00+0200", nullptr},
        {"2024-05-01T10:00:00Z ", nullptr},
        {"2024-5-01T10:00:00Z", nullptr},
        {"", nullptr},
        {"1677-09-21T00:12:43Z", nullptr},  // before the representable range
        {"1677-09-21T00:12:44Z", "1677-09-21T00:12:44+00:00"},
        {"2262-04-11T23:47:17Z", nullptr},  // after it
        {"2262-04-12T00:47:16+01:00",
         "2262-04-11T23:47:16+00:00"},  // local time beyond, UTC inside
        {"9999-12-31T23:59:59Z", nullptr},
    };
    for (const auto& c : cases) {
        const auto parsed = parse_rfc3339(c.text);
        // Refused texts are handled first, because time_text needs a value to dereference.
        if (c.utc == nullptr) {
            EXPECT_FALSE(parsed.has_value()) << c.text;
        } else {
            ASSERT_TRUE(parsed.has_value()) << c.text;
            EXPECT_EQ(time_text(*parsed), c.utc) << c.text;
        }
    }
}

// A leap second is kept as the last nanosecond of its day: after every time of that day, before
// the next day, and written as second 60 again. A second 60 on a day that had none is read the
// same way but written as the time it stands for.
TEST(Rfc3339, KeepsALeapSecondAsSecond60) {
    const struct {
        const char* text;
        const char* utc;
    } cases[] = {
        {"2016-12-31T23:59:60Z", "2016-12-31T23:59:60+00:00"},
        {"1972-06-30T23:59:60Z", "1972-06-30T23:59:60+00:00"},
        {"2015-06-30T23:59:60.250Z", "2015-06-30T23:59:60+00:00"},   // within the leap second
        {"2017-01-01T00:59:60+01:00", "2016-12-31T23:59:60+00:00"},  // the same second elsewhere
        {"2016-12-31T23:59:59.999999999Z", "2016-12-31T23:59:60+00:00"},  // the one held for it
        {"2016-12-31T23:59:59.999999998Z", "2016-12-31T23:59:59.999999998+00:00"},
        {"2016-12-30T23:59:59.999999999Z", "2016-12-30T23:59:59.999999999+00:00"},
        {"2024-12-31T23:59:60Z", "2024-12-31T23:59:59.999999999+00:00"},  // no leap second then
    };
    for (const auto& c : cases) {
        const auto parsed = parse_rfc3339(c.text);
        ASSERT_TRUE(parsed.has_value()) << c.text;
        EXPECT_EQ(time_text(*parsed), c.utc) << c.text;
        // Writing and reading again must give the identical time, even where the text changed. For
        // 2016-12-31 the nanosecond .999999999 is written as second 60, and that text leads back
        // to the same nanosecond.
        EXPECT_EQ(parse_rfc3339(time_text(*parsed)), parsed) << c.text;
    }
    const UtcTime leap = *parse_rfc3339("2016-12-31T23:59:60Z");
    // The leap second shares its count with the day's last nanosecond, so plain comparison puts it
    // after 23:59:59.5 and before midnight.
    EXPECT_LT(*parse_rfc3339("2016-12-31T23:59:59.5Z"), leap);
    EXPECT_LT(leap, *parse_rfc3339("2017-01-01T00:00:00Z"));
}

// OutOfRange means a well-formed date that the 64-bit count cannot hold; NotADateTime means the
// text itself is wrong. The first moment has the fraction .145224192, so 00:12:43.1 falls before
// it and 00:12:43.2 after. At the other end .854775807 is the last, so .9 is too late.
TEST(Rfc3339, TellsADateOutsideTheRangeFromTextThatIsNone) {
    const struct {
        const char* text;
        TimeText::Reading reading;
    } cases[] = {
        {"2024-05-01T10:00:00.000Z", TimeText::Time},
        {"1677-09-21T00:12:44Z", TimeText::Time},
        {"2262-04-12T00:47:16+01:00", TimeText::Time},
        {"1600-01-01T00:00:00Z", TimeText::OutOfRange},
        {"9999-12-31T23:59:59Z", TimeText::OutOfRange},
        {"0000-01-01T00:00:00Z", TimeText::OutOfRange},
        {"1677-09-21T00:12:43.1Z", TimeText::OutOfRange},
        {"1677-09-21T00:12:43.2Z", TimeText::Time},
        {"2262-04-11T23:47:16.9Z", TimeText::OutOfRange},
        {"1677-09-21T01:00:00+01:00", TimeText::OutOfRange},
        // ECMAScript's expanded years, which the page's date type writes beyond 0 to 9999.
        {"+010000-01-01T00:00:00.000Z", TimeText::OutOfRange},
        {"-000001-12-31T23:00:00.000Z", TimeText::OutOfRange},
        {"+275760-09-13T00:00:00.000Z", TimeText::OutOfRange},
        {"+010000-02-29T00:00:00Z", TimeText::OutOfRange},    // a leap year
        {"+010100-02-29T00:00:00Z", TimeText::NotADateTime},  // not one
        {"+002024-05-01T10:00:00Z", TimeText::NotADateTime},  // four digits in RFC 3339
        {"-000000-01-01T00:00:00Z", TimeText::NotADateTime},
        {"+10000-01-01T00:00:00Z", TimeText::NotADateTime},
        {"+010000-01-01T00:00:00", TimeText::NotADateTime},
        {"+010000-13-01T00:00:00Z", TimeText::NotADateTime},
        {"9999-13-31T23:59:59Z", TimeText::NotADateTime},
        {"not a date", TimeText::NotADateTime},
        {"", TimeText::NotADateTime},
    };
    for (const auto& c : cases) {
        const TimeText read = read_rfc3339(c.text);
        EXPECT_EQ(read.reading, c.reading) << c.text;
        // The two readers must agree: parse_rfc3339 gives a value exactly when the reading is
        // Time.
        EXPECT_EQ(parse_rfc3339(c.text).has_value(), c.reading == TimeText::Time) << c.text;
        if (c.reading == TimeText::Time) {
            // The time field is compared for this reading alone; nothing here relies on its
            // content in the other two.
            EXPECT_EQ(read.time, *parse_rfc3339(c.text)) << c.text;
        }
    }
}

// The flag permits a fraction but does not require one. A trailing Z counts as an offset and is
// refused even with the flag set.
TEST(Rfc3339, WithoutOffsetIsUtcAndTheFractionIsOptIn) {
    EXPECT_EQ(time_text(*parse_utc_without_offset("2024-05-01T10:00:00", false)),
              "2024-05-01T10:00:00+00:00");
    EXPECT_FALSE(parse_utc_without_offset("2024-05-01T10:00:00.5", false).has_value());
    EXPECT_EQ(time_text(*parse_utc_without_offset("2024-05-01T10:00:00.5", true)),
              "2024-05-01T10:00:00.500+00:00");
    EXPECT_FALSE(parse_utc_without_offset("2024-05-01T10:00:00Z", true).has_value());
}

// 1.5 ms counts as 1 and -1.6 ms as -1. Rounding down would turn the -0.4 ms case into -1 instead
// of 0. The sign follows the second argument minus the first.
TEST(TimeDifference, CutsTowardZeroAndNeverOverflows) {
    const UtcTime t = at(1'000'000'000'000);
    EXPECT_EQ(whole_milliseconds_between(t, t + nanoseconds(1'500'000)), 1);
    EXPECT_EQ(whole_milliseconds_between(t, t + nanoseconds(999'999)), 0);
    EXPECT_EQ(whole_milliseconds_between(t, t - nanoseconds(400'000)), 0);
    EXPECT_EQ(whole_milliseconds_between(t, t - nanoseconds(1'600'000)), -1);
    EXPECT_EQ(whole_seconds_between(t, t + nanoseconds(59'900'000'000)), 59);
    EXPECT_EQ(whole_seconds_between(t, t - nanoseconds(500'000'000)), 0);

    const UtcTime earliest = at(std::numeric_limits<std::int64_t>::min());
    const UtcTime latest = at(std::numeric_limits<std::int64_t>::max());
    // The full span is 2^64 - 1 nanoseconds, about twice what a signed 64-bit count can hold. The
    // subtraction therefore has to be done in a wider type before the division brings the result
    // back into range.
    EXPECT_EQ(whole_milliseconds_between(earliest, latest), 18'446'744'073'709);
    EXPECT_EQ(whole_milliseconds_between(latest, earliest), -18'446'744'073'709);
    EXPECT_EQ(whole_seconds_between(earliest, latest), 18'446'744'073);
}

TEST(TimeArithmetic, RefusesResultsOutsideTheRange) {
    const UtcTime latest = at(std::numeric_limits<std::int64_t>::max());
    // One nanosecond past the maximum would overflow the signed count, so the answer is an empty
    // optional; stepping back by one is still fine.
    EXPECT_FALSE(add_checked(latest, 1).has_value());
    EXPECT_EQ(add_checked(latest, -1)->time_since_epoch().count(),
              std::numeric_limits<std::int64_t>::max() - 1);
    // The subtraction happens in the wide type, which can hold a value below the 64-bit minimum;
    // the conversion then has to refuse it.
    EXPECT_FALSE(utc_time_from_wide(WideNanoseconds(std::numeric_limits<std::int64_t>::min()) - 1));
    // Two separate reasons for refusal: 1600 is a real year but lies before the range, while 31
    // April is inside the range but does not exist.
    EXPECT_FALSE(utc_time_from_civil({.year = 1600}).has_value());
    EXPECT_FALSE(utc_time_from_civil({.year = 2024, .month = 4, .day = 31}).has_value());
    EXPECT_TRUE(utc_time_from_civil({.year = 2024, .month = 4, .day = 30}).has_value());
}

}  // namespace
}  // namespace cobblestrand::support
