/*
 * Cuts points off the front or back of a track by moving them into a record, together with
 * per-segment counts and the old segment sizes, and puts them back from that record. Sizes are
 * noted before any point moves, and empty segments are dropped last. The removed points are kept
 * in track order for both directions, so each undo can restore them as one contiguous range
 * starting at a global index.
 */
#include "editing/trim.h"

#include <algorithm>
#include <iterator>
#include <numeric>

namespace cobblestrand::editing::trim {

namespace {

using model::TrackPoint;

// Moves `count` points starting at `first` out of the segment, in one step.
void take_points(model::TrackSegment& segment, std::size_t first, std::size_t count,
                 std::vector<TrackPoint>& removed_points) {
    // The caller must keep first + count within the segment's size; nothing here checks it.
    const auto begin = segment.points.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = begin + static_cast<std::ptrdiff_t>(count);
    // Has to come before the erase, which then discards the moved-from points left in the segment.
    removed_points.insert(removed_points.end(), std::make_move_iterator(begin),
                          std::make_move_iterator(end));
    segment.points.erase(begin, end);
}

// Points and counts are only ever appended later on, so leftovers from an earlier apply would be
// mixed into the new record.
void clear_record(std::vector<TrackPoint>& removed_points,
                  std::vector<SegmentCount>& segment_counts,
                  std::vector<std::uint64_t>& original_segment_sizes) {
    removed_points.clear();
    segment_counts.clear();
    original_segment_sizes.clear();
}

}  // namespace

void apply_trim_start(model::UnifiedTrack& track, std::uint64_t cut_index,
                      std::vector<TrackPoint>& removed_points,
                      std::vector<SegmentCount>& segment_counts,
                      std::vector<std::uint64_t>& original_segment_sizes) {
    clear_record(removed_points, segment_counts, original_segment_sizes);
    if (track.segments.empty()) {
        return;
    }
    if (cut_index > 0) {
        original_segment_sizes = segment_sizes(track);
        // The cut index may be far beyond the end of the track, so the point count bounds the
        // reservation.
        reserve_removed(removed_points, static_cast<std::size_t>(std::min<std::uint64_t>(
                                            cut_index, track.point_count())));
        // With segments of 3 and 4 points and cut index 5, the loop takes 3 from segment 0 and 2
        // from segment 1.
        std::uint64_t still_to_remove = cut_index;
        for (std::size_t i = 0; i < track.segments.size() && still_to_remove > 0; ++i) {
            model::TrackSegment& segment = track.segments[i];
            const std::uint64_t taken =
                std::min<std::uint64_t>(segment.points.size(), still_to_remove);
            // The index is the one before empty segments are dropped. An empty segment met on the
            // way is recorded with a count of 0.
            segment_counts.push_back({i, taken});
            take_points(segment, 0, taken, removed_points);
            still_to_remove -= taken;
        }
        // Happens with a positive cut index when all segments are empty: no point was taken, so no
        // sizes are kept.
        if (removed_points.empty()) {
            original_segment_sizes.clear();
        }
    }
    // Dropping segments inside the loop would shift the indices that it walks and records.
    drop_empty_segments(track);
}

void undo_trim_start(model::UnifiedTrack& track, const std::vector<TrackPoint>& removed_points,
                     const std::vector<std::uint64_t>& original_segment_sizes) {
    restore_range(track, 0, removed_points, original_segment_sizes);
}

void apply_trim_end(model::UnifiedTrack& track, std::uint64_t cut_index,
                    std::vector<TrackPoint>& removed_points,
                    std::vector<SegmentCount>& segment_counts,
                    std::vector<std::uint64_t>& original_segment_sizes) {
    clear_record(removed_points, segment_counts, original_segment_sizes);
    const std::uint64_t total = track.point_count();
    // Written so that neither `cut_index + 1` nor `total - 1` can wrap.
    if (total == 0 || cut_index >= total - 1) {
        return;
    }
    original_segment_sizes = segment_sizes(track);
    // A total of 7 with cut index 4 leaves 7 - 4 - 1 = 2 points to remove.
    std::uint64_t still_to_remove = total - cut_index - 1;
    // Walks from the last segment to the first and only counts. Taking points in this direction
    // would record the segments back to front.
    for (std::size_t i = track.segments.size(); i-- > 0 && still_to_remove > 0;) {
        const std::uint64_t taken =
            std::min<std::uint64_t>(track.segments[i].points.size(), still_to_remove);
        segment_counts.push_back({i, taken});
        still_to_remove -= taken;
    }
    // Restores track order, so that the loop below appends the points in the order they had.
    std::reverse(segment_counts.begin(), segment_counts.end());
    reserve_removed(removed_points, static_cast<std::size_t>(total - cut_index - 1));
    for (const SegmentCount& taken : segment_counts) {
        model::TrackSegment& segment = track.segments[taken.segment_index];
        // Takes the tail of the segment; when the count equals its size, that starts at 0 and
        // empties it.
        take_points(segment, segment.points.size() - taken.count, taken.count, removed_points);
    }
    drop_empty_segments(track);
}

void undo_trim_end(model::UnifiedTrack& track, const std::vector<TrackPoint>& removed_points,
                   const std::vector<std::uint64_t>& original_segment_sizes) {
    // The old sizes add up to the point count before the trim. With 7 points of which 2 were
    // removed, the range goes back at index 5.
    const std::uint64_t original_total = std::accumulate(
        original_segment_sizes.begin(), original_segment_sizes.end(), std::uint64_t{0});
    // The minimum keeps the subtraction from wrapping below zero.
    const std::uint64_t first_removed =
        original_total - std::min<std::uint64_t>(removed_points.size(), original_total);
    restore_range(track, first_removed, removed_points, original_segment_sizes);
}

}  // namespace cobblestrand::editing::trim
