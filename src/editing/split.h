// Cutting one track into two new tracks after a chosen point.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "error/result.h"
#include "model/track.h"

namespace cobblestrand::editing::split {

struct SplitParts {
    model::UnifiedTrack part1;  // global points 0 to the split index, in one segment
    model::UnifiedTrack part2;  // every later point, in one segment
};

// Builds the two parts and leaves `track` as it is (the caller keeps it to undo the split).
// Fails unless at least one point follows the split index.
Result<SplitParts, std::string> split_track(const model::UnifiedTrack& track,
                                            std::uint64_t split_index);

}  // namespace cobblestrand::editing::split
