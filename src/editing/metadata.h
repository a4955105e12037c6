// Setting one metadata field, and shifting every time of a track.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "error/result.h"
#include "model/track.h"

namespace cobblestrand::editing {

// The metadata field that a metadata edit changes.
enum class MetadataField { Name, ActivityType, Description, StartTime };

}  // namespace cobblestrand::editing

namespace cobblestrand::editing::metadata {

// The largest shift, in seconds, in either direction: its nanoseconds fit a signed 64-bit count.
inline constexpr std::int64_t kMaxShiftSeconds = 9'223'372'036'854'775;

// The refusal of a start time that the program cannot hold: the whole seconds at both ends of
// the representable range.
inline constexpr std::string_view kStartTimeOutOfRangeText =
    "The start time must lie between 1677-09-21T00:12:44Z and 2262-04-11T23:47:16Z";

// Stores the field's current value into `receiving_slot`, then sets the field from
// `value_to_set`; none unsets it. A start time travels as its time text, which always reads
// back as the same time; a text that is not an RFC 3339 date-time unsets the start time, and a
// date-time outside the representable range is refused, changing nothing. Serves both
// directions: an undo passes the two slots exchanged.
Result<void, std::string> apply_metadata_update(model::UnifiedTrack& track, MetadataField field,
                                                std::optional<std::string>& receiving_slot,
                                                std::optional<std::string> value_to_set);

// Moves the start time and every point time by `offset_seconds`. Refuses, changing nothing,
// when the offset is beyond kMaxShiftSeconds or a time would leave the representable range.
Result<void, std::string> apply_shift_timestamps(model::UnifiedTrack& track,
                                                 std::int64_t offset_seconds);

}  // namespace cobblestrand::editing::metadata
