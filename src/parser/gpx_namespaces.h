// Published namespace names and schema addresses of GPX and of the extension schemas that carry
// sensor values in track points.
#pragma once

#include <string_view>

namespace cobblestrand::parser::gpx {

inline constexpr std::string_view kGpx11Namespace = "http://www.topografix.com/GPX/1/1";
inline constexpr std::string_view kGpx11Schema = "https://www.topografix.com/GPX/1/1/gpx.xsd";

inline constexpr std::string_view kTrackPointExtensionV1Namespace =
    "http://www.garmin.com/xmlschemas/TrackPointExtension/v1";
inline constexpr std::string_view kTrackPointExtensionV2Namespace =
    "http://www.garmin.com/xmlschemas/TrackPointExtension/v2";
inline constexpr std::string_view kTrackPointExtensionV2Schema =
    "https://www8.garmin.com/xmlschemas/TrackPointExtensionv2.xsd";

inline constexpr std::string_view kGpxDataNamespace = "http://www.cluetrust.com/XML/GPXDATA/1/0";
inline constexpr std::string_view kPowerExtensionV1Namespace =
    "http://www.garmin.com/xmlschemas/PowerExtension/v1";

inline constexpr std::string_view kXmlSchemaInstanceNamespace =
    "http://www.w3.org/2001/XMLSchema-instance";

}  // namespace cobblestrand::parser::gpx
