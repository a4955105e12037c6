// A track written as FIT and read back keeps every channel within what FIT stores.
#include <gtest/gtest.h>

#include <cmath>

#include "parser/fit_reader.h"
#include "parser/fit_writer.h"
#include "test_support/track_builder.h"

namespace cobblestrand::parser {
namespace {

using testing::timed_point;
using testing::track_of;
using testing::utc;

// Writes the track to FIT bytes and parses them back. A failure in either step is recorded with
// its message but doesn't stop the test; the caller gets an empty track, so checks on the segment
// count must come before any indexing.
model::UnifiedTrack round_trip(const model::UnifiedTrack& track) {
    const auto file = fit_writer::write_fit(track);
    if (!file.ok()) {
        ADD_FAILURE() << file.error().message;
        return {};
    }
    auto read = fit_reader::parse_fit(file.value());
    if (!read.ok()) {
        ADD_FAILURE() << read.error().message;
        return {};
    }
    // The result is left non-const so that the track can be moved out of it.
    return std::move(read).value();
}

TEST(FitRoundTrip, KeepsEveryChannelWithinTheResolutionOfItsField) {
    model::TrackPoint full = timed_point(46.0512345678, 14.5067891234, "2024-05-01T10:00:00.750Z");
    full.elevation = 301.37;
    full.speed = 5.4321;
    full.heart_rate = 142;
    full.cadence = 88;
    full.power = 1234;
    full.temperature = 21.6;
    // At exactly 180° the semicircle count would be 2^31, one more than a signed 32-bit field
    // holds, so this point exercises the wrap to the other sign.
    model::TrackPoint bare = timed_point(-33.9, 180.0, "2024-05-01T10:00:02Z");
    model::TrackPoint second_segment = timed_point(-33.8, -179.9, "2024-05-01T10:05:00Z");
    second_segment.elevation = -420.0;
    second_segment.temperature = -3.5;

    // The empty middle segment leaves no trace in the file, which is why two segments are expected
    // back, not three.
    model::UnifiedTrack track = track_of({{full, bare}, {}, {second_segment}});
    track.metadata.name = "Lunch ride \u00e0 V\u00e9lo";
    track.metadata.activity_type = "E-Bike Ride";
    track.metadata.description = "lost in FIT";
    track.metadata.creator = "someone";
    track.metadata.extensions["fit_skipped_records"] = "4";
    track.track_extensions.push_back("<x/>");

    const model::UnifiedTrack back = round_trip(track);
    ASSERT_EQ(back.segments.size(), 2u);
    ASSERT_EQ(back.segments[0].points.size(), 2u);
    ASSERT_EQ(back.segments[1].points.size(), 1u);
    // One semicircle in degrees, about 8.4e-8. Rounding to the nearest one is off by at most half
    // of it, hence the tolerance below.
    constexpr double kSemicircle = 180.0 / 2147483648.0;

    const model::TrackPoint& p = back.segments[0].points[0];
    EXPECT_NEAR(p.lat, full.lat, kSemicircle / 2);
    EXPECT_NEAR(p.lon, full.lon, kSemicircle / 2);
    // Altitude is stored in steps of 0.2 m from -500 m: (301.37 + 500) * 5 = 4006.85 becomes 4007
    // and reads back as 301.4, within half a step.
    EXPECT_NEAR(*p.elevation, 301.37, 0.1);
    EXPECT_NEAR(*p.speed, 5.4321, 0.0005);
    EXPECT_EQ(p.heart_rate, 142);
    EXPECT_EQ(p.cadence, 88);
    EXPECT_EQ(p.power, 1234);
    EXPECT_EQ(p.temperature, 22.0);
    // The 750 ms are cut off, not rounded up to the next second.
    EXPECT_EQ(p.timestamp, utc("2024-05-01T10:00:00Z"));

    const model::TrackPoint& q = back.segments[0].points[1];
    EXPECT_EQ(q.lon, -180.0);  // 180° is written as the same meridian, -180°
    EXPECT_EQ(q.elevation, std::nullopt);
    EXPECT_EQ(q.speed, std::nullopt);
    EXPECT_EQ(q.heart_rate, std::nullopt);
    EXPECT_EQ(q.temperature, std::nullopt);

    const model::TrackPoint& r = back.segments[1].points[0];
    EXPECT_NEAR(*r.elevation, -420.0, 1e-9);
    EXPECT_EQ(r.temperature, -4.0);  // halves round away from zero

    EXPECT_EQ(back.metadata.name, track.metadata.name);
    EXPECT_EQ(back.metadata.activity_type, "E-Bike Ride");
    // The creator read back is the manufacturer that the writer puts in the file, so "someone" is
    // lost.
    EXPECT_EQ(back.metadata.creator, "development");
    EXPECT_EQ(back.metadata.start_time, utc("2024-05-01T10:00:00Z"));
    EXPECT_EQ(back.metadata.description, std::nullopt);
    EXPECT_TRUE(back.metadata.extensions.empty());
    EXPECT_TRUE(back.track_extensions.empty());
}

TEST(FitRoundTrip, KeepsTheLabelsFitCanNameAndCallsTheRestOther) {
    const struct {
        std::optional<std::string> label;
        const char* back;
    } cases[] = {
        {"Run", "Run"},
        {"Ride", "Ride"},
        {"Walk", "Walk"},
        {"Hike", "Hike"},
        {"Swim", "Swim"},
        {"Ski", "Ski"},
        {"E-Bike Ride", "E-Bike Ride"},
        {"Virtual Ride", "Virtual Ride"},
        {"running", "Run"},
        {"Kayak", "Other"},
        {std::nullopt, "Other"},
    };
    // Labels needn't come back as they went in: "running" returns as "Run", and a track with no
    // label gains "Other" because a generic sport is written for it.
    for (const auto& c : cases) {
        model::UnifiedTrack track = track_of({{timed_point(46, 14, "2024-05-01T10:00:00Z")}});
        track.metadata.activity_type = c.label;
        EXPECT_EQ(round_trip(track).metadata.activity_type, c.back) << c.label.value_or("(none)");
    }
}

}  // namespace
}  // namespace cobblestrand::parser
