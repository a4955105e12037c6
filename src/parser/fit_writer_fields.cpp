#include "parser/fit_writer_fields.h"

#include <cmath>

#include "parser/fit/base_type.h"

namespace cobblestrand::parser::fit_writer {

error::AppError error(std::string message) {
    return error::AppError::export_failure(std::move(message));
}

const fit::FieldProfile& profile_field(std::uint16_t message, std::string_view name) {
    return *fit::message_profile(message).field_named(name);
}

fit::Field integer(const fit::FieldProfile& field, std::uint64_t bits) {
    const std::size_t size = fit::base_type_of(field.base_type).size;
    char bytes[8];
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
    }
    return fit::Field{field.number, field.base_type, std::string(bytes, size)};
}

Result<fit::Field> string(const fit::FieldProfile& field, std::string_view text) {
    if (text.size() > 254 || text.find('\0') != std::string_view::npos) {
        return fail(
            error("FIT names must be at most 254 UTF-8 bytes and contain no null characters"));
    }
    fit::Field written{field.number, field.base_type, std::string(text)};
    written.bytes.push_back('\0');
    return written;
}

Result<fit::Field> sensor8(const fit::FieldProfile& field, std::uint16_t value,
                           std::string_view value_name) {
    if (value > 254) {
        return fail(error(std::string(value_name) + " is outside the FIT range (0\u2013254)"));
    }
    return integer(field, value);
}

Result<fit::Field> scaled(const fit::FieldProfile& field, std::string_view value_name,
                          double value) {
    const double stored = std::round((value + field.offset) * field.scale);
    const double invalid = static_cast<double>(fit::base_type_of(field.base_type).invalid);
    if (!std::isfinite(stored) || stored < 0.0 || stored >= invalid) {
        return fail(error(std::string(value_name) + " is outside the FIT range"));
    }
    return integer(field, static_cast<std::uint64_t>(stored));
}

}  // namespace cobblestrand::parser::fit_writer
