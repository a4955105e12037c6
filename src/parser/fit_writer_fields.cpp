#include "parser/fit_writer_fields.h"

#include <cmath>

#include "parser/fit/base_type.h"

namespace cobblestrand::parser::fit_writer {
namespace {

fit::Field little_endian(std::uint8_t number, std::uint8_t base_type, std::uint64_t value,
                         std::size_t size) {
    char bytes[8];
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    return fit::Field{number, base_type, std::string(bytes, size)};
}

}  // namespace

error::AppError error(std::string message) {
    return error::AppError::export_failure(std::move(message));
}

fit::Field byte(std::uint8_t number, std::uint8_t value) {
    return little_endian(number, fit::base_types::kEnum, value, 1);
}

fit::Field uint16(std::uint8_t number, std::uint16_t value) {
    return little_endian(number, fit::base_types::kUint16, value, 2);
}

fit::Field uint32(std::uint8_t number, std::uint32_t value) {
    return little_endian(number, fit::base_types::kUint32, value, 4);
}

fit::Field sint32(std::uint8_t number, std::int32_t value) {
    return little_endian(number, fit::base_types::kSint32, static_cast<std::uint32_t>(value), 4);
}

Result<fit::Field> string(std::uint8_t number, std::string_view text) {
    if (text.size() > 254 || text.find('\0') != std::string_view::npos) {
        return fail(
            error("FIT names must be at most 254 UTF-8 bytes and contain no null characters"));
    }
    fit::Field field{number, fit::base_types::kString, std::string(text)};
    field.bytes.push_back('\0');
    return field;
}

Result<fit::Field> sensor8(std::uint8_t number, std::uint16_t value, std::string_view value_name) {
    if (value > 254) {
        return fail(error(std::string(value_name) + " is outside the FIT range (0\u2013254)"));
    }
    return little_endian(number, fit::base_types::kUint8, value, 1);
}

Result<fit::Field> scaled(std::uint8_t number, std::string_view value_name, double value,
                          double scale, double offset) {
    const double stored = std::round((value + offset) * scale);
    if (!std::isfinite(stored) || stored < 0.0 || stored >= 4294967295.0) {
        return fail(error(std::string(value_name) + " is outside the FIT range"));
    }
    return little_endian(number, fit::base_types::kUint32, static_cast<std::uint32_t>(stored), 4);
}

}  // namespace cobblestrand::parser::fit_writer
