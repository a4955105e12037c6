/*
 * Turns the time spans of two tracks into a share of overlap and a proposed merge.
 * analyze_time_overlap gets each span from time_bounds and stops with an error at the first one
 * missing, so overlap_ratio can rely on both being present. The ratio is then compared with the
 * threshold.
 */
#include "merging/detection.h"

#include <algorithm>

#include "merging/timeline.h"

namespace cobblestrand::merging::detection {

namespace {

bool within(UtcTime time, const TimeBounds& span) {
    return span.earliest <= time && time <= span.latest;
}

double overlap_ratio(const TimeBounds& a, const TimeBounds& b) {
    const std::int64_t duration_a = support::whole_seconds_between(a.earliest, a.latest);
    const std::int64_t duration_b = support::whole_seconds_between(b.earliest, b.latest);
    const auto shorter = static_cast<double>(std::min(duration_a, duration_b));
    // For spans 0 to 100 s and 50 to 110 s the shorter is 60 s and the overlap 50 s, giving 0.83
    // and so Overlay.
    if (shorter > 0.0) {
        const UtcTime start = std::max(a.earliest, b.earliest);
        const UtcTime end = std::min(a.latest, b.latest);
        // Disjoint spans put `start` after `end`; the negative length counts as no overlap.
        const std::int64_t overlap =
            std::max<std::int64_t>(support::whole_seconds_between(start, end), 0);
        return std::min(static_cast<double>(overlap) / shorter, 1.0);
    }
    // A span under one second is tested as an instant: its earliest time against the other span.
    if (duration_a == 0) {
        // When both spans are this short, `a` is the instant tested.
        return within(a.earliest, b) ? 1.0 : 0.0;
    }
    return within(b.earliest, a) ? 1.0 : 0.0;
}

}  // namespace

Result<OverlapAnalysis, std::string> analyze_time_overlap(const model::UnifiedTrack& a,
                                                          const model::UnifiedTrack& b) {
    const auto bounds_a = time_bounds(a);
    if (!bounds_a.has_value()) {
        return fail("Track A has no timestamps -- cannot analyze overlap");
    }
    const auto bounds_b = time_bounds(b);
    if (!bounds_b.has_value()) {
        return fail("Track B has no timestamps -- cannot analyze overlap");
    }
    const double ratio = overlap_ratio(*bounds_a, *bounds_b);
    // The comparison is strict: exactly 0.8 stays Sequential.
    return OverlapAnalysis{
        ratio, ratio > kOverlayOverlapRatio ? MergeType::Overlay : MergeType::Sequential};
}

}  // namespace cobblestrand::merging::detection
