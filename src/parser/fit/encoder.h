// The FIT encoder of the activity writer, which needs only a small part of the protocol: local
// message type 0, little-endian definitions, normal record headers, no developer data and no
// compressed timestamps.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "error/result.h"

namespace cobblestrand::parser::fit {

// One field value ready to be written.
struct Field {
    std::uint8_t number = 0;     // field definition number
    std::uint8_t base_type = 0;  // base type id
    std::string bytes;           // the value, little-endian; its length is the field's size
};

class Encoder {
  public:
    Encoder();

    // Makes room for this many bytes of data records, so that a large file is built without
    // copying it as it grows.
    void reserve(std::size_t data_bytes);

    // Appends a data message, preceded by a definition record whenever its layout (global number
    // and each field's number, size and base type) differs from the last definition written.
    void message(std::uint16_t global_number, std::span<const Field> fields);

    // The whole file: the 14-byte header, the data records and the file CRC; or ExportError
    // "FIT file exceeds 4 GB".
    Result<std::string> finish() &&;

  private:
    struct FieldDefinition {
        std::uint8_t number;
        std::uint8_t size;
        std::uint8_t base_type;

        bool operator==(const FieldDefinition&) const = default;
    };

    bool matches_last_definition(std::uint16_t global_number, std::span<const Field> fields) const;
    void write_definition(std::uint16_t global_number, std::span<const Field> fields);
    // The next `size` bytes of the file, to be written.
    char* room(std::size_t size);

    std::string file_;  // the header, then the data records, then unused room
    std::size_t used_ = 0;
    bool has_definition_ = false;
    std::uint16_t last_global_number_ = 0;
    std::vector<FieldDefinition> last_definition_;
};

}  // namespace cobblestrand::parser::fit
