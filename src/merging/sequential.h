// Joining two tracks recorded one after the other into one track, with interpolated bridge
// points across the time gap between them.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "error/result.h"
#include "model/track.h"

namespace cobblestrand::merging::sequential {

// At most this many bridge points, one per whole second of the gap.
inline constexpr std::size_t kMaxBridgePoints = 60;

// The track that starts earlier (A when both start at once), the bridge points, then the other
// track, in one segment; each input sorted by time first. The metadata and source path are the
// earlier track's, the name "first + second". Fails when either track has no timed point, A
// tested first.
Result<model::UnifiedTrack, std::string> merge_sequential(const model::UnifiedTrack& a,
                                                          const model::UnifiedTrack& b);

// How many points merge_sequential(a, b) makes, counted without making them; nothing when it
// fails.
std::optional<std::size_t> merged_point_count(const model::UnifiedTrack& a,
                                              const model::UnifiedTrack& b);

}  // namespace cobblestrand::merging::sequential
