/*
 * Runs the start and end trims through an apply, undo and redo cycle over tables of small tracks.
 * Each table row gives segment sizes and a cut index, from which check_trim builds a track of
 * numbered points, and then the layout, removed points and counts that must result. The apply
 * functions fill a Record, and undo gets the removed points and sizes back from it but not the
 * segment counts. Both tables share check_trim, so the two pairs of functions must keep matching
 * signatures.
 */
#include "editing/trim.h"

#include <gtest/gtest.h>

#include <limits>

#include "test_support/numbered_track.h"

namespace cobblestrand::editing::trim {
namespace {

using testing::Layout;
using testing::layout_of;
using testing::numbered_track;
using testing::numbers_of;

// As a cut index this leaves no room for adding one: the sum would wrap to 0, and a trim that
// worked with it would keep the wrong points.
constexpr std::uint64_t kLargest = std::numeric_limits<std::uint64_t>::max();

// The numbers in after, removed and after_undo are point numbers counted through the whole track:
// sizes {3, 0, 3} start as {0, 1, 2}, {}, {3, 4, 5}. Each pair in counts is a segment index in the
// layout before the trim and the number of points taken from it.
struct TrimCase {
    const char* name;
    std::vector<int> sizes;
    std::uint64_t cut_index;
    Layout after;
    std::vector<int> removed;
    std::vector<SegmentCount> counts;
    // Can differ from the starting layout, because the undo does not rebuild it when no point was
    // removed: {3, 0, 3} cut at 0 ends as two segments.
    Layout after_undo;
};

struct Record {
    std::vector<model::TrackPoint> removed_points;
    std::vector<SegmentCount> segment_counts;
    std::vector<std::uint64_t> sizes;
};

// Applies, checks, undoes, checks, and applies once more as a redo does. When points were
// removed, the undo brought the track back exactly, so the redo records what the first
// application did.
template <typename Apply, typename Undo>
void check_trim(const TrimCase& c, Apply apply, Undo undo) {
    SCOPED_TRACE(c.name);
    model::UnifiedTrack track = numbered_track(c.sizes);
    Record record;
    apply(track, c.cut_index, record.removed_points, record.segment_counts, record.sizes);
    EXPECT_EQ(layout_of(track), c.after);
    EXPECT_EQ(numbers_of(record.removed_points), c.removed);
    EXPECT_EQ(record.segment_counts, c.counts);

    undo(track, record.removed_points, record.sizes);
    EXPECT_EQ(layout_of(track), c.after_undo);
    EXPECT_EQ(numbers_of(record.removed_points), c.removed) << "undo keeps its record";

    // The second application starts from a filled record, so the comparisons below also show that
    // apply replaces old contents instead of adding to them.
    Record again = record;
    apply(track, c.cut_index, again.removed_points, again.segment_counts, again.sizes);
    EXPECT_EQ(layout_of(track), c.after);
    if (!c.removed.empty()) {
        EXPECT_EQ(numbers_of(again.removed_points), c.removed);
        EXPECT_EQ(again.segment_counts, c.counts);
        EXPECT_EQ(again.sizes, record.sizes);
    }
}

TEST(TrimStart, RemovesLeadingPointsAndUndoRebuildsTheLayout) {
    // clang-format off
    const TrimCase cases[] = {
        {"three of ten", {10}, 3, {{3, 4, 5, 6, 7, 8, 9}}, {0, 1, 2}, {{0, 3}},
         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        {"empties the first segment", {3, 3}, 3, {{3, 4, 5}}, {0, 1, 2}, {{0, 3}},
         {{0, 1, 2}, {3, 4, 5}}},
        {"walks an empty segment at the front", {0, 3, 3}, 4, {{4, 5}}, {0, 1, 2, 3},
         {{0, 0}, {1, 3}, {2, 1}}, {{}, {0, 1, 2}, {3, 4, 5}}},
        {"an empty segment further on comes back", {3, 0, 3}, 4, {{4, 5}}, {0, 1, 2, 3},
         {{0, 3}, {1, 0}, {2, 1}}, {{0, 1, 2}, {}, {3, 4, 5}}},
        {"more than the track holds", {2, 2}, 100, {}, {0, 1, 2, 3}, {{0, 2}, {1, 2}},
         {{0, 1}, {2, 3}}},
        {"the largest cut index", {2, 2}, kLargest, {}, {0, 1, 2, 3}, {{0, 2}, {1, 2}},
         {{0, 1}, {2, 3}}},
        // Nothing removed: the record holds no point, so the dropped empty segment stays dropped.
        {"by zero drops empty segments", {3, 0, 3}, 0, {{0, 1, 2}, {3, 4, 5}}, {}, {},
         {{0, 1, 2}, {3, 4, 5}}},
        {"only empty segments", {0, 0}, 5, {}, {}, {{0, 0}, {1, 0}}, {}},
        {"no segments", {}, 5, {}, {}, {}, {}},
    };
    // clang-format on
    for (const TrimCase& c : cases) {
        check_trim(c, apply_trim_start, undo_trim_start);
    }
}

// The point at the cut index itself stays: index 3 of ten keeps 0 to 3 and removes six, whereas
// the start trim with 3 removes three.
TEST(TrimEnd, KeepsUpToTheCutIndexAndUndoRebuildsTheLayout) {
    // clang-format off
    const TrimCase cases[] = {
        {"keeps four of ten", {10}, 3, {{0, 1, 2, 3}}, {4, 5, 6, 7, 8, 9}, {{0, 6}},
         {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}}},
        // The removed run's segment index (2) no longer exists after the empty one is dropped.
        {"past an empty segment", {3, 0, 3}, 3, {{0, 1, 2}, {3}}, {4, 5}, {{2, 2}},
         {{0, 1, 2}, {}, {3, 4, 5}}},
        {"walks an empty segment at the back", {3, 3, 0}, 1, {{0, 1}}, {2, 3, 4, 5},
         {{0, 1}, {1, 3}, {2, 0}}, {{0, 1, 2}, {3, 4, 5}, {}}},
        {"down to the first point", {2, 2}, 0, {{0}}, {1, 2, 3}, {{0, 1}, {1, 2}},
         {{0, 1}, {2, 3}}},
        // Nothing to remove: nothing is recorded and even empty segments stay.
        {"at the last point", {3, 0}, 2, {{0, 1, 2}, {}}, {}, {}, {{0, 1, 2}, {}}},
        {"beyond the last point", {0, 3}, 100, {{}, {0, 1, 2}}, {}, {}, {{}, {0, 1, 2}}},
        {"the largest cut index", {3}, kLargest, {{0, 1, 2}}, {}, {}, {{0, 1, 2}}},
        {"a single point", {1}, 0, {{0}}, {}, {}, {{0}}},
        {"only empty segments", {0, 0}, 0, {{}, {}}, {}, {}, {{}, {}}},
        {"no segments", {}, 0, {}, {}, {}, {}},
    };
    // clang-format on
    for (const TrimCase& c : cases) {
        check_trim(c, apply_trim_end, undo_trim_end);
    }
}

}  // namespace
}  // namespace cobblestrand::editing::trim
