// Trimming a track from its start or its end, and putting the trimmed points back.
//
// Indices are global point indices. Out-of-range cut indices are clamped, never an error. Each
// apply first empties its record, so that a redo records afresh; each undo reads the record and
// leaves it as it is.
#pragma once

#include <cstdint>
#include <vector>

#include "editing/segment_layout.h"
#include "model/track.h"

namespace cobblestrand::editing::trim {

// Removes the first `cut_index` points (all of them when the track has fewer); the point at
// `cut_index` stays. Drops every empty segment, also when nothing was removed.
void apply_trim_start(model::UnifiedTrack& track, std::uint64_t cut_index,
                      std::vector<model::TrackPoint>& removed_points,
                      std::vector<SegmentCount>& segment_counts,
                      std::vector<std::uint64_t>& original_segment_sizes);

void undo_trim_start(model::UnifiedTrack& track,
                     const std::vector<model::TrackPoint>& removed_points,
                     const std::vector<std::uint64_t>& original_segment_sizes);

// Keeps the points up to and including `cut_index` and removes the rest. When there is nothing
// to remove the track stays exactly as it is, empty segments included.
void apply_trim_end(model::UnifiedTrack& track, std::uint64_t cut_index,
                    std::vector<model::TrackPoint>& removed_points,
                    std::vector<SegmentCount>& segment_counts,
                    std::vector<std::uint64_t>& original_segment_sizes);

void undo_trim_end(model::UnifiedTrack& track, const std::vector<model::TrackPoint>& removed_points,
                   const std::vector<std::uint64_t>& original_segment_sizes);

}  // namespace cobblestrand::editing::trim
