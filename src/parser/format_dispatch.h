// The choice of reader and writer by the file name's extension alone.
#pragma once

#include <string>
#include <string_view>

#include "error/result.h"
#include "model/track.h"

namespace cobblestrand::parser {

inline constexpr std::string_view kUnsupportedImportText =
    "Unsupported file format. Choose a GPX or FIT file.";
inline constexpr std::string_view kUnsupportedExportText = "Choose a .gpx or .fit filename";

// Reads the bytes of the file at `path` with the reader its extension names. A track without a
// name is named after the file's stem; `source_path` is set to `path` as given.
Result<model::UnifiedTrack> parse_file(std::string_view bytes, std::string_view path);

// The bytes of `track` in the format the extension of `output_path` names. Writes nothing.
Result<std::string> write_file(const model::UnifiedTrack& track, std::string_view output_path);

}  // namespace cobblestrand::parser
