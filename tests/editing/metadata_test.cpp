/*
 * Exercises two edits on a track: an update that exchanges one metadata field with a caller's
 * slot, and a shift that adds seconds to the start time and to the timed points. An update leaves
 * the former value in the slot as text, and its undo is the same call with that text as the new
 * value, while a shift is undone by the negated offset. The tests therefore run calls in pairs and
 * compare the track with its first state. Either edit can be refused, and the track must then be
 * exactly what it was.
 */
#include "editing/metadata.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "support/utc_time.h"
#include "test_support/track_builder.h"

namespace cobblestrand::editing::metadata {
namespace {

using support::UtcTime;
using testing::point;
using testing::timed_point;
using testing::track_of;
using testing::utc;

// Takes a raw nanosecond count, which reaches both ends of the 64-bit range without going through
// the text parser that the tests exercise.
UtcTime at_nanoseconds(std::int64_t ns) { return UtcTime(std::chrono::nanoseconds(ns)); }

TEST(MetadataUpdate, TextFieldsSwapValuesWithTheSlot) {
    const struct {
        MetadataField field;
        // A pointer to member lets one loop check the three text fields, so a field wired to the
        // wrong member shows up as a mismatch.
        std::optional<std::string> model::TrackMetadata::*member;
    } fields[] = {
        {MetadataField::Name, &model::TrackMetadata::name},
        {MetadataField::ActivityType, &model::TrackMetadata::activity_type},
        {MetadataField::Description, &model::TrackMetadata::description},
    };
    // No value and an empty text are different values here. All nine pairs of before and after run
    // for each field, including those where nothing changes.
    const std::optional<std::string> values[] = {std::nullopt, "", "Morning ride"};
    for (const auto& f : fields) {
        for (const auto& before : values) {
            for (const auto& after : values) {
                model::UnifiedTrack track;
                track.metadata.*f.member = before;
                track.metadata.creator = "device";
                // A leftover text in the slot proves that it is overwritten even when the field
                // had no value before.
                std::optional<std::string> old_value = "stale";
                ASSERT_TRUE(apply_metadata_update(track, f.field, old_value, after).ok());
                EXPECT_EQ(track.metadata.*f.member, after) << "an empty text stays a text";
                EXPECT_EQ(old_value, before);

                // The undo passes the kept value as the new one. The slot then receives what the
                // track held, which is the value a redo needs.
                std::optional<std::string> new_value = after;
                ASSERT_TRUE(apply_metadata_update(track, f.field, new_value, old_value).ok());
                EXPECT_EQ(track.metadata.*f.member, before);
                EXPECT_EQ(new_value, after);
                // A field that no update names must come through both calls untouched.
                EXPECT_EQ(track.metadata.creator, "device");
            }
        }
    }
}

TEST(MetadataUpdate, StartTimeIsReadAsRfc3339AndKeptAsTimeText) {
    const struct {
        std::optional<std::string> value;
        // The time is kept in UTC, so 10:00 at +02:00 is stored as 08:00. No value means that the
        // start time ends up unset: text that cannot be read as a date is accepted and clears it.
        std::optional<std::string> stored;  // as time text
    } cases[] = {
        {"2024-05-01T10:00:00+02:00", "2024-05-01T08:00:00+00:00"},
        {"2024-05-01T10:00:00.123Z", "2024-05-01T10:00:00.123+00:00"},
        {"not a date", std::nullopt},
        {"2024-05-01T10:00:00", std::nullopt},      // no offset
        {"+002024-05-01T10:00:00Z", std::nullopt},  // RFC 3339 writes such a year in four digits
        {"+010000-02-30T00:00:00Z", std::nullopt},  // no such day
        // Just inside the range, once converted to UTC.
        {"2262-04-12T01:00:00+02:00", "2262-04-11T23:00:00+00:00"},
        {"1677-09-21T00:12:44Z", "1677-09-21T00:12:44+00:00"},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value.value_or("none"));
        // The point carries a time of its own to show that this edit touches the metadata alone,
        // unlike a shift.
        model::UnifiedTrack track = track_of({{timed_point(0, 0, "2024-01-01T00:00:00Z")}});
        const UtcTime former = utc("2023-07-07T07:07:07.5Z");
        track.metadata.start_time = former;
        std::optional<std::string> old_value;
        ASSERT_TRUE(
            apply_metadata_update(track, MetadataField::StartTime, old_value, c.value).ok());
        // Half a second is written with three fraction digits, so .5 comes back as .500.
        EXPECT_EQ(old_value, "2023-07-07T07:07:07.500+00:00");
        std::optional<std::string> stored;
        if (track.metadata.start_time.has_value()) {
            stored = support::time_text(*track.metadata.start_time);
        }
        EXPECT_EQ(stored, c.stored);
        EXPECT_EQ(track.segments[0].points[0].timestamp, utc("2024-01-01T00:00:00Z"))
            << "no point moves";

        // The slot starts with the text as typed but ends with the text of the stored time:
        // 10:00+02:00 returns as 08:00+00:00, and "not a date" returns as no value.
        std::optional<std::string> new_value = c.value;
        ASSERT_TRUE(
            apply_metadata_update(track, MetadataField::StartTime, new_value, old_value).ok());
        EXPECT_EQ(track.metadata.start_time, former);
        EXPECT_EQ(new_value, c.stored) << "the value as read back from the track";
    }
}

// A date the program cannot hold was taken as no date and unset the start time without a word.
TEST(MetadataUpdate, AStartTimeOutsideTheRangeIsRefusedAndChangesNothing) {
    // Signed 64-bit nanoseconds around 1970 end about 0.85 s after 2262-04-11T23:47:16Z and begin
    // about 0.15 s after 1677-09-21T00:12:43Z. The second just outside each end is therefore
    // listed. The text with an offset of +02:00 means 00:00:00 UTC, almost 13 minutes too early.
    const char* texts[] = {
        "1600-01-01T00:00:00Z",
        "9999-12-31T23:59:59Z",
        "0000-01-01T00:00:00Z",
        "1677-09-21T00:12:43Z",
        "2262-04-11T23:47:17Z",
        "1677-09-21T02:00:00+02:00",  // in range as written, not in UTC
        // As the page's date type writes a year beyond four digits.
        "+010000-01-01T00:00:00.000Z",
        "-000001-12-31T23:00:00.000Z",
        "+275760-09-13T00:00:00.000Z",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        model::UnifiedTrack track = track_of({{timed_point(0, 0, "2024-01-01T00:00:00Z")}});
        track.metadata.start_time = utc("2023-07-07T07:07:07.5Z");
        const model::UnifiedTrack before = track;
        // The slot must keep this text on a refusal. Writing the former value before the new one
        // is checked would change the record although no edit took place.
        std::optional<std::string> slot = "stale";
        const auto refused = apply_metadata_update(track, MetadataField::StartTime, slot, text);
        ASSERT_FALSE(refused.ok());
        EXPECT_EQ(refused.error(),
                  "The start time must lie between 1677-09-21T00:12:44Z and 2262-04-11T23:47:16Z");
        EXPECT_EQ(track.metadata.start_time, before.metadata.start_time);
        EXPECT_EQ(slot, "stale");
    }
}

// The undo sets the start time from the text the edit kept; every time must survive that.
TEST(MetadataUpdate, StartTimeTextReadsBackOverTheWholeRange) {
    using Limits = std::numeric_limits<std::int64_t>;
    // The ends and their neighbours catch overflow in the conversion to text and back. The count
    // -1 is the last nanosecond of 1969, where rounding towards zero instead of down would pick
    // the wrong second.
    std::vector<UtcTime> times = {at_nanoseconds(Limits::min()),
                                  at_nanoseconds(Limits::max()),
                                  at_nanoseconds(-1),
                                  at_nanoseconds(0),
                                  at_nanoseconds(1),
                                  at_nanoseconds(Limits::min() + 1),
                                  at_nanoseconds(Limits::max() - 1),
                                  utc("2016-12-31T23:59:60Z")};
    // The fixed seed gives the same times on every run, so a failure can be repeated.
    std::mt19937_64 random(20240501);
    for (int i = 0; i < 20000; ++i) {
        // The unsigned value is reinterpreted as signed, which spreads the times over both halves
        // of the range, before and after 1970.
        auto ns = static_cast<std::int64_t>(random());
        // Also whole seconds, milliseconds and microseconds, which take fewer fraction digits.
        const std::int64_t units[] = {1, 1'000, 1'000'000, 1'000'000'000};
        // The remainder has the sign of ns, so the subtraction moves towards zero and cannot leave
        // the range: with a unit of 1000, -1500 becomes -1000. Each of the four units gets 5000
        // times.
        ns -= ns % units[i % 4];
        times.push_back(at_nanoseconds(ns));
    }
    for (const UtcTime time : times) {
        model::UnifiedTrack track;
        track.metadata.start_time = time;
        std::optional<std::string> old_value;
        // Clearing the field moves the start time into the slot as text, and the second call must
        // rebuild it from that text alone.
        ASSERT_TRUE(
            apply_metadata_update(track, MetadataField::StartTime, old_value, std::nullopt).ok());
        std::optional<std::string> new_value;
        ASSERT_TRUE(
            apply_metadata_update(track, MetadataField::StartTime, new_value, old_value).ok());
        // An assertion stops at the first bad time instead of reporting up to 20008 of them, and
        // it prints the text that failed.
        ASSERT_EQ(track.metadata.start_time, time) << old_value.value_or("none");
    }
}

TEST(ShiftTimestamps, MovesTheStartTimeAndEveryTimedPoint) {
    // The untimed point and the empty segment lie between the timed points, so the shift has to
    // step over both and still reach the last segment.
    model::UnifiedTrack track = track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z"), point(0, 1)},
                                          {},
                                          {timed_point(0, 2, "2024-05-01T10:00:01.5Z")}});
    track.metadata.start_time = utc("2024-05-01T09:59:00Z");
    const model::UnifiedTrack before = track;

    ASSERT_TRUE(apply_shift_timestamps(track, 3600).ok());
    EXPECT_EQ(track.metadata.start_time, utc("2024-05-01T10:59:00Z"));
    EXPECT_EQ(track.segments[0].points[0].timestamp, utc("2024-05-01T11:00:00Z"));
    EXPECT_EQ(track.segments[0].points[1].timestamp, std::nullopt);
    EXPECT_EQ(track.segments[2].points[0].timestamp, utc("2024-05-01T11:00:01.5Z"));

    // The opposite shift must restore the track exactly, fractions of a second included, because
    // no record of the former times is kept.
    ASSERT_TRUE(apply_shift_timestamps(track, -3600).ok());
    EXPECT_EQ(track, before);
    ASSERT_TRUE(apply_shift_timestamps(track, 0).ok());
    EXPECT_EQ(track, before);
}

// Four centuries are more nanoseconds than 64 bits hold; the shift must still work both ways.
TEST(ShiftTimestamps, ShiftsFurtherThanSixtyFourBitsOfNanoseconds) {
    // The Gregorian calendar repeats every 146097 days, which makes 12622780800 seconds. As
    // nanoseconds that exceeds the 64-bit limit of about 9223372036 seconds, yet both 1700 and
    // 2100 lie within the range.
    const std::int64_t four_centuries = std::int64_t{146'097} * 86'400;
    model::UnifiedTrack track = track_of({{timed_point(0, 0, "1700-01-01T00:00:00Z")}});
    ASSERT_TRUE(apply_shift_timestamps(track, four_centuries).ok());
    EXPECT_EQ(track.segments[0].points[0].timestamp, utc("2100-01-01T00:00:00Z"));
    ASSERT_TRUE(apply_shift_timestamps(track, -four_centuries).ok());
    EXPECT_EQ(track.segments[0].points[0].timestamp, utc("1700-01-01T00:00:00Z"));
}

TEST(ShiftTimestamps, RefusesShiftsOutOfRangeAndChangesNothing) {
    using Limits = std::numeric_limits<std::int64_t>;
    // Without a time to move, only the bound on the offset itself can cause a refusal.
    const model::UnifiedTrack untimed = track_of({{point(0, 0)}});
    const model::UnifiedTrack timed =
        track_of({{point(0, 0), timed_point(0, 1, "2024-05-01T10:00:00Z")}});
    // Only the start time is near the end here. One more second gives 23:47:17, which is past the
    // last time that fits.
    model::UnifiedTrack started = untimed;
    started.metadata.start_time = utc("2262-04-11T23:47:16Z");
    // The first point could take the shift and the last one cannot. Every time has to be checked
    // before the first is written, or a refusal would leave the track half shifted.
    const model::UnifiedTrack near_the_end = track_of(
        {{timed_point(0, 0, "2000-01-01T00:00:00Z")}, {timed_point(0, 1, "2262-04-11T23:47:16Z")}});
    const struct {
        const char* name;
        model::UnifiedTrack track;
        std::int64_t offset;
    } cases[] = {
        {"just beyond the bound, untimed", untimed, kMaxShiftSeconds + 1},
        {"just below the bound, untimed", untimed, -kMaxShiftSeconds - 1},
        {"the smallest offset", untimed, Limits::min()},
        {"the largest offset", timed, Limits::max()},
        // Its nanoseconds wrap in 64 bits to a shift back to 1732, which would pass unnoticed.
        {"nanoseconds beyond 64 bits", timed, 9'223'372'037},
        {"before 1677", timed, -11'000'000'000},
        {"a start time past 2262", started, 1},
        {"the last point past 2262", near_the_end, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The edit works on a copy so that the case still holds the original to compare with.
        model::UnifiedTrack track = c.track;
        const auto shifted = apply_shift_timestamps(track, c.offset);
        ASSERT_FALSE(shifted.ok());
        EXPECT_EQ(track, c.track);
    }
    // The message shows the bound plus one, so the bound is 9223372036854775, the 64-bit maximum
    // divided by 1000 and rounded down.
    model::UnifiedTrack track = untimed;
    EXPECT_EQ(apply_shift_timestamps(track, kMaxShiftSeconds + 1).error(),
              "Cannot shift timestamps by 9223372036854776 seconds: the times would leave the "
              "supported range (1677 to 2262)");
    // The bound itself is accepted, but only because this track has no time that the shift would
    // carry out of range.
    EXPECT_TRUE(apply_shift_timestamps(track, kMaxShiftSeconds).ok()) << "no time to move";
}

}  // namespace
}  // namespace cobblestrand::editing::metadata
