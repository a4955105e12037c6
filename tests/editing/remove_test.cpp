/*
 * Removes listed points from numbered tracks and puts them back, checking the layout and the
 * record after both steps. The removal fills a list of points with their original indices and a
 * list of sizes; the undo takes both to place every point in its former segment. Indices count
 * through the whole track, whatever its segments.
 */
#include "editing/remove.h"

#include <gtest/gtest.h>

#include <limits>

#include "test_support/numbered_track.h"

namespace cobblestrand::editing::remove {
namespace {

using testing::Layout;
using testing::layout_of;
using testing::numbered_track;

// A value that overflows as soon as one is added, to show that an index far beyond the track is
// ignored.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

std::vector<std::uint64_t> indices_of(const std::vector<RemovedPoint>& removed) {
    std::vector<std::uint64_t> indices;
    for (const RemovedPoint& r : removed) {
        // A numbered point has its own number as latitude, so a point stored beside the wrong
        // index is noticed here. A mismatch is reported and the loop goes on.
        EXPECT_EQ(r.point.lat, static_cast<double>(r.index)) << "the point recorded with its index";
        indices.push_back(r.index);
    }
    return indices;
}

TEST(RemovePoints, RemovesTheChosenPointsAndUndoPutsThemBack) {
    const struct {
        const char* name;
        std::vector<int> sizes;
        std::vector<std::uint64_t> indices;
        Layout after;
        // The record is ascending and free of repeats whatever the order of the request: 5, 2, 5,
        // 99 on ten points gives 2, 5.
        std::vector<std::uint64_t> removed;
        Layout after_undo;
        // clang-format off
    } cases[] = {
        {"unsorted, repeated and beyond the track", {10}, {5, 2, 5, 99}, {{0, 1, 3, 4, 6, 7, 8, 9}},
         {2, 5}, {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        {"the last point of the first segment", {3, 3}, {2}, {{0, 1}, {3, 4, 5}}, {2},
         {{0, 1, 2}, {3, 4, 5}}},
        {"the first point of the second segment", {3, 3}, {3}, {{0, 1, 2}, {4, 5}}, {3},
         {{0, 1, 2}, {3, 4, 5}}},
        {"every point of the only segment", {3}, {2, 0, 1}, {}, {0, 1, 2}, {{0, 1, 2}}},
        {"a whole first segment", {2, 2}, {1, 0}, {{2, 3}}, {0, 1}, {{0, 1}, {2, 3}}},
        {"across an empty segment", {2, 0, 2}, {1, 2}, {{0}, {3}}, {1, 2}, {{0, 1}, {}, {2, 3}}},
        {"every other point", {3, 4}, {0, 2, 4, 6}, {{1}, {3, 5}}, {0, 2, 4, 6},
         {{0, 1, 2}, {3, 4, 5, 6}}},
        // Nothing removed: empty segments are still dropped and the undo has nothing to do.
        {"only an index beyond the track", {0, 2}, {kLargest}, {{0, 1}}, {}, {{0, 1}}},
        {"an empty list", {2, 0}, {}, {{0, 1}}, {}, {{0, 1}}},
        {"no segments", {}, {0}, {}, {}, {}},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        model::UnifiedTrack track = numbered_track(c.sizes);
        std::vector<RemovedPoint> removed;
        // The sizes let the undo restore segments that the removal dropped, such as the empty
        // middle one of 2, 0, 2.
        std::vector<std::uint64_t> sizes;
        apply_remove(track, c.indices, removed, sizes);
        EXPECT_EQ(layout_of(track), c.after);
        EXPECT_EQ(indices_of(removed), c.removed);

        undo_remove(track, removed, sizes);
        EXPECT_EQ(layout_of(track), c.after_undo);
        EXPECT_EQ(indices_of(removed), c.removed) << "undo keeps its record";
    }
}

}  // namespace
}  // namespace cobblestrand::editing::remove
