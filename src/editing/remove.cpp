#include "editing/remove.h"

#include <algorithm>

#include "editing/segment_layout.h"

namespace cobblestrand::editing::remove {

using model::TrackPoint;

namespace {

using Run = std::vector<RemovedPoint>::const_iterator;

// Merges the removed points of one segment back among its kept points, in place and from the
// back: the segment still has the capacity it had before the removal, and the points before the
// first removed one are already in place.
void put_back(std::vector<TrackPoint>& points, std::uint64_t segment_start, Run first, Run last) {
    std::size_t kept = points.size();
    points.resize(points.size() + static_cast<std::size_t>(last - first));
    for (std::size_t slot = points.size(); last != first;) {
        --slot;
        if (kept == 0 || std::prev(last)->index >= segment_start + slot) {
            points[slot] = (--last)->point;
        } else {
            points[slot] = std::move(points[--kept]);
        }
    }
}

}  // namespace

void apply_remove(model::UnifiedTrack& track, const std::vector<std::uint64_t>& indices,
                  std::vector<RemovedPoint>& removed,
                  std::vector<std::uint64_t>& original_segment_sizes) {
    removed.clear();
    original_segment_sizes.clear();
    if (track.segments.empty()) {
        return;
    }
    std::vector<std::uint64_t> wanted(indices);
    std::sort(wanted.begin(), wanted.end());
    wanted.erase(std::unique(wanted.begin(), wanted.end()), wanted.end());
    const auto beyond = std::lower_bound(wanted.begin(), wanted.end(), track.point_count());
    reserve_removed(removed, static_cast<std::size_t>(beyond - wanted.begin()));
    if (beyond != wanted.begin()) {
        original_segment_sizes = segment_sizes(track);
    }

    // One pass over the points, closing up each segment as its points are taken out.
    auto next = wanted.begin();
    std::uint64_t segment_start = 0;
    for (model::TrackSegment& segment : track.segments) {
        std::vector<TrackPoint>& points = segment.points;
        const std::uint64_t segment_end = segment_start + points.size();
        if (next != beyond && *next < segment_end) {
            std::size_t kept = 0;
            for (std::size_t k = 0; k < points.size(); ++k) {
                if (next != beyond && *next == segment_start + k) {
                    removed.push_back({*next, std::move(points[k])});
                    ++next;
                } else {
                    if (kept != k) {
                        points[kept] = std::move(points[k]);
                    }
                    ++kept;
                }
            }
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(kept), points.end());
        }
        segment_start = segment_end;
    }
    drop_empty_segments(track);
}

void undo_remove(model::UnifiedTrack& track, const std::vector<RemovedPoint>& removed,
                 const std::vector<std::uint64_t>& original_segment_sizes) {
    if (removed.empty()) {
        return;
    }
    std::vector<model::TrackSegment> rebuilt;
    rebuilt.reserve(std::max(original_segment_sizes.size(), track.segments.size()));
    auto surviving = track.segments.begin();
    auto next = removed.begin();
    std::uint64_t segment_start = 0;
    for (const std::uint64_t size : original_segment_sizes) {
        const std::uint64_t segment_end = segment_start + size;
        auto run_end = next;
        while (run_end != removed.end() && run_end->index < segment_end) {
            ++run_end;
        }
        const auto taken = static_cast<std::uint64_t>(run_end - next);
        model::TrackSegment segment;
        // A segment that kept points survived the removal; the surviving ones are still in order.
        if (taken < size && surviving != track.segments.end()) {
            segment = std::move(*surviving++);
        }
        put_back(segment.points, segment_start, next, run_end);
        next = run_end;
        rebuilt.push_back(std::move(segment));
        segment_start = segment_end;
    }
    // Only a track that changed behind the history's back gets here; it keeps every point.
    std::move(surviving, track.segments.end(), std::back_inserter(rebuilt));
    if (next != removed.end()) {
        auto& rest = rebuilt.emplace_back().points;
        for (; next != removed.end(); ++next) {
            rest.push_back(next->point);
        }
    }
    track.segments = std::move(rebuilt);
}

}  // namespace cobblestrand::editing::remove
