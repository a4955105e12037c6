// The recorded sensor channels of a track, by the names the front end knows them by.
#pragma once

#include <string>
#include <vector>

#include "model/track.h"

namespace cobblestrand::merging {

// Names of the channels that at least one point carries, always in the order "heart_rate",
// "cadence", "power", "temperature", "speed", "elevation". Position and time are no channels.
std::vector<std::string> detect_channels(const model::UnifiedTrack& track);

}  // namespace cobblestrand::merging
