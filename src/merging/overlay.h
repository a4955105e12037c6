// Merging two recordings of the same period: the primary's points, with the sensor channels that
// the primary lacks entirely taken from the secondary point nearest in time.
#pragma once

#include <string>

#include "error/result.h"
#include "model/track.h"

namespace cobblestrand::merging::overlay {

// A secondary point further than this from a primary point, in whole milliseconds, is no match.
inline constexpr double kOverlayMatchToleranceSeconds = 5.0;

// One point per primary point in the primary's order, in one segment, with the primary's
// metadata. Heart rate, cadence, power, temperature and speed are filled when no primary point
// has them; elevation, position and time never come from the secondary. Fails when either track
// has no timed point, the primary tested first.
Result<model::UnifiedTrack, std::string> merge_overlay(const model::UnifiedTrack& primary,
                                                       const model::UnifiedTrack& secondary);

}  // namespace cobblestrand::merging::overlay
