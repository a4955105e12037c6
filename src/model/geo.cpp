/*
 * Geometry on positions in degrees, treating the earth as a sphere. The distance does not check
 * its input, so code that needs real places tests them with is_placeable first.
 */
#include "model/geo.h"

#include <cmath>

namespace cobblestrand::model {

double haversine_distance(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kRadiansPerDegree = 0.017453292519943295;
    const double half_dlat = (lat2 - lat1) * kRadiansPerDegree / 2.0;
    const double half_dlon = (lon2 - lon1) * kRadiansPerDegree / 2.0;
    const double sin_dlat = std::sin(half_dlat);
    const double sin_dlon = std::sin(half_dlon);
    // The squared sine makes a longitude difference of 358° count as 2°, so crossing the 180°
    // meridian needs no special case.
    const double a = sin_dlat * sin_dlat + std::cos(lat1 * kRadiansPerDegree) *
                                               std::cos(lat2 * kRadiansPerDegree) * sin_dlon *
                                               sin_dlon;
    return 2.0 * std::asin(std::sqrt(a)) * kEarthRadiusMeters;
}

bool is_placeable(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && std::fabs(lat) <= 90.0 &&
           std::fabs(lon) <= 180.0;
}

}  // namespace cobblestrand::model
