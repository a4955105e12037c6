// Writes a track as one FIT activity file: file_id, device_info and sport; for each segment with
// points a timer start event, its records and a timer stop_all event; then lap, session and
// activity. Every value is checked against the FIT type it is stored in; a value that does not
// fit fails the export with a message that names it.
#pragma once

#include <string>

#include "error/result.h"
#include "model/track.h"

namespace cobblestrand::parser::fit_writer {

// The file's bytes, or an ExportError. Reads only the segments, the name and the activity
// label; times are written in whole seconds.
Result<std::string> write_fit(const model::UnifiedTrack& track);

}  // namespace cobblestrand::parser::fit_writer
