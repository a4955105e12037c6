// Split and merge on real recordings (tests/fixtures/real, origins in its MANIFEST).
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

#include "editing/split.h"
#include "merging/overlay.h"
#include "merging/sequential.h"
#include "merging/timeline.h"
#include "parser/fit_reader.h"
#include "parser/gpx_reader.h"

namespace cobblestrand::merging {
namespace {

using model::TrackPoint;
using model::UnifiedTrack;

// Binary mode keeps the bytes unchanged on platforms that translate line endings. A file that
// cannot be opened is recorded as a failure, but the test goes on with an empty string.
std::string fixture_bytes(const std::string& path) {
    std::ifstream file(std::string(COBBLESTRAND_FIXTURES_DIR) + "/real/" + path, std::ios::binary);
    EXPECT_TRUE(file.good()) << path;
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Only a step back in time fails, so equal neighbours are in order. With two or more points, a
// single untimed one makes the result false.
bool in_time_order(const std::vector<TrackPoint>& points) {
    for (std::size_t i = 1; i < points.size(); ++i) {
        if (!points[i - 1].timestamp || !points[i].timestamp ||
            *points[i].timestamp < *points[i - 1].timestamp) {
            return false;
        }
    }
    return true;
}

TEST(RealTracks, SplitInTheMiddleThenJoinedAgainGivesBackEveryPointInTimeOrder) {
    // Counts the files whose cut falls into a gap of at least one second. The check at the end
    // fails if no recording exercised the bridge at all.
    std::size_t bridged_files = 0;
    // Mojstrovka has all but one point at the same instant and its second point a little
    // earlier than its first.
    for (const char* name :
         {"gpx/Mojstrovka.gpx", "gpx/cerknicko-jezero.gpx", "gpx/track-with-empty-segment.gpx"}) {
        const auto read = parser::gpx_reader::parse_gpx(fixture_bytes(name));
        ASSERT_TRUE(read.ok()) << name;
        // A reference into read, which therefore has to stay alive for the whole loop body.
        const UnifiedTrack& track = read.value();
        std::vector<TrackPoint> in_order = flatten_points(track);
        ASSERT_GE(in_order.size(), 4u) << name;
        sort_by_time(in_order);
        ASSERT_TRUE(in_time_order(in_order)) << name << ": every point is timed";

        // The point at this index belongs to the first half: four points give index 2 and halves
        // of three and one.
        const std::size_t split_index = in_order.size() / 2;
        const auto parts = editing::split::split_track(track, split_index);
        ASSERT_TRUE(parts.ok()) << name;
        // Dereferenced without a check because every point was just found to be timed, so a half
        // has bounds as soon as it has a point.
        const auto end_of_first = time_bounds(parts.value().part1)->latest;
        const auto start_of_second = time_bounds(parts.value().part2)->earliest;
        // Sorting each half and joining them equals sorting the whole track only if the halves do
        // not overlap in time. The early second point of Mojstrovka does no harm, since it falls
        // in the first half together with the first point.
        ASSERT_LE(end_of_first, start_of_second) << name << ": the halves follow each other";
        // One bridge point is expected for each whole second of the gap, up to 60: a gap of 0.9 s
        // gives none, 10 s gives 10 and an hour gives 60.
        const auto bridges = static_cast<std::size_t>(std::clamp<std::int64_t>(
            support::whole_seconds_between(end_of_first, start_of_second), 0, 60));
        bridged_files += bridges > 0 ? 1 : 0;

        // Given in either order, the earlier part comes first.
        for (const bool swapped : {false, true}) {
            const UnifiedTrack& a = swapped ? parts.value().part2 : parts.value().part1;
            const UnifiedTrack& b = swapped ? parts.value().part1 : parts.value().part2;
            const auto merged = sequential::merge_sequential(a, b);
            ASSERT_TRUE(merged.ok()) << name;
            ASSERT_EQ(merged.value().segments.size(), 1u) << name;
            const std::vector<TrackPoint>& points = merged.value().segments[0].points;
            EXPECT_TRUE(in_time_order(points)) << name;

            // Every point, in time order, with the bridge points right after the cut.
            const std::size_t first_part = split_index + 1;
            ASSERT_EQ(points.size(), in_order.size() + bridges) << name;
            EXPECT_TRUE(std::equal(in_order.begin(), in_order.begin() + first_part, points.begin()))
                << name;
            EXPECT_TRUE(std::equal(in_order.begin() + first_part, in_order.end(),
                                   points.begin() + first_part + bridges))
                << name;
            // The part suffixes come from the split and the plus sign from the merge. An unnamed
            // track is expected to be split under the name Track.
            const std::string base = track.metadata.name.value_or("Track");
            EXPECT_EQ(merged.value().metadata.name, base + " (Part 1) + " + base + " (Part 2)");
        }
    }
    EXPECT_GT(bridged_files, 0u);
}

TEST(RealTracks, OverlayOntoACopyWithoutHeartRateFillsEveryPoint) {
    // The ELEMNT file has 55 segments; the Edge 500 file repeats some record times.
    for (const char* name :
         {"fit/2019-02-17-062644-ELEMNT-297E-195-0.fit", "fit/garmin-edge-500-activity.fit",
          "fit/developer-types-sample.fit", "fit/garmin-fenix-5-run.fit"}) {
        const auto read = parser::fit_reader::parse_fit(fixture_bytes(name));
        ASSERT_TRUE(read.ok()) << name;
        const UnifiedTrack& track = read.value();
        UnifiedTrack without_heart_rate = track;
        // Heart rate must go from every point, because a single one left over would block the
        // channel for the whole track. The assertion also makes sure that the later dereferences
        // of time and heart rate have a value.
        for (model::TrackSegment& segment : without_heart_rate.segments) {
            for (TrackPoint& point : segment.points) {
                ASSERT_TRUE(point.heart_rate.has_value() && point.timestamp.has_value()) << name;
                point.heart_rate.reset();
            }
        }

        // Of several points at one time, the search finds the first in time order.
        std::vector<TrackPoint> in_order = flatten_points(track);
        sort_by_time(in_order);
        // emplace leaves an existing key alone, so for a repeated time the map holds the heart
        // rate of the first point in the sorted list.
        std::map<support::UtcTime, std::uint16_t> heart_rate_at;
        for (const TrackPoint& point : in_order) {
            heart_rate_at.emplace(*point.timestamp, *point.heart_rate);
        }

        // The secondary is the same recording, so each primary point has a partner at distance
        // zero.
        const auto merged = overlay::merge_overlay(without_heart_rate, track);
        ASSERT_TRUE(merged.ok()) << name;
        ASSERT_EQ(merged.value().segments.size(), 1u) << name;
        const std::vector<TrackPoint>& points = merged.value().segments[0].points;
        // Flattened but not sorted, since the overlay keeps the stored order of the primary.
        // Points that share a time all get the value of the first of them, even if their own
        // recorded heart rate was different.
        std::vector<TrackPoint> expected = flatten_points(track);
        ASSERT_EQ(points.size(), expected.size()) << name;
        for (TrackPoint& point : expected) {
            point.heart_rate = heart_rate_at.at(*point.timestamp);
        }
        EXPECT_TRUE(points == expected) << name;
        EXPECT_EQ(merged.value().metadata, track.metadata) << name;
    }
}

}  // namespace
}  // namespace cobblestrand::merging
