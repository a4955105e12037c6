/*
 * Builds small tracks in memory, turns them into summaries with to_summary, and checks the values
 * and the JSON written from them. A track is a list of segments and a segment a list of points, so
 * the tables vary places, times and empty segments and watch which members go absent. An absent
 * value is an empty optional in TrackSummary and null in the JSON, while counts and flags fall
 * back to 0 and false. The last test leaves summaries and checks that cloned metadata can be
 * changed apart from its source.
 */
#include "model/summary.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "model/geo.h"
#include "model/track.h"
#include "support/json_writer.h"
#include "test_support/track_builder.h"

namespace cobblestrand::model {
namespace {

using testing::point;
using testing::timed_point;
using testing::track_of;
using testing::utc;

TEST(Summary, EmptyTrackStillWritesAllSixteenMembers) {
    const UnifiedTrack track;
    // The adjacent literals join into one string, so this pins the order of the members as well as
    // which of them are null and which are 0 or false when there is nothing to report.
    EXPECT_EQ(
        track.to_summary("track_1").to_reply_body(),
        R"({"id":"track_1","name":null,"activity_type":null,"start_time":null,)"
        R"("duration_seconds":null,"distance_meters":null,"point_count":0,"segment_count":0,)"
        R"("has_heart_rate":false,"has_power":false,"has_cadence":false,"has_elevation":false,)"
        R"("has_temperature":false,"has_speed":false,"source_path":null,"skipped_fit_records":0})");
}

TEST(Summary, CountsPointsAndSegmentsAndMeasuresWithinSegmentsOnly) {
    const double kOneDegree = 6371008.8 * M_PI / 180;
    // A distance is expected only where two different places follow each other within one segment:
    // identical positions give no value rather than 0. In the last row the first segment measures
    // one degree from longitude 0 to 1, its third point has no place, and the second segment keeps
    // a single usable point. The total stays one degree, and nothing bridges the gap from
    // longitude 1 to 5, though the five points still count.
    const struct {
        const char* name;
        UnifiedTrack track;
        std::uint64_t points;
        std::uint64_t segments;
        std::optional<double> distance;
    } cases[] = {
        {"three empty segments", track_of({{}, {}, {}}), 0, 3, std::nullopt},
        {"one point", track_of({{point(46, 14)}}), 1, 1, std::nullopt},
        {"two far segments of one point", track_of({{point(0, 0)}, {point(10, 10)}}), 2, 2,
         std::nullopt},
        {"two identical positions", track_of({{point(46, 14), point(46, 14)}}), 2, 1, std::nullopt},
        {"one degree of latitude", track_of({{point(0, 0), point(1, 0)}}), 2, 1, kOneDegree},
        {"empty segment between",
         track_of({{point(0, 0), point(1, 0)}, {}, {point(5, 5), point(6, 5)}}), 4, 3,
         2 * kOneDegree},
        {"not a number", track_of({{point(0, 0), point(std::nan(""), 0)}}), 2, 1, std::nullopt},
        {"no place to end one segment and start the next",
         track_of({{point(0, 0), point(0, 1), point(91, 2)}, {point(0, 1e20), point(0, 5)}}), 5, 2,
         kOneDegree},
    };
    for (const auto& c : cases) {
        const TrackSummary summary = c.track.to_summary("t");
        EXPECT_EQ(summary.point_count, c.points) << c.name;
        EXPECT_EQ(summary.segment_count, c.segments) << c.name;
        if (c.distance.has_value()) {
            // An assertion, not an expectation, because the next line dereferences the optional.
            ASSERT_TRUE(summary.distance_meters.has_value()) << c.name;
            EXPECT_NEAR(*summary.distance_meters, *c.distance, 1e-6) << c.name;
        } else {
            EXPECT_FALSE(summary.distance_meters.has_value()) << c.name;
        }
    }
}

// A walk of five points a degree apart along the equator, one of them thrown off the earth as a
// receiver or a file may throw it: the walk is measured as if the point were not there.
TEST(Summary, PassesOverAPointWithoutAPlaceOnTheEarth) {
    const double kOneDegree = 6371008.8 * M_PI / 180;
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        const char* name;
        bool latitude;  // which coordinate is thrown off
        double value;
    } thrown[] = {
        {"lat 91", true, 91},
        {"lon 1e20", false, 1e20},
        {"lon 180.0000001", false, 180.0000001},
        {"lat NaN", true, std::nan("")},
        {"lon NaN", false, std::nan("")},
        {"lat inf", true, kInfinity},
        {"lon -inf", false, -kInfinity},
    };
    // The degrees left once the point is passed over. Dropping longitude 0 or 4 shortens the walk
    // to three steps, but dropping longitude 2 leaves the step from 1 to 3, two degrees long, so
    // the total is still 4.
    const struct {
        const char* name;
        std::size_t index;
        double degrees;
    } places[] = {{"at the start", 0, 3}, {"in the middle", 2, 4}, {"at the end", 4, 3}};
    for (const auto& off : thrown) {
        for (const auto& place : places) {
            std::vector<TrackPoint> walk;
            for (int i = 0; i < 5; ++i) {
                walk.push_back(point(0, i));
            }
            // The copy has to be taken before the coordinate is overwritten below: this walk lacks
            // the point altogether, while the other one keeps it with a bad value.
            std::vector<TrackPoint> without = walk;
            without.erase(without.begin() + static_cast<std::ptrdiff_t>(place.index));
            (off.latitude ? walk[place.index].lat : walk[place.index].lon) = off.value;

            const auto distance = track_of({walk}).to_summary("t").distance_meters;
            ASSERT_TRUE(distance.has_value()) << off.name << " " << place.name;
            EXPECT_NEAR(*distance, place.degrees * kOneDegree, 1e-6)
                << off.name << " " << place.name;
            // Compared without a tolerance: passing over the point must lead to the same steps,
            // added in the same order, as a walk that never had it.
            EXPECT_EQ(distance, track_of({without}).to_summary("t").distance_meters)
                << off.name << " " << place.name;
        }
    }
}

// Every step in its order, as the summary has always added them: a track whose points all have a
// place, the poles and the date line among them, keeps its distance to the last bit.
TEST(Summary, MeasuresATrackWhosePointsAllHaveAPlaceStepByStepInOrder) {
    std::vector<TrackPoint> wander;
    for (int i = 0; i < 500; ++i) {
        wander.push_back(point(46.0 + std::sin(i * 0.37) * 0.01 + i * 1e-5,
                               14.0 + std::cos(i * 0.11) * 0.02 - i * 3e-6));
    }
    // The empty segment must add nothing. The later segments touch both poles and step from
    // longitude -180 to 180, which is the same place, so a range check that left out its end
    // values would drop these points and change the sum.
    const UnifiedTrack track = track_of({wander,
                                         {},
                                         {point(90, 0), point(89.5, 180), point(-90, -180)},
                                         {point(0, -180), point(0, 180), point(0.25, 179.75)}});
    // One running sum goes through the segments in order. Floating-point addition depends on its
    // order, so subtotals for the segments, added afterwards, could differ in the last bits and
    // fail the exact comparison below.
    double expected = 0.0;
    for (const TrackSegment& segment : track.segments) {
        // Starting at 1 pairs a point with the one before it, and leaves segments of no point or
        // one point without a step.
        for (std::size_t i = 1; i < segment.points.size(); ++i) {
            const TrackPoint& a = segment.points[i - 1];
            const TrackPoint& b = segment.points[i];
            expected += haversine_distance(a.lat, a.lon, b.lat, b.lon);
        }
    }
    const auto distance = track.to_summary("t").distance_meters;
    ASSERT_TRUE(distance.has_value());
    EXPECT_EQ(*distance, expected);
}

TEST(Summary, StartTimeAndDurationComeFromTheFirstAndLastTimedPoints) {
    // First and last mean order in the track, not earliest and latest. In the backwards row the
    // last time is a minute before the first, so there is no duration, neither -60 nor the hour to
    // the point between. The 1.5 s row spans an empty segment and passes over the untimed points
    // around its last time. A span of 0.9999 ms also gives no duration. Start times are written
    // with +00:00 in place of Z, and with three decimals where there is a fraction.
    const struct {
        const char* name;
        UnifiedTrack track;
        std::optional<std::string> start;
        std::optional<double> duration;
    } cases[] = {
        {"untimed", track_of({{point(0, 0), point(0, 1)}}), std::nullopt, std::nullopt},
        {"one timed point", track_of({{point(0, 0), timed_point(0, 1, "2024-05-01T10:00:00Z")}}),
         "2024-05-01T10:00:00+00:00", std::nullopt},
        {"1.5 s",
         track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z")},
                   {},
                   {point(0, 1), timed_point(0, 2, "2024-05-01T10:00:01.5Z"), point(0, 3)}}),
         "2024-05-01T10:00:00+00:00", 1.5},
        {"0.9999 ms",
         track_of({{timed_point(0, 0, "2024-05-01T10:00:00Z"),
                    timed_point(0, 1, "2024-05-01T10:00:00.0009999Z")}}),
         "2024-05-01T10:00:00+00:00", std::nullopt},
        {"backwards, later time in between",
         track_of(
             {{timed_point(0, 0, "2024-05-01T10:00:00Z"), timed_point(0, 1, "2024-05-01T11:00:00Z"),
               timed_point(0, 2, "2024-05-01T09:59:00Z")}}),
         "2024-05-01T10:00:00+00:00", std::nullopt},
        {"250 ms start",
         track_of({{timed_point(0, 0, "2024-05-01T10:00:00.250Z"),
                    timed_point(0, 1, "2024-05-01T11:00:00.250Z")}}),
         "2024-05-01T10:00:00.250+00:00", 3600.0},
    };
    for (const auto& c : cases) {
        const TrackSummary summary = c.track.to_summary("t");
        EXPECT_EQ(summary.start_time, c.start) << c.name;
        EXPECT_EQ(summary.duration_seconds, c.duration) << c.name;
    }
}

TEST(Summary, MetadataStartTimeIsNotTheSummaryStartTime) {
    UnifiedTrack track = track_of({{point(0, 0)}});
    // The only point has no time, so a start time in the summary could come only from the
    // metadata.
    track.metadata.start_time = utc("2024-05-01T10:00:00Z");
    EXPECT_FALSE(track.to_summary("t").start_time.has_value());
}

TEST(Summary, ChannelFlagsCountAPresentZero) {
    UnifiedTrack track = track_of({{point(0, 0), point(0, 1)}, {point(0, 2)}});
    TrackSummary none = track.to_summary("t");
    EXPECT_FALSE(none.has_heart_rate || none.has_power || none.has_cadence || none.has_elevation ||
                 none.has_temperature || none.has_speed);

    // A channel is set on a single point, and the six are spread over both segments, so a scan
    // that stopped at the first point or the first segment would miss some. The values are zeros,
    // negative zero included, because a flag tells whether a reading is present and not whether it
    // is nonzero.
    track.segments[1].points[0].heart_rate = 0;
    track.segments[0].points[1].power = 0;
    track.segments[0].points[0].cadence = 0;
    track.segments[1].points[0].elevation = 0.0;
    track.segments[0].points[1].temperature = -0.0;
    track.segments[1].points[0].speed = 0.0;
    const TrackSummary all = track.to_summary("t");
    EXPECT_TRUE(all.has_heart_rate && all.has_power && all.has_cadence && all.has_elevation &&
                all.has_temperature && all.has_speed);
}

TEST(Summary, SkippedFitRecordsReadsAnUnsignedDecimalWithOptionalPlus) {
    // 18446744073709551615 is the largest 64-bit unsigned value. One more must give 0, not wrap
    // round or stop at the maximum, and text that is only partly a number, such as "5a", gives 0
    // instead of its leading digits.
    const struct {
        std::optional<std::string> text;
        std::uint64_t expected;
    } cases[] = {
        {"12", 12},        {"+7", 7}, {"18446744073709551615", 18446744073709551615u},
        {"-3", 0},         {"", 0},   {"+", 0},
        {" 5", 0},         {"5a", 0}, {"18446744073709551616", 0},
        {std::nullopt, 0},
    };
    for (const auto& c : cases) {
        UnifiedTrack track;
        // A row without text leaves the key out of the map, which is a different case from the row
        // with an empty string.
        if (c.text.has_value()) {
            track.metadata.extensions[std::string(kFitSkippedRecordsKey)] = *c.text;
        }
        EXPECT_EQ(track.to_summary("t").skipped_fit_records, c.expected)
            << c.text.value_or("(absent)");
    }
}

TEST(Summary, CopiesNamesAndPathAndWritesThemInEveryForm) {
    UnifiedTrack track = track_of({{timed_point(46.5, 13.9, "2024-05-01T10:00:00Z"),
                                    timed_point(46.51, 13.9, "2024-05-01T11:00:00Z")}});
    track.metadata.name = "Morning \"run\"";
    track.metadata.activity_type = "running";
    track.source_path = "/home/me/run.gpx";
    const TrackSummary summary = track.to_summary("track_2");

    const std::string body = summary.to_reply_body();
    const auto parsed = nlohmann::json::parse(body);
    EXPECT_EQ(parsed.size(), 16u);
    EXPECT_EQ(parsed["name"], "Morning \"run\"");
    EXPECT_EQ(parsed["activity_type"], "running");
    EXPECT_EQ(parsed["source_path"], "/home/me/run.gpx");
    // Searched for in the text because a parsed number compares equal to 3600 with or without the
    // decimal, and the decimal is what is checked here.
    EXPECT_NE(body.find(R"("duration_seconds":3600.0,)"), std::string::npos) << body;

    // The list form has to be the single bodies joined by commas without spaces, and an empty list
    // is still an array.
    EXPECT_EQ(TrackSummary::list_to_reply_body({summary, summary}), "[" + body + "," + body + "]");
    EXPECT_EQ(TrackSummary::list_to_reply_body({}), "[]");

    // The summary is written as the second member of an open object, so the output also shows that
    // the comma before it is placed properly. The object is closed before the string is compared.
    std::string out;
    support::JsonWriter json(out);
    json.begin_object();
    json.member("before", 1);
    summary.write_json_member(json, "summary");
    json.end_object();
    EXPECT_EQ(out, R"({"before":1,"summary":)" + body + "}");
}

TEST(Metadata, CloneIsDeep) {
    TrackMetadata original;
    original.name = "a";
    original.extensions["k"] = "v";
    // Both the name and a map entry are changed in the copy, since a clone that shared its map
    // would pass a check of the name alone.
    TrackMetadata copy = original.clone();
    copy.name = "b";
    copy.extensions["k"] = "w";
    EXPECT_EQ(original.name, "a");
    EXPECT_EQ(original.extensions.at("k"), "v");
}

}  // namespace
}  // namespace cobblestrand::model
