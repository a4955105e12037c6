/*
 * Builds model tracks from literals, with the timed factory layered on the plain one and times
 * parsed from text.
 */
#include "test_support/track_builder.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace cobblestrand::testing {

support::UtcTime utc(std::string_view rfc3339) {
    const auto time = support::parse_rfc3339(rfc3339);
    if (!time.has_value()) {
        // A string_view need not end in a null character, which %s relies on, so it is copied into
        // a string first.
        std::fprintf(stderr, "test time does not read: %s\n", std::string(rfc3339).c_str());
        std::abort();
    }
    return *time;
}

model::TrackPoint point(double lat, double lon) {
    model::TrackPoint p;
    p.lat = lat;
    p.lon = lon;
    return p;
}

model::TrackPoint timed_point(double lat, double lon, std::string_view rfc3339) {
    model::TrackPoint p = point(lat, lon);
    p.timestamp = utc(rfc3339);
    return p;
}

model::UnifiedTrack track_of(std::initializer_list<std::vector<model::TrackPoint>> segments) {
    model::UnifiedTrack track;
    for (const auto& points : segments) {
        // Each inner list becomes one segment, in order: {{a, b}, {c}} gives segments of two
        // points and one.
        track.segments.push_back(model::TrackSegment{points});
    }
    return track;
}

}  // namespace cobblestrand::testing
