/*
 * Records the segment sizes of a track, drops its empty segments and rebuilds the former layout
 * around a removed range. The rebuild walks the original sizes and the surviving segments side by
 * side, so it relies on the survivors keeping their order.
 */
#include "editing/segment_layout.h"

#include <algorithm>

namespace cobblestrand::editing {

std::vector<std::uint64_t> segment_sizes(const model::UnifiedTrack& track) {
    std::vector<std::uint64_t> sizes;
    sizes.reserve(track.segments.size());
    for (const model::TrackSegment& segment : track.segments) {
        sizes.push_back(segment.points.size());
    }
    return sizes;
}

void drop_empty_segments(model::UnifiedTrack& track) {
    std::erase_if(track.segments,
                  [](const model::TrackSegment& segment) { return segment.points.empty(); });
}

void restore_range(model::UnifiedTrack& track, std::uint64_t first_index,
                   std::span<const model::TrackPoint> removed_points,
                   std::span<const std::uint64_t> original_sizes) {
    if (removed_points.empty()) {
        return;
    }
    const std::uint64_t range_end = first_index + removed_points.size();
    std::vector<model::TrackSegment> rebuilt;
    rebuilt.reserve(std::max(original_sizes.size(), track.segments.size()));
    auto surviving = track.segments.begin();
    std::size_t next_removed = 0;
    std::uint64_t segment_start = 0;
    // With sizes 2, 0, 3 and three points removed from index 1, the range ends before 4: the first
    // segment gets one point back at 1, the second none, the third two at its front.
    for (const std::uint64_t size : original_sizes) {
        const std::uint64_t segment_end = segment_start + size;
        const std::uint64_t from = std::clamp(first_index, segment_start, segment_end);
        const std::uint64_t taken = std::clamp(range_end, segment_start, segment_end) - from;
        model::TrackSegment segment;
        // A segment that kept points survived the edit; the surviving ones are still in order.
        if (taken < size && surviving != track.segments.end()) {
            // A segment that was empty or taken whole fails the test and starts as a new one,
            // without using up a survivor.
            segment = std::move(*surviving++);
        }
        // Both limits matter only when sizes and track disagree: the run cannot pass the end of
        // the record, nor the insertion point the end of the segment.
        const auto run = removed_points.subspan(
            next_removed, std::min<std::size_t>(taken, removed_points.size() - next_removed));
        const auto at = std::min<std::size_t>(from - segment_start, segment.points.size());
        segment.points.insert(segment.points.begin() + static_cast<std::ptrdiff_t>(at), run.begin(),
                              run.end());
        next_removed += run.size();
        rebuilt.push_back(std::move(segment));
        segment_start = segment_end;
    }
    // Only a track that changed behind the history's back gets here; it keeps every point.
    std::move(surviving, track.segments.end(), std::back_inserter(rebuilt));
    // Points that no original segment claimed go together into one new last segment.
    if (next_removed < removed_points.size()) {
        rebuilt.emplace_back().points.assign(removed_points.begin() + next_removed,
                                             removed_points.end());
    }
    track.segments = std::move(rebuilt);
}

}  // namespace cobblestrand::editing
