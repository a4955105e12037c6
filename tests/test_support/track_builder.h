// Small factories for test tracks.
#pragma once

#include <initializer_list>
#include <string_view>
#include <vector>

#include "model/track.h"

namespace cobblestrand::testing {

// The time of an RFC 3339 text; aborts the test run on a text that does not read.
support::UtcTime utc(std::string_view rfc3339);

model::TrackPoint point(double lat, double lon);
model::TrackPoint timed_point(double lat, double lon, std::string_view rfc3339);

model::UnifiedTrack track_of(std::initializer_list<std::vector<model::TrackPoint>> segments);

}  // namespace cobblestrand::testing
