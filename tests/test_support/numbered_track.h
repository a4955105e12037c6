// Tracks whose points carry their global index as latitude, so that a test can state a segment
// layout as lists of point numbers.
#pragma once

#include <vector>

#include "model/track.h"

namespace cobblestrand::testing {

// Segments of the given sizes (0 for an empty one), points numbered 0, 1, 2... across them.
model::UnifiedTrack numbered_track(const std::vector<int>& segment_sizes);

// The point numbers of each segment, in order.
using Layout = std::vector<std::vector<int>>;
Layout layout_of(const model::UnifiedTrack& track);
std::vector<int> numbers_of(const std::vector<model::TrackPoint>& points);

}  // namespace cobblestrand::testing
