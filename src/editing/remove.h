// Removing chosen points from a track, and putting them back.
#pragma once

#include <cstdint>
#include <vector>

#include "model/track.h"

namespace cobblestrand::editing::remove {

// A removed point and its global index in the track as it stood before the removal.
struct RemovedPoint {
    std::uint64_t index = 0;
    model::TrackPoint point;

    bool operator==(const RemovedPoint&) const = default;
};

// Removes the points at the given global indices (any order, repeats allowed; indices beyond
// the track are skipped) in one pass, recording them in ascending index order. Drops every
// empty segment, also when nothing was removed.
void apply_remove(model::UnifiedTrack& track, const std::vector<std::uint64_t>& indices,
                  std::vector<RemovedPoint>& removed,
                  std::vector<std::uint64_t>& original_segment_sizes);

// Puts every removed point back at its former index inside its former segment, and brings back
// the segments of the former layout, in one pass.
void undo_remove(model::UnifiedTrack& track, const std::vector<RemovedPoint>& removed,
                 const std::vector<std::uint64_t>& original_segment_sizes);

}  // namespace cobblestrand::editing::remove
