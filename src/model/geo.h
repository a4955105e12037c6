#pragma once

namespace cobblestrand::model {

inline constexpr double kEarthRadiusMeters = 6371008.8;

// Great-circle distance in metres between two positions given in degrees. Inputs are not limited
// to any range.
double haversine_distance(double lat1, double lon1, double lat2, double lon2);

// Whether a position has a place on the earth: a finite latitude within ±90° and a finite
// longitude within ±180°. A reader takes any number a file holds; a point without a place stays
// in the track, but has no position on the map nor in a FIT file, and no part in the summary's
// distance.
bool is_placeable(double lat, double lon);

}  // namespace cobblestrand::model
