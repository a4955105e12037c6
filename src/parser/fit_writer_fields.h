// The FIT field values the activity writer builds, each checked against the range of the type it
// is stored in.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "error/result.h"
#include "parser/fit/encoder.h"

namespace cobblestrand::parser::fit_writer {

error::AppError error(std::string message);

fit::Field byte(std::uint8_t number, std::uint8_t value);  // an enum
fit::Field uint16(std::uint8_t number, std::uint16_t value);
fit::Field uint32(std::uint8_t number, std::uint32_t value);
fit::Field sint32(std::uint8_t number, std::int32_t value);

// The text's bytes and a terminating zero; at most 254 bytes and no zero byte inside.
Result<fit::Field> string(std::uint8_t number, std::string_view text);

// A sensor value in one byte, 0 to 254 (255 means no value).
Result<fit::Field> sensor8(std::uint8_t number, std::uint16_t value, std::string_view value_name);

// round((value + offset) * scale), halves away from zero, as uint32; it must be finite, at least
// 0 and below 4294967295 (the invalid value).
Result<fit::Field> scaled(std::uint8_t number, std::string_view value_name, double value,
                          double scale, double offset);

}  // namespace cobblestrand::parser::fit_writer
