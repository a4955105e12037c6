// Builds small FIT files for tests, byte by byte, including the malformed ones a reader must
// refuse: any header size, chosen header and file CRCs, a declared data size that does not match,
// big-endian definitions, compressed-timestamp headers and developer fields. Chained files are
// the concatenation of several builds; a truncated file is a prefix of one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "parser/fit/base_type.h"

namespace cobblestrand::testing {

struct FitField {
    std::uint8_t number;
    std::uint8_t size;
    std::uint8_t base_type;
};

struct FitDeveloperField {
    std::uint8_t number;
    std::uint8_t size;
    std::uint8_t developer_index;
};

// One field's value in a data message. An integer is written in the field's size (two's
// complement, cut to size); a double as float32 or float64 by the size; a text padded with zero
// bytes to the size; bytes as they are.
using FitValue = std::variant<std::int64_t, double, std::string, std::vector<std::uint8_t>>;

class FitFileBuilder {
  public:
    // The first header byte; 14 (the default) adds the header CRC.
    FitFileBuilder& header_size(std::uint8_t size);
    // Written instead of the computed header CRC (0 means "not computed" to a reader).
    FitFileBuilder& header_crc(std::uint16_t crc);
    // Declared instead of the real size of the data records.
    FitFileBuilder& data_size(std::uint32_t size);
    // Written instead of the computed file CRC.
    FitFileBuilder& file_crc(std::uint16_t crc);

    FitFileBuilder& define(std::uint8_t local, std::uint16_t global, std::vector<FitField> fields,
                           bool big_endian = false, std::vector<FitDeveloperField> developer = {});
    // A data message with a normal header; one value per field, developer fields last.
    FitFileBuilder& message(std::uint8_t local, std::vector<FitValue> values);
    // A data message with a compressed-timestamp header (local 0 to 3, offset 0 to 31).
    FitFileBuilder& compressed(std::uint8_t local, std::uint8_t time_offset,
                               std::vector<FitValue> values);
    // Bytes appended to the data records as they are.
    FitFileBuilder& raw(std::string_view bytes);

    std::string build() const;

  private:
    struct Definition {
        bool big_endian = false;
        std::vector<std::uint8_t> sizes;
    };

    void append_values(std::uint8_t local, const std::vector<FitValue>& values);

    std::uint8_t header_size_ = 14;
    std::optional<std::uint16_t> header_crc_;
    std::optional<std::uint32_t> data_size_;
    std::optional<std::uint16_t> file_crc_;
    std::string data_;
    Definition definitions_[16];
};

// Degrees as FIT semicircles, rounded.
std::int64_t semicircles(double degrees);

// An RFC 3339 time as FIT seconds since 1989-12-31T00:00:00Z.
std::int64_t fit_time(std::string_view rfc3339);

}  // namespace cobblestrand::testing
