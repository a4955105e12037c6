// What the edits that take points out of a track record about its segments, and how they put a
// removed range back.
//
// Every such edit drops the segments it leaves empty (and those that were empty before), so the
// segment indices of its record no longer match the track. It therefore also keeps the point
// count of every segment as it stood before the edit, and its undo rebuilds that layout.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "model/track.h"
#include "support/memory_hint.h"

namespace cobblestrand::editing {

// How many points an edit took from one segment (its index before the edit).
struct SegmentCount {
    std::uint64_t segment_index = 0;
    std::uint64_t count = 0;

    bool operator==(const SegmentCount&) const = default;
};

// The point count of every segment, empty ones included, in order.
std::vector<std::uint64_t> segment_sizes(const model::UnifiedTrack& track);

void drop_empty_segments(model::UnifiedTrack& track);

// Puts `removed_points`, which held the global indices from `first_index` on in a track of the
// layout `original_sizes`, back in place and brings back that layout's segments, empty ones
// included. Does nothing when no point was removed.
void restore_range(model::UnifiedTrack& track, std::uint64_t first_index,
                   std::span<const model::TrackPoint> removed_points,
                   std::span<const std::uint64_t> original_sizes);

// Makes room for `count` records of removed points at once. The room is asked for with huge pages:
// a large edit moves tens of megabytes into it, and filling fresh memory page by page costs far
// more than the move itself on some machines.
template <typename Record>
void reserve_removed(std::vector<Record>& removed, std::size_t count) {
    removed.reserve(count);
    support::prefer_huge_pages(removed.data(), removed.capacity() * sizeof(Record));
}

}  // namespace cobblestrand::editing
