// The most points a track may have to be opened, by import or as the result of a merge. The page
// holds every point of the track it shows; far beyond this it needs more memory than a desktop
// has, or its process ends.
#pragma once

#include <cstddef>
#include <optional>

#include "error/app_error.h"

namespace cobblestrand::commands {

inline constexpr std::size_t kMostTrackPoints = 8'000'000;

// The ParseError for a track of `points` points when that is more than `most`, naming both.
std::optional<error::AppError> too_many_points(std::size_t points,
                                               std::size_t most = kMostTrackPoints);

// The EditError for a merge whose track would have `points` points when that is more than `most`:
// the merged track could not be opened either.
std::optional<error::AppError> too_many_merged_points(std::size_t points,
                                                      std::size_t most = kMostTrackPoints);

}  // namespace cobblestrand::commands
