/*
 * Copies the points of a track, in order, into two new lists and wraps each list in a track with
 * the source's metadata, source path and extensions. The index is checked first, so both lists
 * hold at least one point by the time the first point of the second is read. Segment boundaries
 * are not carried over.
 */
#include "editing/split.h"

#include <string_view>

#include "support/number_text.h"

namespace cobblestrand::editing::split {

namespace {

std::string too_large_message(std::uint64_t split_index, std::uint64_t point_count) {
    std::string message = "Split index ";
    support::append_integer(message, split_index);
    message += " is too large for track with ";
    support::append_integer(message, point_count);
    message += " points";
    return message;
}

model::UnifiedTrack part_of(const model::UnifiedTrack& track, std::string_view suffix,
                            std::vector<model::TrackPoint> points) {
    model::UnifiedTrack part;
    part.metadata = track.metadata.clone();
    // A track without a name gives "Track (Part 1)" and "Track (Part 2)"; a name that is present
    // but empty gives the suffix alone.
    part.metadata.name = track.metadata.name.value_or("Track") + std::string(suffix);
    part.source_path = track.source_path;
    part.track_extensions = track.track_extensions;
    part.segments.push_back(model::TrackSegment{std::move(points)});
    return part;
}

}  // namespace

Result<SplitParts, std::string> split_track(const model::UnifiedTrack& track,
                                            std::uint64_t split_index) {
    const std::uint64_t point_count = track.point_count();
    // Written so that an empty track cannot wrap point_count - 1 around.
    if (point_count == 0 || split_index >= point_count - 1) {
        return fail(too_large_message(split_index, point_count));
    }

    std::vector<model::TrackPoint> first;
    std::vector<model::TrackPoint> second;
    // With 5 points and split index 1, the first part gets 2 points and the second 5 - 1 - 1 = 3.
    first.reserve(split_index + 1);
    second.reserve(point_count - split_index - 1);
    std::uint64_t index = 0;
    for (const model::TrackSegment& segment : track.segments) {
        for (const model::TrackPoint& point : segment.points) {
            (index <= split_index ? first : second).push_back(point);
            // Runs on across segments, because the split index is global.
            ++index;
        }
    }

    SplitParts parts{part_of(track, " (Part 1)", std::move(first)),
                     part_of(track, " (Part 2)", std::move(second))};
    const model::TrackPoint& second_start = parts.part2.segments.front().points.front();
    // Without a timestamp on that point, part 2 keeps the start time copied from the source.
    if (second_start.timestamp.has_value()) {
        parts.part2.metadata.start_time = second_start.timestamp;
    }
    return parts;
}

}  // namespace cobblestrand::editing::split
