/*
 * Collects warnings without changing or refusing the track: first for missing segments, then for
 * missing points, then one for each point without a timestamp, in track order. An empty result
 * means that none of these checks found anything.
 */
#include "parser/validation.h"

#include "support/number_text.h"

namespace cobblestrand::parser::validation {

std::vector<std::string> validate_strava_compatibility(const model::UnifiedTrack& track) {
    std::vector<std::string> warnings;
    if (track.segments.empty()) {
        warnings.emplace_back("No track segments found");
    }
    if (track.point_count() == 0) {
        warnings.emplace_back("No trackpoints found");
    }
    for (std::size_t segment = 0; segment < track.segments.size(); ++segment) {
        const auto& points = track.segments[segment].points;
        for (std::size_t point = 0; point < points.size(); ++point) {
            if (points[point].timestamp.has_value()) {
                continue;
            }
            std::string warning = "Segment ";
            // Positions are reported from 1, so index 0 in segments and index 4 in its points read
            // as "Segment 1, point 5".
            support::append_integer(warning, static_cast<std::uint64_t>(segment + 1));
            warning += ", point ";
            support::append_integer(warning, static_cast<std::uint64_t>(point + 1));
            warning += ": missing timestamp (Strava requires timestamps)";
            warnings.push_back(std::move(warning));
        }
    }
    return warnings;
}

}  // namespace cobblestrand::parser::validation
