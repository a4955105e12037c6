/*
 * Checks that channel detection reports a channel as soon as one point in some segment has it, in
 * an order that does not depend on where or when values were set.
 */
#include "merging/channels.h"

#include <gtest/gtest.h>

#include "test_support/track_builder.h"

namespace cobblestrand::merging {
namespace {

using testing::point;
using testing::track_of;
using Names = std::vector<std::string>;

TEST(DetectChannels, NamesPresentChannelsInTheirFixedOrder) {
    model::UnifiedTrack track = track_of({{point(0, 0), point(0, 1)}, {}, {point(0, 2)}});
    EXPECT_EQ(detect_channels(track), Names{});
    EXPECT_EQ(detect_channels(model::UnifiedTrack{}), Names{});

    // A value of 0 counts as present, here and for power and heart rate; what matters is that the
    // field is set.
    track.segments[2].points[0].elevation = 0.0;
    track.segments[0].points[1].power = 0;
    EXPECT_EQ(detect_channels(track), (Names{"power", "elevation"}));

    track.segments[0].points[0].speed = 1.0;
    track.segments[0].points[0].temperature = 20.0;
    track.segments[2].points[0].cadence = 90;
    track.segments[0].points[1].heart_rate = 0;
    EXPECT_EQ(detect_channels(track),
              (Names{"heart_rate", "cadence", "power", "temperature", "speed", "elevation"}));
}

}  // namespace
}  // namespace cobblestrand::merging
