// Reads FIT activity and course files (several may be chained in one) into a track: the GPS
// positions of the records with their time and sensor values, in segments split where the
// recording paused or the position was lost, and the name, activity label, creator and start
// time from the file's descriptive messages.
#pragma once

#include <optional>
#include <string_view>

#include "error/result.h"
#include "model/track.h"
#include "parser/fit/decoded_message.h"

namespace cobblestrand::parser::fit_reader {

// The track in `bytes`, or a ParseError. Every record without a usable position is counted in
// the metadata extension "fit_skipped_records" and ends the current segment.
Result<model::UnifiedTrack> parse_fit(std::string_view bytes);

// The first field named `name` as a finite number: integers and floats as they are, a time as
// its seconds since 1970; nothing for a missing field, a text, an array or an invalid value.
std::optional<double> number(const fit::DecodedMessage& message, std::string_view name);

// The activity label that the fields "sport" and "sub_sport" give ("Run", "Ride", "Virtual
// Ride", ...), or nothing without a sport text.
std::optional<std::string_view> activity_type(const fit::DecodedMessage& message);

}  // namespace cobblestrand::parser::fit_reader
