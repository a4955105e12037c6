/*
 * Cuts an inclusive range of global point indices out of a track in one pass over its segments.
 * The sizes are recorded before the first erase and empty segments go only after the loop, so the
 * record describes the track before the cut. The undo needs the same start index, the removed
 * points and those sizes, and leaves the rebuilding to restore_range.
 */
#include "editing/crop.h"

#include <iterator>

namespace cobblestrand::editing::crop {

void apply_crop(model::UnifiedTrack& track, std::uint64_t start_index, std::uint64_t end_index,
                std::vector<model::TrackPoint>& removed_points,
                std::vector<SegmentCount>& segment_counts,
                std::vector<std::uint64_t>& original_segment_sizes) {
    removed_points.clear();
    segment_counts.clear();
    original_segment_sizes.clear();
    if (end_index < start_index || track.segments.empty()) {
        return;
    }
    original_segment_sizes = segment_sizes(track);
    const std::uint64_t total = track.point_count();
    // A start inside the track means at least one point, so total - 1 cannot wrap.
    if (start_index < total) {
        // Compared before adding one, so that the largest end index cannot wrap.
        const std::uint64_t last = end_index < total ? end_index : total - 1;
        reserve_removed(removed_points, static_cast<std::size_t>(last - start_index + 1));
    }
    std::uint64_t segment_start = 0;
    for (std::size_t i = 0; i < track.segments.size(); ++i) {
        std::vector<model::TrackPoint>& points = track.segments[i].points;
        const std::uint64_t size = points.size();
        const std::uint64_t segment_end = segment_start + size;
        // An empty segment holds no index of the range and is never recorded.
        if (size > 0 && end_index >= segment_start && start_index < segment_end) {
            // With segments of 3 and 4 points, cutting 2 to 4 takes local 2 up to 3 from the first
            // and 0 up to 2 from the second: counts 1 and 2.
            const std::uint64_t local_start =
                start_index > segment_start ? start_index - segment_start : 0;
            // Compared before adding one, so that the largest end index cannot wrap.
            const std::uint64_t local_end =
                end_index - segment_start < size ? end_index - segment_start + 1 : size;
            const auto first = points.begin() + static_cast<std::ptrdiff_t>(local_start);
            const auto last = points.begin() + static_cast<std::ptrdiff_t>(local_end);
            segment_counts.push_back({i, local_end - local_start});
            removed_points.insert(removed_points.end(), std::make_move_iterator(first),
                                  std::make_move_iterator(last));
            points.erase(first, last);
        }
        // Taken from the size before the erase, so later segments keep their old global indices.
        segment_start = segment_end;
    }
    if (removed_points.empty()) {
        original_segment_sizes.clear();
    }
    drop_empty_segments(track);
}

void undo_crop(model::UnifiedTrack& track, std::uint64_t start_index,
               const std::vector<model::TrackPoint>& removed_points,
               const std::vector<std::uint64_t>& original_segment_sizes) {
    restore_range(track, start_index, removed_points, original_segment_sizes);
}

}  // namespace cobblestrand::editing::crop
