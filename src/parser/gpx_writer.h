// Writing a track as one GPX 1.1 document: name, type, description and start time, every segment
// with its points, and the sensor values as TrackPointExtension v2 elements plus an unprefixed
// `power` element.
#pragma once

#include <string>

#include "error/result.h"
#include "model/track.h"
#include "support/utc_time.h"

namespace cobblestrand::parser::gpx_writer {

// The document's bytes. Refuses no track; fails (ExportError) only when the buffer cannot grow.
Result<std::string> write_gpx(const model::UnifiedTrack& track);

// YYYY-MM-DDThh:mm:ssZ, the fraction of the second dropped.
std::string format_timestamp(support::UtcTime time);

}  // namespace cobblestrand::parser::gpx_writer
