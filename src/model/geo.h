#pragma once

namespace cobblestrand::model {

inline constexpr double kEarthRadiusMeters = 6371008.8;

// Great-circle distance in metres between two positions given in degrees. Inputs are not limited
// to any range.
double haversine_distance(double lat1, double lon1, double lat2, double lon2);

}  // namespace cobblestrand::model
