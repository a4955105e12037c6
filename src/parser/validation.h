// Warnings for an export that will not suit Strava. They never stop an export.
#pragma once

#include <string>
#include <vector>

#include "model/track.h"

namespace cobblestrand::parser::validation {

std::vector<std::string> validate_strava_compatibility(const model::UnifiedTrack& track);

}  // namespace cobblestrand::parser::validation
