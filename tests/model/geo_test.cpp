#include "model/geo.h"

#include <gtest/gtest.h>

#include <cmath>

namespace cobblestrand::model {
namespace {

TEST(Haversine, MatchesKnownDistancesOnTheMeanEarthSphere) {
    EXPECT_DOUBLE_EQ(haversine_distance(10, 20, 10, 20), 0.0);
    EXPECT_NEAR(haversine_distance(0, 0, 1, 0), 6371008.8 * M_PI / 180, 1e-6);
    EXPECT_NEAR(haversine_distance(0, 0, 0, 180), 6371008.8 * M_PI, 1e-3);
    EXPECT_NEAR(haversine_distance(0, 179.5, 0, -179.5), 6371008.8 * M_PI / 180, 1e-6);
    EXPECT_TRUE(std::isnan(haversine_distance(std::nan(""), 0, 0, 0)));
}

}  // namespace
}  // namespace cobblestrand::model
