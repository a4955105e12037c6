/*
 * Runs a table of tracks through a crop, its undo and a redo, comparing the point numbers left in
 * each segment after every step. Points are numbered through the whole track from 0, so a layout
 * shows both which points survive and where the segment borders fall. The crop fills three
 * vectors, and the undo needs the removed points and the sizes from it together with the same
 * start index, so one set of vectors has to pass through the calls in order.
 */
#include "editing/crop.h"

#include <gtest/gtest.h>

#include <limits>

#include "test_support/numbered_track.h"

namespace cobblestrand::editing::crop {
namespace {

using testing::Layout;
using testing::layout_of;
using testing::numbered_track;
using testing::numbers_of;

// Adding one to this index wraps to 0, so an inclusive end turned into end + 1 before clamping
// would make the range look empty.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

TEST(Crop, RemovesTheRangeAndUndoRebuildsTheLayout) {
    const struct {
        const char* name;
        std::vector<int> sizes;
        std::uint64_t start;
        // The end is inclusive: 2 to 4 removes the three points 2, 3 and 4.
        std::uint64_t end;
        Layout after;
        std::vector<int> removed;
        // Pairs of a segment's index before the crop and the number of points it lost. Sizes 3, 2,
        // 3 cropped from 2 to 5 lose one, two and one points.
        std::vector<SegmentCount> counts;
        // Kept apart from the input sizes because the two can differ: with sizes 3, 0 and nothing
        // removed, the empty segment does not come back.
        Layout after_undo;
        // clang-format off
    } cases[] = {
        {"inside one segment", {10}, 2, 4, {{0, 1, 5, 6, 7, 8, 9}}, {2, 3, 4}, {{0, 3}},
         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        {"across three segments", {3, 2, 3}, 2, 5, {{0, 1}, {6, 7}}, {2, 3, 4, 5},
         {{0, 1}, {1, 2}, {2, 1}}, {{0, 1, 2}, {3, 4}, {5, 6, 7}}},
        // The recorded indices count the empty segment that the crop drops.
        {"after an empty segment", {0, 3, 3}, 2, 3, {{0, 1}, {4, 5}}, {2, 3}, {{1, 1}, {2, 1}},
         {{}, {0, 1, 2}, {3, 4, 5}}},
        {"a leading empty segment is not recorded", {0, 2}, 0, 0, {{1}}, {0}, {{1, 1}}, {{}, {0, 1}}},
        {"a whole middle segment", {2, 2, 2}, 2, 3, {{0, 1}, {4, 5}}, {2, 3}, {{1, 2}},
         {{0, 1}, {2, 3}, {4, 5}}},
        {"an end beyond the track is clamped", {3, 3}, 4, 100, {{0, 1, 2}, {3}}, {4, 5}, {{1, 2}},
         {{0, 1, 2}, {3, 4, 5}}},
        {"the largest end index", {3, 3}, 1, kLargest, {{0}}, {1, 2, 3, 4, 5}, {{0, 2}, {1, 3}},
         {{0, 1, 2}, {3, 4, 5}}},
        {"everything", {2, 0, 1}, 0, 2, {}, {0, 1, 2}, {{0, 2}, {2, 1}}, {{0, 1}, {}, {2}}},
        // Nothing removed: empty segments are still dropped and the undo has nothing to do.
        {"a start beyond the track", {3, 0}, 5, 9, {{0, 1, 2}}, {}, {}, {{0, 1, 2}}},
        {"the largest start and end", {3}, kLargest, kLargest, {{0, 1, 2}}, {}, {}, {{0, 1, 2}}},
        // An end below the start changes nothing at all.
        {"an end below the start", {0, 3}, 2, 1, {{}, {0, 1, 2}}, {}, {}, {{}, {0, 1, 2}}},
        {"no segments", {}, 0, 5, {}, {}, {}, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::UnifiedTrack track = numbered_track(c.sizes);
        std::vector<model::TrackPoint> removed_points;
        std::vector<SegmentCount> segment_counts;
        std::vector<std::uint64_t> sizes;
        apply_crop(track, c.start, c.end, removed_points, segment_counts, sizes);
        EXPECT_EQ(layout_of(track), c.after);
        EXPECT_EQ(numbers_of(removed_points), c.removed);
        EXPECT_EQ(segment_counts, c.counts);

        undo_crop(track, c.start, removed_points, sizes);
        EXPECT_EQ(layout_of(track), c.after_undo);

        // The vectors go in again without being cleared here, so the crop has to start its records
        // afresh; leftovers would show as repeated numbers.
        apply_crop(track, c.start, c.end, removed_points, segment_counts, sizes);
        EXPECT_EQ(layout_of(track), c.after) << "redo";
        EXPECT_EQ(numbers_of(removed_points), c.removed) << "redo";
    }
}

}  // namespace
}  // namespace cobblestrand::editing::crop
