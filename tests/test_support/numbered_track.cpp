/*
 * Builds tracks from segment sizes and reads them back as lists of numbers, so that an operation
 * which splits, joins or drops points can be checked by comparing lists.
 */
#include "test_support/numbered_track.h"

namespace cobblestrand::testing {

model::UnifiedTrack numbered_track(const std::vector<int>& segment_sizes) {
    model::UnifiedTrack track;
    int next = 0;
    for (const int size : segment_sizes) {
        model::TrackSegment& segment = track.segments.emplace_back();
        for (int i = 0; i < size; ++i) {
            model::TrackPoint& point = segment.points.emplace_back();
            // The counter runs on across segments: sizes {2, 0, 1} give [0, 1], [] and [2].
            point.lat = next++;
        }
    }
    return track;
}

std::vector<int> numbers_of(const std::vector<model::TrackPoint>& points) {
    std::vector<int> numbers;
    for (const model::TrackPoint& point : points) {
        numbers.push_back(static_cast<int>(point.lat));
    }
    return numbers;
}

Layout layout_of(const model::UnifiedTrack& track) {
    Layout layout;
    for (const model::TrackSegment& segment : track.segments) {
        // An empty segment adds an empty list, so it stays visible in the comparison.
        layout.push_back(numbers_of(segment.points));
    }
    return layout;
}

}  // namespace cobblestrand::testing
