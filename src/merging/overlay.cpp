/*
 * Copies the primary's points and fills in whole channels from the secondary. The channels are
 * chosen once, from the untouched primary, before any point changes. Then the secondary's timed
 * points are put in time order, and each timed primary point looks up its nearest neighbour there
 * and takes the chosen channels from it. Both inputs stay as they were, since the work is done on
 * copies.
 */
#include "merging/overlay.h"

#include <algorithm>
#include <vector>

#include "merging/timeline.h"

namespace cobblestrand::merging::overlay {

namespace {

using model::TrackPoint;
using model::UnifiedTrack;

// Which channels the primary lacks on every point, and so takes from the secondary.
struct ChannelsToFill {
    // Flags start true and can only be cleared: a single point with a heart rate clears that flag,
    // so gaps in the primary's own heart rate are left as gaps.
    bool heart_rate = true;
    bool cadence = true;
    bool power = true;
    bool temperature = true;
    bool speed = true;

    explicit ChannelsToFill(const UnifiedTrack& primary) {
        for (const model::TrackSegment& segment : primary.segments) {
            for (const TrackPoint& point : segment.points) {
                heart_rate &= !point.heart_rate.has_value();
                cadence &= !point.cadence.has_value();
                power &= !point.power.has_value();
                temperature &= !point.temperature.has_value();
                speed &= !point.speed.has_value();
            }
        }
    }

    bool any() const { return heart_rate || cadence || power || temperature || speed; }

    // Takes every chosen channel from `source`, an absent value included.
    void copy(const TrackPoint& source, TrackPoint& target) const {
        // A chosen channel is absent on every primary point, so copying an absent value loses
        // nothing.
        if (heart_rate) {
            target.heart_rate = source.heart_rate;
        }
        if (cadence) {
            target.cadence = source.cadence;
        }
        if (power) {
            target.power = source.power;
        }
        if (temperature) {
            target.temperature = source.temperature;
        }
        if (speed) {
            target.speed = source.speed;
        }
    }
};

// The secondary's timed points in time order: the list the nearest-point search runs on.
std::vector<TrackPoint> reference_points(const UnifiedTrack& secondary) {
    std::vector<TrackPoint> points = flatten_points(secondary);
    // Untimed points have to go: the search reads a timed, ascending list, and sorting alone would
    // leave them at the front, where they break its partition.
    std::erase_if(points, [](const TrackPoint& point) { return !point.timestamp.has_value(); });
    sort_by_time(points);
    return points;
}

}  // namespace

Result<UnifiedTrack, std::string> merge_overlay(const UnifiedTrack& primary,
                                                const UnifiedTrack& secondary) {
    if (!time_bounds(primary).has_value()) {
        return fail("Primary track has no timestamps -- cannot overlay merge");
    }
    if (!time_bounds(secondary).has_value()) {
        return fail("Secondary track has no timestamps -- cannot overlay merge");
    }

    const ChannelsToFill fill(primary);
    std::vector<TrackPoint> points = flatten_points(primary);
    // With nothing to fill, the copy and sort of the secondary are skipped.
    if (fill.any()) {
        const std::vector<TrackPoint> reference = reference_points(secondary);
        for (TrackPoint& point : points) {
            // An untimed point has nothing to match on, but still stays in the result.
            if (!point.timestamp.has_value()) {
                continue;
            }
            // With secondary points 3 s before and 4 s after, the one before is taken, even if
            // only the other carries the channel. If the nearest is 6 s away, the point stays
            // unfilled.
            const auto nearest =
                find_nearest_by_time(reference, *point.timestamp, kOverlayMatchToleranceSeconds);
            if (nearest.has_value()) {
                fill.copy(reference[*nearest], point);
            }
        }
    }

    UnifiedTrack merged;
    merged.metadata = primary.metadata.clone();
    merged.source_path = primary.source_path;
    merged.track_extensions = primary.track_extensions;
    merged.segments.push_back(model::TrackSegment{std::move(points)});
    return merged;
}

}  // namespace cobblestrand::merging::overlay
