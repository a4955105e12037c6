// Whether two tracks were recorded one after the other or over the same time: the share of the
// shorter track's span that the other covers, and the merge it suggests.
#pragma once

#include <string>

#include "error/result.h"
#include "merging/merge_type.h"
#include "model/track.h"

namespace cobblestrand::merging::detection {

// Above this share of overlap the tracks are taken for two recordings of the same period.
inline constexpr double kOverlayOverlapRatio = 0.8;

struct OverlapAnalysis {
    double overlap_ratio = 0.0;  // 0.0 to 1.0
    MergeType proposed = MergeType::Sequential;

    bool operator==(const OverlapAnalysis&) const = default;
};

// Fails when either track has no timed point, track A tested first.
Result<OverlapAnalysis, std::string> analyze_time_overlap(const model::UnifiedTrack& a,
                                                          const model::UnifiedTrack& b);

}  // namespace cobblestrand::merging::detection
