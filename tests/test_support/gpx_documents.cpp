/*
 * Wraps a fragment of XML in a complete GPX document, the point variant by building a track around
 * its content and passing that on as the body.
 */
#include "test_support/gpx_documents.h"

namespace cobblestrand::testing {

std::string gpx_document(std::string_view body) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"test\" xmlns=\"http://www.topografix.com/GPX/1/1\"\n"
        "  xmlns:tpx1=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\"\n"
        "  xmlns:tpx2=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\"\n"
        "  xmlns:gpxdata=\"http://www.cluetrust.com/XML/GPXDATA/1/0\"\n"
        "  xmlns:pwr=\"http://www.garmin.com/xmlschemas/PowerExtension/v1\">\n";
    // Inserted without escaping, so the caller must write markup characters in text as entities.
    out.append(body);
    out.append("\n</gpx>\n");
    return out;
}

std::string gpx_point_document(std::string_view content) {
    std::string body = "<trk><trkseg><trkpt lat=\"1\" lon=\"2\">";
    body.append(content);
    body.append("</trkpt></trkseg></trk>");
    return gpx_document(body);
}

}  // namespace cobblestrand::testing
