// What both merges share about the points of a track along time: taking them out of their
// segments, their time span, their order, the search for the point nearest a time, and times in
// between two others.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "model/track.h"

namespace cobblestrand::merging {

using support::UtcTime;

struct TimeBounds {
    UtcTime earliest;
    UtcTime latest;  // never earlier than `earliest`
};

// The earliest and latest point times of every segment, whatever the points' order; nothing
// when no point has a time. The metadata's start time is not consulted.
std::optional<TimeBounds> time_bounds(const model::UnifiedTrack& track);

// Copies of all points, segment after segment, each in stored order.
std::vector<model::TrackPoint> flatten_points(const model::UnifiedTrack& track);

// Stable sort by time: untimed points first (in their order), then timed points ascending,
// equal times in their order.
void sort_by_time(std::vector<model::TrackPoint>& points);

// `start` moved by the whole milliseconds of `end - start` times `fraction`, cut toward zero;
// keeps the sub-millisecond part of `start`. Meant for a fraction in [0, 1]; outside it the
// offset and the result saturate at the representable limits rather than overflow.
UtcTime lerp_timestamp(UtcTime start, UtcTime end, double fraction);

// Index of the point of `points` (timed, ascending by time) nearest to `target`, counting
// distances in whole milliseconds, when it lies within `tolerance_seconds` inclusive. Of two
// points at the same distance the earlier wins. Logarithmic in the list length.
std::optional<std::size_t> find_nearest_by_time(std::span<const model::TrackPoint> points,
                                                UtcTime target, double tolerance_seconds);

}  // namespace cobblestrand::merging
