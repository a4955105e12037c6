// Shared pieces of the command scenario tests: small track files and JSON helpers.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "test_support/command_caller.h"
#include "test_support/temp_folder.h"

namespace cobblestrand::testing {

// Five timed points one minute apart with heart rate; named "Lake loop".
inline constexpr std::string_view kLakeLoopGpx =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1"
     xmlns:gpxtpx="http://www.garmin.com/xmlschemas/TrackPointExtension/v1">
<trk><name>Lake loop</name><type>running</type><trkseg>
<trkpt lat="46.0" lon="14.0"><ele>300</ele><time>2024-05-01T10:00:00Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>120</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>
<trkpt lat="46.001" lon="14.0"><ele>301</ele><time>2024-05-01T10:01:00Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>121</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>
<trkpt lat="46.002" lon="14.0"><ele>302</ele><time>2024-05-01T10:02:00Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>122</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>
<trkpt lat="46.003" lon="14.0"><ele>303</ele><time>2024-05-01T10:03:00Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>123</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>
<trkpt lat="46.004" lon="14.0"><ele>304</ele><time>2024-05-01T10:04:00Z</time><extensions><gpxtpx:TrackPointExtension><gpxtpx:hr>124</gpxtpx:hr></gpxtpx:TrackPointExtension></extensions></trkpt>
</trkseg></trk></gpx>
)";

// Three untimed points, no name.
inline constexpr std::string_view kUntimedGpx =
    R"(<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>)"
    R"(<trkpt lat="46.0" lon="14.0"/><trkpt lat="46.1" lon="14.0"/><trkpt lat="46.2" lon="14.0"/>)"
    R"(</trkseg></trk></gpx>)";

// The result carries its own quotes and escapes, so callers splice it into JSON without adding
// quotes. A backslash in a path comes out doubled; pasted in raw it would start an escape
// sequence.
inline std::string json_text(std::string_view text) {
    return nlohmann::json(std::string(text)).dump();
}

// Malformed or empty text makes parse throw, which fails the running test instead of returning a
// null value.
inline nlohmann::json parsed(std::string_view json) { return nlohmann::json::parse(json); }

// Imports `content` saved under `name` and answers the new track's id.
inline std::string import_text(CommandCaller& caller, const TempFolder& folder,
                               std::string_view name, std::string_view content) {
    // The name matters beyond the disk: the file commands tests show that its extension selects
    // the reader and that its stem becomes the track name when the content has none.
    const std::string path = folder.write(name, content);
    const std::string summary = caller.value("import_file", R"({"path":)" + json_text(path) + "}");
    // An empty answer gives an empty id rather than reaching parse, which would throw on it.
    // Callers therefore see a failed import as a mismatched id in their own check. Otherwise the
    // summary must hold a string under id, since get throws on another type.
    return summary.empty() ? std::string() : parsed(summary)["id"].get<std::string>();
}

}  // namespace cobblestrand::testing
