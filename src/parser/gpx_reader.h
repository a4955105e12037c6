// Reading a GPX document into a track: every track segment with its points, the sensor values of
// the extension schemas, and the track's name, type, description, start time and creator.
// Waypoints and routes are skipped. GPX elements are those in the root element's namespace, so
// GPX 1.0 and GPX 1.1 files are both read.
#pragma once

#include <string_view>

#include "error/result.h"
#include "model/track.h"
#include "parser/gpx_extensions.h"

namespace cobblestrand::parser::gpx_reader {

// The whole file in; a track, or a ParseError and nothing else.
Result<model::UnifiedTrack> parse_gpx(std::string_view bytes);

}  // namespace cobblestrand::parser::gpx_reader
