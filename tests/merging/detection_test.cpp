/*
 * Checks how the time overlap of two tracks is measured and which merge it leads to. spanning
 * builds a track from its earliest and latest time, analyze_time_overlap compares two such spans,
 * and the result holds the ratio of the overlap to the shorter span and a proposed merge. If
 * either track has no timed points, an error comes back in place of a result.
 */
#include "merging/detection.h"

#include <gtest/gtest.h>

#include "test_support/track_builder.h"

namespace cobblestrand::merging::detection {
namespace {

using testing::point;
using testing::timed_point;
using testing::track_of;

// A track with timed points at the given times, out of order on purpose: the span is what counts.
model::UnifiedTrack spanning(const char* earliest, const char* latest) {
    // The later time comes first and a point without a time leads, so code that took the first and
    // last point as the span would fail.
    return track_of({{point(0, 0), timed_point(0, 1, latest)}, {timed_point(0, 2, earliest)}});
}

TEST(OverlapAnalysis, RatioOfTheShorterSpanAndTheProposedMerge) {
    // Spans and overlap are cut to whole seconds before the division. With a 10 second track and
    // an overlap of 8.5 seconds, 8 / 10 gives 0.8; uncut it would be 0.85 and propose the other
    // merge.
    const struct {
        const char* name;
        model::UnifiedTrack a;
        model::UnifiedTrack b;
        // If the shorter span is cut to 0 there is nothing to divide by, so the ratio is 1 when
        // the short track's earliest time lies in the other span, ends included, and 0 otherwise.
        // If both are that short, A's earliest time is tested against B.
        double ratio;
        // Overlay needs more than 0.8: an overlap of 80 in 100 seconds stays Sequential, 81 gives
        // Overlay.
        MergeType proposed;
    } cases[] = {
        {"half of the shorter", spanning("2024-05-01T10:00:00Z", "2024-05-01T11:00:00Z"),
         spanning("2024-05-01T10:30:00Z", "2024-05-01T12:00:00Z"), 0.5, MergeType::Sequential},
        {"B inside A", spanning("2024-05-01T10:00:00Z", "2024-05-01T11:00:00Z"),
         spanning("2024-05-01T10:10:00Z", "2024-05-01T10:20:00Z"), 1.0, MergeType::Overlay},
        {"apart", spanning("2024-05-01T10:00:00Z", "2024-05-01T11:00:00Z"),
         spanning("2024-05-01T12:00:00Z", "2024-05-01T13:00:00Z"), 0.0, MergeType::Sequential},
        {"touching", spanning("2024-05-01T10:00:00Z", "2024-05-01T11:00:00Z"),
         spanning("2024-05-01T11:00:00Z", "2024-05-01T12:00:00Z"), 0.0, MergeType::Sequential},
        {"exactly 0.8", spanning("2024-05-01T10:00:00Z", "2024-05-01T10:01:40Z"),
         spanning("2024-05-01T10:00:20Z", "2024-05-01T10:05:00Z"), 0.8, MergeType::Sequential},
        {"0.81", spanning("2024-05-01T10:00:00Z", "2024-05-01T10:01:40Z"),
         spanning("2024-05-01T10:00:19Z", "2024-05-01T10:05:00Z"), 0.81, MergeType::Overlay},
        {"59.9 s counts as 59 s in spans and overlap",
         spanning("2024-05-01T10:00:00Z", "2024-05-01T10:00:59.9Z"),
         spanning("2024-05-01T10:00:00.5Z", "2024-05-01T10:10:00Z"), 59.0 / 59.0,
         MergeType::Overlay},
        {"overlap cut toward zero", spanning("2024-05-01T10:00:00Z", "2024-05-01T10:00:10Z"),
         spanning("2024-05-01T10:00:01.5Z", "2024-05-01T10:10:00Z"), 0.8, MergeType::Sequential},
        {"an instant A at B's end", spanning("2024-05-01T10:00:00Z", "2024-05-01T10:00:00Z"),
         spanning("2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z"), 1.0, MergeType::Overlay},
        {"a millisecond later", spanning("2024-05-01T10:00:00.001Z", "2024-05-01T10:00:00.001Z"),
         spanning("2024-05-01T09:00:00Z", "2024-05-01T10:00:00Z"), 0.0, MergeType::Sequential},
        {"A under a second: its earliest against B",
         spanning("2024-05-01T09:59:59.5Z", "2024-05-01T10:00:00.4Z"),
         spanning("2024-05-01T10:00:00Z", "2024-05-01T11:00:00Z"), 0.0, MergeType::Sequential},
        {"both under a second: A tested against B, not the reverse",
         spanning("2024-05-01T10:00:00.2Z", "2024-05-01T10:00:00.3Z"),
         spanning("2024-05-01T10:00:00.1Z", "2024-05-01T10:00:00.9Z"), 1.0, MergeType::Overlay},
        {"... and B's earliest inside A does not count",
         spanning("2024-05-01T10:00:00.1Z", "2024-05-01T10:00:00.9Z"),
         spanning("2024-05-01T10:00:00.2Z", "2024-05-01T10:00:00.3Z"), 0.0, MergeType::Sequential},
        {"only B under a second, inside A",
         spanning("2024-05-01T10:00:00Z", "2024-05-01T11:00:00Z"),
         spanning("2024-05-01T11:00:00Z", "2024-05-01T11:00:00.9Z"), 1.0, MergeType::Overlay},
        {"only B under a second, before A",
         spanning("2024-05-01T10:00:00Z", "2024-05-01T11:00:00Z"),
         spanning("2024-05-01T09:59:59.5Z", "2024-05-01T10:00:00.4Z"), 0.0, MergeType::Sequential},
    };
    for (const auto& c : cases) {
        const auto result = analyze_time_overlap(c.a, c.b);
        ASSERT_TRUE(result.ok()) << c.name;
        // Allows the last few bits to differ, since the ratio comes from a division.
        EXPECT_DOUBLE_EQ(result.value().overlap_ratio, c.ratio) << c.name;
        EXPECT_EQ(result.value().proposed, c.proposed) << c.name;
    }
}

TEST(OverlapAnalysis, RefusesTracksWithoutTimesNamingATrackFirst) {
    const model::UnifiedTrack timed = spanning("2024-05-01T10:00:00Z", "2024-05-01T11:00:00Z");
    model::UnifiedTrack untimed = track_of({{point(0, 0)}});
    // A start time in the metadata does not count as a timestamp, so this track is still refused.
    untimed.metadata.start_time = testing::utc("2024-05-01T10:00:00Z");
    const struct {
        // The members are references, and brace initialization keeps the temporary track in the
        // last row alive as long as cases.
        const model::UnifiedTrack& a;
        const model::UnifiedTrack& b;
        const char* message;
    } cases[] = {
        {untimed, timed, "Track A has no timestamps -- cannot analyze overlap"},
        {timed, untimed, "Track B has no timestamps -- cannot analyze overlap"},
        {untimed, untimed, "Track A has no timestamps -- cannot analyze overlap"},
        {model::UnifiedTrack{}, timed, "Track A has no timestamps -- cannot analyze overlap"},
    };
    for (const auto& c : cases) {
        const auto result = analyze_time_overlap(c.a, c.b);
        ASSERT_FALSE(result.ok()) << c.message;
        EXPECT_EQ(result.error(), c.message);
    }
}

}  // namespace
}  // namespace cobblestrand::merging::detection
