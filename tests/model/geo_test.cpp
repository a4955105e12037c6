/*
 * Checks great-circle distances against arcs computed from the sphere's radius, and runs a table
 * of coordinates through the test of which latitudes and longitudes name a place.
 */
#include "model/geo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace cobblestrand::model {
namespace {

TEST(Haversine, MatchesKnownDistancesOnTheMeanEarthSphere) {
    EXPECT_DOUBLE_EQ(haversine_distance(10, 20, 10, 20), 0.0);
    EXPECT_NEAR(haversine_distance(0, 0, 1, 0), 6371008.8 * M_PI / 180, 1e-6);
    EXPECT_NEAR(haversine_distance(0, 0, 0, 180), 6371008.8 * M_PI, 1e-3);
    // The longitudes differ by 359 degrees, yet the points lie one degree apart across the date
    // line, so the short way round has to be measured.
    EXPECT_NEAR(haversine_distance(0, 179.5, 0, -179.5), 6371008.8 * M_PI / 180, 1e-6);
    EXPECT_TRUE(std::isnan(haversine_distance(std::nan(""), 0, 0, 0)));
}

TEST(Placeable, TakesThePolesAndTheDateLineAndNothingBeyondThem) {
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    const struct {
        double lat;
        double lon;
        bool placeable;
    } cases[] = {
        {90, 180, true},          {-90, -180, true},       {46.5, 14.2, true},
        {91, 0, false},           {-90.0000001, 0, false}, {0, 180.0000001, false},
        {0, 1e20, false},         {0, -1.79e308, false},   {std::nan(""), 0, false},
        {0, std::nan(""), false}, {kInfinity, 0, false},   {0, -kInfinity, false},
    };
    for (const auto& c : cases) {
        // The rows have no names, so a failure prints the coordinates instead.
        EXPECT_EQ(is_placeable(c.lat, c.lon), c.placeable) << c.lat << ", " << c.lon;
    }
}

}  // namespace
}  // namespace cobblestrand::model
