// The FIT field values the activity writer builds, each stored as the profile's field of that name
// is (its number, base type, scale and offset) and checked against the range of its base type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "error/result.h"
#include "parser/fit/encoder.h"
#include "parser/fit/profile.h"

namespace cobblestrand::parser::fit_writer {

error::AppError error(std::string message);

// The field of the message that the profile gives this name; the writer names only fields the
// profile has.
const fit::FieldProfile& profile_field(std::uint16_t message, std::string_view name);

// The lowest bytes of `bits`, as many as the field's base type holds, little-endian: a signed
// value is given as the unsigned integer of its bits.
fit::Field integer(const fit::FieldProfile& field, std::uint64_t bits);

// The text's bytes and a terminating zero; at most 254 bytes and no zero byte inside.
Result<fit::Field> string(const fit::FieldProfile& field, std::string_view text);

// A sensor value of a one-byte field, 0 to 254 (255 means no value).
Result<fit::Field> sensor8(const fit::FieldProfile& field, std::uint16_t value,
                           std::string_view value_name);

// round((value + offset) * scale) with the field's scale and offset, halves away from zero; it
// must be finite, at least 0 and below the invalid value of the field's unsigned base type.
Result<fit::Field> scaled(const fit::FieldProfile& field, std::string_view value_name,
                          double value);

}  // namespace cobblestrand::parser::fit_writer
