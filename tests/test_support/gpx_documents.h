// GPX documents for the reader and writer tests.
#pragma once

#include <string>
#include <string_view>

namespace cobblestrand::testing {

// A GPX 1.1 document (GPX as the default namespace) with `body` inside its root. The extension
// schemas are declared under the prefixes tpx1, tpx2, gpxdata and pwr.
std::string gpx_document(std::string_view body);

// A document whose one track has one segment with one point (lat 1, lon 2) holding `content`.
std::string gpx_point_document(std::string_view content);

}  // namespace cobblestrand::testing
