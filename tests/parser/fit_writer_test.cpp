/*
 * Exports small tracks with write_fit and checks the result in two ways: message by message
 * through the decoder, and byte for byte against a pinned dump. written() runs a file through one
 * decoder and keeps its bytes, its data messages and a trace of where definitions came; number()
 * and text() then read single fields by name. error_of() turns success and refusal alike into a
 * string, so one table can hold values on both sides of a limit. The helpers report trouble as
 * non-fatal failures and return what they have, so tests check sizes or use at() before relying on
 * a message.
 */
#include "parser/fit_writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "model/geo.h"
#include "parser/fit/crc.h"
#include "parser/fit/decoder.h"
#include "test_support/track_builder.h"

namespace cobblestrand::parser::fit_writer {
namespace {

using testing::timed_point;
using testing::track_of;
using testing::utc;

// Serves both as a bad input and as the result of number() for a missing field. It equals no
// number, itself included, so a comparison with an expected value fails instead of passing by
// chance.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A written file as the decoder sees it.
struct Decoded {
    std::string bytes;
    // Filled in file order. If decoding stops at an error, it holds the messages before that
    // point.
    fit::MessageList messages;
    // The data messages by global number in order, each marked "+" when a definition record
    // came right before it.
    std::string sequence;

    // Copies out the messages of one kind in file order, and gives an empty vector when there are
    // none. Callers take the first with at(0), so a missing message throws and fails the test
    // rather than reading past the end.
    std::vector<fit::DecodedMessage> all(std::uint16_t global_number) const {
        std::vector<fit::DecodedMessage> found;
        for (std::size_t i = 0; i < messages.size(); ++i) {
            if (messages[i].global_number() == global_number) {
                found.push_back(messages[i]);
            }
        }
        return found;
    }
};

// Writes the track and walks the file object by object. If the write fails, the result is empty;
// if decoding fails, it holds the bytes and what was decoded so far. Both cases also mark the test
// as failed.
Decoded written(const model::UnifiedTrack& track) {
    Decoded decoded;
    auto file = write_fit(track);
    if (!file.ok()) {
        ADD_FAILURE() << file.error().message;
        return decoded;
    }
    decoded.bytes = std::move(file).value();
    // One decoder must serve the whole file, since a data message is read with a definition that
    // came earlier, possibly several messages before.
    fit::Decoder decoder;
    // The span looks into decoded.bytes, so the string has to be moved into place first and stay
    // unchanged while the loop runs.
    std::span<const std::uint8_t> input(reinterpret_cast<const std::uint8_t*>(decoded.bytes.data()),
                                        decoded.bytes.size());
    // Remembers a definition until the next data message, which takes the "+" and clears it. A
    // definition followed by two records thus gives "+20 20".
    bool defined = false;
    while (!input.empty()) {
        const auto next = decoder.next(input);
        if (!next.ok()) {
            ADD_FAILURE() << next.error().text;
            return decoded;
        }
        if (next.value().kind == fit::ObjectKind::Definition) {
            defined = true;
        } else if (next.value().kind == fit::ObjectKind::DataMessage) {
            if (!decoded.sequence.empty()) {
                decoded.sequence += ' ';
            }
            // The parentheses are needed: without them the + would bind tighter than the
            // conditional, and the number would be joined to the empty string alone.
            decoded.sequence +=
                (defined ? "+" : "") + std::to_string(decoder.message().global_number());
            decoder.decode(decoder.message(), decoded.messages);
            defined = false;
        }
        // Moves on by the size of the object just read. Objects that are neither definitions nor
        // data messages, such as the file header, are passed over here without entering the trace.
        input = input.subspan(next.value().consumed);
    }
    return decoded;
}

// Gives the refusal message, or "no error" when the track is accepted. The error kind is checked
// here for each refusal, so the tables need to list just the text.
std::string error_of(const model::UnifiedTrack& track) {
    const auto file = write_fit(track);
    if (file.ok()) {
        return "no error";
    }
    EXPECT_EQ(file.error().kind, error::AppErrorKind::ExportError);
    return file.error().message;
}

// Reads a field as a number after the decoder has applied scale and offset. A missing field and
// one that isn't a number both give NaN.
double number(const fit::DecodedMessage& message, std::string_view name) {
    const auto value = message.find(name);
    return value.has_value() ? value->to_number().value_or(kNaN) : kNaN;
}

// Reads a field as text. The two fallbacks differ so that a failed comparison shows whether the
// field was missing or had another type.
std::string text(const fit::DecodedMessage& message, std::string_view name) {
    const auto value = message.find(name);
    return value.has_value() ? std::string(value->as_text().value_or("(not a text)")) : "(absent)";
}

// Points made with the default time share one second. The writer accepts equal times, so tests
// that don't care about time can leave it out.
model::TrackPoint at(double lat, double lon, std::string_view time = "2024-05-01T10:00:00Z") {
    return timed_point(lat, lon, time);
}

TEST(FitWriter, WritesOneFileWithAHeaderAndCrcsOfItsOwn) {
    const Decoded file = written(track_of({{at(46, 14)}}));
    const std::string& bytes = file.bytes;
    ASSERT_GT(bytes.size(), 16u);
    // The first byte, 0x0E, is the header length of 14, the same length that the CRC check below
    // runs over.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x0E\x20\x34\x08", 4));
    // The size is little-endian. A plain char may be signed, so without the inner casts a byte of
    // 0x80 or more would sign-extend and spoil the higher bits. The top byte is widened to 32
    // unsigned bits before the shift, which keeps it out of the sign bit of an int.
    const std::uint32_t data_size =
        static_cast<std::uint8_t>(bytes[4]) | static_cast<std::uint8_t>(bytes[5]) << 8 |
        static_cast<std::uint8_t>(bytes[6]) << 16 |
        static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[7])) << 24;
    // The size leaves out the 14 header bytes and the two bytes of the closing CRC.
    EXPECT_EQ(data_size, bytes.size() - 16);
    EXPECT_EQ(bytes.substr(8, 4), ".FIT");
    auto crc = [&](std::size_t length) {
        return fit::crc_of({reinterpret_cast<const std::uint8_t*>(bytes.data()), length});
    };
    // A CRC run over data followed by its own CRC, low byte first, comes to zero. Both checks use
    // this, so neither has to pick the stored value out of the bytes.
    EXPECT_EQ(crc(14), 0);  // the header CRC covers the twelve bytes before it
    EXPECT_EQ(crc(bytes.size()), 0);
    // In order: file id, device info, sport, timer start, record, timer stop, lap, session and
    // activity. The second event needs a new definition although its layout equals the first
    // one's, because the record's definition came between them.
    EXPECT_EQ(file.sequence, "+0 +23 +12 +21 +20 +21 +19 +18 +34");
}

// Every byte of one small file: a named ride of two segments whose points change their set of
// channels, so that each message kind, a definition per layout and both CRCs are pinned. Any change
// here is a change of the files that users export.
TEST(FitWriter, WritesTheSameBytesForTheSameTrack) {
    model::TrackPoint full = at(46.0, 14.0, "2024-05-01T10:00:00Z");
    full.elevation = 301.2;
    full.speed = 4.5;
    full.heart_rate = 121;
    full.cadence = 85;
    full.power = 230;
    full.temperature = -3.0;
    // Lacks five of the channels the first point has, so its record needs a shorter definition,
    // and the return to the full set after it needs the long one again.
    model::TrackPoint elevation_only = at(46.0005, 14.0007, "2024-05-01T10:00:05Z");
    elevation_only.elevation = 302.4;
    model::TrackPoint again = full;
    again.lat = 46.001;
    again.lon = 14.0014;
    // The segments lie 15 s apart, so elapsed time (20 s) and timer time (5 s) differ in the
    // summaries and a mix-up of the two would change the bytes.
    again.timestamp = utc("2024-05-01T10:00:20Z");
    model::UnifiedTrack track = track_of({{full, elevation_only}, {again}});
    track.metadata.name = "Loop";
    track.metadata.activity_type = "Ride";
    constexpr std::string_view kExpected =
        "0e203408e40100002e464954a514400000000004000100010284020284040486"
        "0004ff000000a0c69440400000170005fd04860001020202840402841b0d0700"
        "a0c6944000ff000000436f62626c65737472616e64004000000c000300010001"
        "01000305070002004c6f6f7000400000150003fd048600010001010000a0c694"
        "40000040000014000afd04860004850104850504864e04864904860301020401"
        "020702840d010100a0c69440610bb6204a9ff40900000000a60f000094110000"
        "7955e600fd400000140005fd04860004850104850504864e048600a5c69440ae"
        "22b620e9bff4094b1e0000ac0f0000400000150003fd048600010001010000a5"
        "c69440000400b4c69440000040000014000afd04860004850104850504864e04"
        "864904860301020401020702840d010100b4c69440fb39b62089e0f4094b1e00"
        "00a60f0000941100007955e600fd400000150003fd048600010001010000b4c6"
        "94400004400000130006fe0284fd0486020486070486080486090486000000b4"
        "c69440a0c69440204e0000881300004b1e000040000012000afe0284fd048602"
        "04860704860804860904860501000601001902841a0284000000b4c69440a0c6"
        "9440204e0000881300004b1e0000020000000100400000220004fd0486000486"
        "01028402010000b4c694408813000001000028c1";
    const Decoded file = written(track);
    std::string hex;
    for (const char byte : file.bytes) {
        constexpr std::string_view kDigits = "0123456789abcdef";
        // The cast keeps the index within 0 to 15: a negative char shifted right would stay
        // negative and index before the digits. A byte of 0xA5 gives digits 10 and 5, so "a5".
        hex.push_back(kDigits[static_cast<std::uint8_t>(byte) >> 4]);
        hex.push_back(kDigits[static_cast<std::uint8_t>(byte) & 0x0F]);
    }
    EXPECT_EQ(hex, kExpected);
}

TEST(FitWriter, WritesADefinitionOnlyWhereTheLayoutChanges) {
    // Opens the second segment with one channel more than the points around it, which forces a new
    // record definition both before and after it.
    model::TrackPoint with_heart_rate = at(46.002, 14, "2024-05-01T10:00:03Z");
    with_heart_rate.heart_rate = 120;
    const Decoded file = written(track_of({
        {at(46, 14, "2024-05-01T10:00:00Z"), at(46.001, 14, "2024-05-01T10:00:01Z"),
         at(46.001, 14, "2024-05-01T10:00:02Z")},
        {with_heart_rate, at(46.003, 14, "2024-05-01T10:00:04Z")},
    }));
    // The first three records share one definition. The stop of one segment and the start of the
    // next stand side by side, so the second of them needs none ("+21 21"). After that the heart
    // rate comes and goes, giving "+20 +20".
    EXPECT_EQ(file.sequence, "+0 +23 +12 +21 +20 20 20 +21 21 +20 +20 +21 +19 +18 +34");
}

TEST(FitWriter, WritesTheDescriptiveMessages) {
    model::UnifiedTrack track = track_of({{at(46, 14, "2024-05-01T10:00:00.900Z")}});
    track.metadata.activity_type = "Virtual Ride";
    const Decoded unnamed = written(track);
    const fit::DecodedMessage file_id = unnamed.all(fit::messages::kFileId).at(0);
    EXPECT_EQ(text(file_id, "type"), "activity");
    EXPECT_EQ(text(file_id, "manufacturer"), "development");
    EXPECT_EQ(number(file_id, "product"), 0.0);
    EXPECT_EQ(file_id.find("time_created")->as_date_time(), utc("2024-05-01T10:00:00Z"));
    const fit::DecodedMessage device = unnamed.all(fit::messages::kDeviceInfo).at(0);
    EXPECT_EQ(text(device, "product_name"), "Cobblestrand");
    EXPECT_EQ(text(device, "manufacturer"), "development");
    EXPECT_EQ(number(device, "device_index"), 0.0);
    const fit::DecodedMessage sport = unnamed.all(fit::messages::kSport).at(0);
    // Two fields, sport and sub-sport: an unset name is left out of the message, not written as an
    // empty text.
    EXPECT_EQ(sport.fields().size(), 2u);
    EXPECT_EQ(text(sport, "sport"), "cycling");
    EXPECT_EQ(text(sport, "sub_sport"), "virtual_activity");

    // A field's size is a single byte, so it holds at most 255 bytes. The closing null takes one
    // of them and leaves 254 for the name, counted in UTF-8 bytes and not in characters.
    track.metadata.name = std::string(254, 'n');
    const Decoded named = written(track);
    EXPECT_EQ(text(named.all(fit::messages::kSport).at(0), "name"), std::string(254, 'n'));
    track.metadata.name = std::string(255, 'n');
    EXPECT_EQ(error_of(track),
              "FIT names must be at most 254 UTF-8 bytes and contain no null characters");
    // The explicit length keeps the null in the string; from the literal alone it would end at
    // "a". Read back, a text field ends at its first null, so such a name would be cut short.
    track.metadata.name = std::string("a\0b", 3);
    EXPECT_EQ(error_of(track),
              "FIT names must be at most 254 UTF-8 bytes and contain no null characters");
}

// Labels match without regard to letter case, and several have a second form, such as "running"
// for "Run". Surrounding spaces aren't trimmed, so " Run" falls to generic like an unknown label.
TEST(FitWriter, ChoosesSportCodesFromTheActivityLabel) {
    const struct {
        std::optional<std::string> label;
        const char* sport;
        const char* sub_sport;
    } cases[] = {
        {"Run", "running", "generic"},
        {"RUN", "running", "generic"},
        {"running", "running", "generic"},
        {" Run", "generic", "generic"},
        {"Ride", "cycling", "generic"},
        {"CYCLING", "cycling", "generic"},
        {"walk", "walking", "generic"},
        {"Hiking", "hiking", "generic"},
        {"Swim", "swimming", "generic"},
        {"skiing", "alpine_skiing", "generic"},
        {"E-Bike Ride", "cycling", "e_bike_fitness"},
        {"virtual RIDE", "cycling", "virtual_activity"},
        {"Kayak", "generic", "generic"},
        {std::nullopt, "generic", "generic"},
    };
    for (const auto& c : cases) {
        model::UnifiedTrack track = track_of({{at(46, 14)}});
        track.metadata.activity_type = c.label;
        const Decoded file = written(track);
        // The codes stand in two messages, and both have to agree for each label.
        for (const auto global : {fit::messages::kSport, fit::messages::kSession}) {
            const fit::DecodedMessage message = file.all(global).at(0);
            EXPECT_EQ(text(message, "sport"), c.sport) << c.label.value_or("(none)");
            EXPECT_EQ(text(message, "sub_sport"), c.sub_sport) << c.label.value_or("(none)");
        }
    }
}

// A position is degrees * 2^31 / 180, so 45° gives 536870912. 180° would give 2^31, which a signed
// 32-bit field can't hold, and is written as -2^31, the same meridian. 179.99999999° lies about
// 0.12 below 2^31 and would round up to it; it stops at 2147483646, because 2147483647 is the
// value FIT reads as "no position".
TEST(FitWriter, StoresPositionsAsSemicirclesWithoutTheInvalidValue) {
    const struct {
        double degrees;
        std::int64_t semicircles;
    } cases[] = {
        {180.0, -2147483648LL}, {-180.0, -2147483648LL}, {179.99999999, 2147483646}, {0.0, 0},
        {90.0, 1073741824},     {-90.0, -1073741824},    {45.0, 536870912},
    };
    for (const auto& c : cases) {
        const bool latitude = std::fabs(c.degrees) <= 90.0;
        // Values beyond 90° can't be latitudes, so the latitude is 0 for them and just the
        // longitude is checked.
        const Decoded file = written(track_of({{at(latitude ? c.degrees : 0.0, c.degrees)}}));
        const fit::DecodedMessage record = file.all(fit::messages::kRecord).at(0);
        EXPECT_EQ(record.find("position_long")->as_signed(), c.semicircles) << c.degrees;
        if (latitude) {
            EXPECT_EQ(record.find("position_lat")->as_signed(), c.semicircles) << c.degrees;
        }
    }
}

TEST(FitWriter, WritesEachChannelTheWayItsFieldStoresIt) {
    model::TrackPoint point = at(46, 14);
    point.elevation = 100.0;
    point.speed = 4.2;
    // The largest values that fit: FIT keeps 255 in a one-byte field and 65535 in a two-byte field
    // to mean "absent". The cadence of 0 below is a real reading and has to survive as one.
    point.heart_rate = 254;
    point.cadence = 0;
    point.power = 65534;
    // Rounds to 126, the highest a signed byte can carry here, as 127 means "absent". At the other
    // end -128.4 rounds to -128, which is valid.
    point.temperature = 126.4;
    model::TrackPoint low = at(46, 14, "2024-05-01T10:00:01Z");
    // Altitude is stored with an offset of 500 m, so -500 becomes 0, the lowest value of the
    // unsigned field.
    low.elevation = -500.0;
    low.temperature = -128.4;
    const Decoded file = written(track_of({{point, low}}));
    const auto records = file.all(fit::messages::kRecord);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(number(records[0], "enhanced_altitude"), 100.0);
    EXPECT_EQ(number(records[0], "enhanced_speed"), 4.2);
    EXPECT_EQ(number(records[0], "heart_rate"), 254.0);
    EXPECT_EQ(number(records[0], "cadence"), 0.0);
    EXPECT_EQ(number(records[0], "power"), 65534.0);
    EXPECT_EQ(number(records[0], "temperature"), 126.0);
    EXPECT_EQ(number(records[1], "enhanced_altitude"), -500.0);
    EXPECT_EQ(number(records[1], "temperature"), -128.0);
    // A channel set on the first point must not carry over to the second, which lacks it.
    EXPECT_FALSE(records[1].find("enhanced_speed").has_value());
    EXPECT_FALSE(records[1].find("heart_rate").has_value());
    // Only the enhanced fields are written, not the 16-bit altitude and speed.
    EXPECT_FALSE(records[0].find(std::uint8_t{2}).has_value());
    EXPECT_FALSE(records[0].find(std::uint8_t{6}).has_value());
}

TEST(FitWriter, CountsDistanceWithinSegmentsAndTimerTimeOverThem) {
    // Three segments, the middle one empty; a pause of 86 s between the others.
    const model::UnifiedTrack track = track_of({
        {at(46.0, 14, "2024-05-01T10:00:00Z"), at(46.01, 14, "2024-05-01T10:00:10Z")},
        {},
        {at(47.0, 14, "2024-05-01T10:01:36Z"), at(47.0, 14.01, "2024-05-01T10:02:10Z")},
    });
    const Decoded file = written(track);
    const auto records = file.all(fit::messages::kRecord);
    ASSERT_EQ(records.size(), 4u);
    const double first = model::haversine_distance(46.0, 14, 46.01, 14);
    const double second = model::haversine_distance(47.0, 14, 47.0, 14.01);
    EXPECT_EQ(number(records[0], "distance"), 0.0);
    // Distance is stored in whole centimetres, so half a centimetre is the largest rounding error.
    EXPECT_NEAR(number(records[1], "distance"), first, 0.005);
    // The jump of about 110 km from one segment's end to the next one's start isn't counted; the
    // next segment starts from the running total.
    EXPECT_EQ(number(records[2], "distance"), number(records[1], "distance"));
    EXPECT_NEAR(number(records[3], "distance"), first + second, 0.005);
    // A start and a stop for the two segments that have points. The empty one adds no events.
    EXPECT_EQ(file.all(fit::messages::kEvent).size(), 4u);

    for (const auto global : {fit::messages::kLap, fit::messages::kSession}) {
        const fit::DecodedMessage summary = file.all(global).at(0);
        // Elapsed time runs from the first point to the last, 10:00:00 to 10:02:10. Timer time
        // adds up the segments, 10 s + 34 s = 44 s, which is the elapsed time less the pause of 86
        // s.
        EXPECT_EQ(number(summary, "total_elapsed_time"), 130.0);
        EXPECT_EQ(number(summary, "total_timer_time"), 44.0);
        EXPECT_NEAR(number(summary, "total_distance"), first + second, 0.005);
        EXPECT_EQ(summary.find("start_time")->as_date_time(), utc("2024-05-01T10:00:00Z"));
        EXPECT_EQ(summary.find("timestamp")->as_date_time(), utc("2024-05-01T10:02:10Z"));
    }
    const fit::DecodedMessage session = file.all(fit::messages::kSession).at(0);
    EXPECT_EQ(number(session, "first_lap_index"), 0.0);
    EXPECT_EQ(number(session, "num_laps"), 1.0);
    const fit::DecodedMessage activity = file.all(fit::messages::kActivity).at(0);
    EXPECT_EQ(number(activity, "total_timer_time"), 44.0);
    EXPECT_EQ(number(activity, "num_sessions"), 1.0);
    EXPECT_EQ(number(activity, "type"), 0.0);
}

TEST(FitWriter, RefusesWhatAFitActivityCannotHold) {
    // Applies a change to the second of two otherwise valid points, so the refusal has to come
    // from the point loop going past the first.
    auto with = [](auto change) {
        model::TrackPoint point = at(46, 14, "2024-05-01T10:00:01Z");
        change(point);
        return track_of({{at(46, 14), point}});
    };
    model::TrackPoint untimed = at(46, 14);
    untimed.timestamp.reset();
    const std::string heart_rate = "heart rate is outside the FIT range (0\u2013254)";
    // Times are counted in whole seconds from the FIT epoch in 32 bits with the top value
    // reserved, so 06:28:14 is the last and 06:28:15 is refused. Order is compared in those
    // seconds too: 12:00:00.9 followed by 12:00:00.1 is one second twice, not a step back. The two
    // rows with 1980 show that the first faulty point decides the message, as points are checked
    // in turn and not first for missing times.
    const struct {
        const char* name;
        // Distance has to fit 32 bits of centimetres, about 42,950 km. The legs of the distance
        // row are half the globe, some 20,015 km, so the third one passes the limit. Elapsed time
        // has to fit 32 bits of milliseconds, about 49.7 days; the 50-day row uses two one-point
        // segments, so that its timer time stays 0 and elapsed time alone is too large.
        model::UnifiedTrack track;
        // Limits apply to the rounded, stored value. A speed of -0.0004 rounds to 0 and passes,
        // while -0.0005 is -0.5 thousandths, rounds away from zero to -1 and fails. In the same
        // way a temperature of 126.5 becomes 127, the reserved value, and an elevation of -500.1
        // becomes -1.
        std::string error;
    } cases[] = {
        {"no segments", model::UnifiedTrack{}, "Cannot export an empty track as FIT"},
        {"only empty segments", track_of({{}, {}}), "Cannot export an empty track as FIT"},
        {"untimed, then 1980", track_of({{untimed, at(46, 14, "1980-01-01T00:00:00Z")}}),
         "FIT activity export requires a timestamp on every point. Export as GPX instead."},
        {"1980, then untimed", track_of({{at(46, 14, "1980-01-01T00:00:00Z"), untimed}}),
         "A timestamp is outside the FIT date range"},
        {"a second before the FIT epoch", track_of({{at(46, 14, "1989-12-30T23:59:59Z")}}),
         "A timestamp is outside the FIT date range"},
        {"the FIT epoch", track_of({{at(46, 14, "1989-12-31T00:00:00Z")}}), "no error"},
        {"the last FIT time", track_of({{at(46, 14, "2126-02-06T06:28:14Z")}}), "no error"},
        {"after the last FIT time", track_of({{at(46, 14, "2126-02-06T06:28:15Z")}}),
         "A timestamp is outside the FIT date range"},
        {"backwards across segments",
         track_of({{at(46, 14, "2024-05-01T10:00:05Z")}, {at(46, 14, "2024-05-01T10:00:04Z")}}),
         "FIT activity export requires timestamps in chronological order"},
        {"equal times", track_of({{at(46, 14), at(46, 14)}}), "no error"},
        {"backwards within one second",
         track_of({{at(46, 14, "2024-05-01T12:00:00.9Z"), at(46, 14, "2024-05-01T12:00:00.1Z")}}),
         "no error"},
        {"latitude 90.000001", with([](auto& p) { p.lat = 90.000001; }),
         "A track point has invalid GPS coordinates"},
        {"longitude not a number", with([](auto& p) { p.lon = kNaN; }),
         "A track point has invalid GPS coordinates"},
        {"longitude -180.5", with([](auto& p) { p.lon = -180.5; }),
         "A track point has invalid GPS coordinates"},
        {"distance of 43,000 km",
         track_of({{at(0, 0), at(0, 180, "2024-05-01T10:00:01Z"), at(0, 0, "2024-05-01T10:00:02Z"),
                    at(0, 180, "2024-05-01T10:00:03Z"), at(0, 0, "2024-05-01T10:00:04Z")}}),
         "distance is outside the FIT range"},
        {"elevation -500.1", with([](auto& p) { p.elevation = -500.1; }),
         "elevation is outside the FIT range"},
        {"elevation not a number", with([](auto& p) { p.elevation = kNaN; }),
         "elevation is outside the FIT range"},
        {"speed -0.0005", with([](auto& p) { p.speed = -0.0005; }),
         "speed is outside the FIT range"},
        {"speed -0.0004", with([](auto& p) { p.speed = -0.0004; }), "no error"},
        {"heart rate 255", with([](auto& p) { p.heart_rate = 255; }), heart_rate},
        {"cadence 255", with([](auto& p) { p.cadence = 255; }),
         "cadence is outside the FIT range (0\u2013254)"},
        {"power 65535", with([](auto& p) { p.power = 65535; }), "Power is outside the FIT range"},
        {"temperature 126.5", with([](auto& p) { p.temperature = 126.5; }),
         "Temperature is outside the FIT range"},
        {"temperature -128.5", with([](auto& p) { p.temperature = -128.5; }),
         "Temperature is outside the FIT range"},
        {"temperature infinite",
         with([](auto& p) { p.temperature = std::numeric_limits<double>::infinity(); }),
         "Temperature is outside the FIT range"},
        {"elevation before heart rate", with([](auto& p) {
             // Both channels are out of range, and the message must name the elevation, so the
             // order of the channel checks is part of what users see.
             p.elevation = -600;
             p.heart_rate = 300;
         }),
         "elevation is outside the FIT range"},
        {"latitude 91", track_of({{at(91, 14)}}), "A track point has invalid GPS coordinates"},
        {"elapsed time of 50 days",
         track_of({{at(46, 14, "2024-01-01T00:00:00Z")}, {at(46, 14, "2024-02-20T00:00:00Z")}}),
         "elapsed time is outside the FIT range"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(error_of(c.track), c.error) << c.name;
    }
    EXPECT_EQ(heart_rate,
              "heart rate is outside the FIT range (0\xE2\x80\x93"
              "254)");

    // The name is checked before any point.
    model::UnifiedTrack bad_name = track_of({{at(91, 14)}});
    bad_name.metadata.name = std::string(300, 'x');
    EXPECT_EQ(error_of(bad_name),
              "FIT names must be at most 254 UTF-8 bytes and contain no null characters");
}

}  // namespace
}  // namespace cobblestrand::parser::fit_writer
