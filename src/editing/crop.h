// Cutting a range of points out of a track, and putting it back.
#pragma once

#include <cstdint>
#include <vector>

#include "editing/segment_layout.h"
#include "model/track.h"

namespace cobblestrand::editing::crop {

// Removes the points with global indices `start_index` to `end_index` inclusive; an end beyond
// the last point is clamped to it, a start beyond it removes nothing. Drops every empty segment,
// except when `end_index` < `start_index`: then nothing changes at all.
void apply_crop(model::UnifiedTrack& track, std::uint64_t start_index, std::uint64_t end_index,
                std::vector<model::TrackPoint>& removed_points,
                std::vector<SegmentCount>& segment_counts,
                std::vector<std::uint64_t>& original_segment_sizes);

void undo_crop(model::UnifiedTrack& track, std::uint64_t start_index,
               const std::vector<model::TrackPoint>& removed_points,
               const std::vector<std::uint64_t>& original_segment_sizes);

}  // namespace cobblestrand::editing::crop
