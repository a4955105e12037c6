/*
 * Builds a FIT file in one string whose first 14 bytes are held back for the header. A message is
 * compared with the last definition, gets a new definition record if it differs, and is then
 * copied in behind a one-byte record header. Both kinds of record take their bytes from room(),
 * which grows the string when needed. finish() comes last, because the header carries the data
 * size, known only once the records are in.
 */
#include "parser/fit/encoder.h"

#include <algorithm>

#include "parser/fit/crc.h"
#include "support/memory_hint.h"

namespace cobblestrand::parser::fit {
namespace {

constexpr std::size_t kHeaderSize = 14;
constexpr std::uint8_t kDefinitionRecordHeader = 0x40;  // definition, local message type 0
constexpr char kDataRecordHeader = 0x00;                // data, local message type 0

void append_little_endian(std::string& out, std::uint64_t value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
    }
}

std::span<const std::uint8_t> as_bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

Encoder::Encoder() : file_(kHeaderSize, '\0'), used_(kHeaderSize) {}

// The 2 extra bytes are for the file CRC that finish() appends. The hint comes before resize,
// which writes zeros over the new room and so is its first use.
void Encoder::reserve(std::size_t data_bytes) {
    const std::size_t size = std::max(file_.size(), kHeaderSize + data_bytes + 2);
    file_.reserve(size);
    support::prefer_huge_pages(file_.data(), file_.capacity());
    file_.resize(size);
}

// The pointer holds only until the next call, which may move the string. Growth at least doubles
// the size: with 14 bytes all used, a request for 12 resizes to max(28, 26) = 28 and returns
// offset 14.
char* Encoder::room(std::size_t size) {
    if (file_.size() - used_ < size) {
        file_.resize(std::max(2 * file_.size(), used_ + size));
    }
    char* at = file_.data() + used_;
    used_ += size;
    return at;
}

bool Encoder::matches_last_definition(std::uint16_t global_number,
                                      std::span<const Field> fields) const {
    if (!has_definition_ || last_global_number_ != global_number ||
        last_definition_.size() != fields.size()) {
        return false;
    }
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const FieldDefinition field{fields[i].number,
                                    static_cast<std::uint8_t>(fields[i].bytes.size()),
                                    fields[i].base_type};
        if (last_definition_[i] != field) {
            return false;
        }
    }
    return true;
}

void Encoder::write_definition(std::uint16_t global_number, std::span<const Field> fields) {
    char* out = room(6 + 3 * fields.size());
    *out++ = static_cast<char>(kDefinitionRecordHeader);
    *out++ = 0;  // reserved
    *out++ = 0;  // little-endian
    *out++ = static_cast<char>(global_number & 0xFF);
    *out++ = static_cast<char>(global_number >> 8);
    *out++ = static_cast<char>(fields.size());
    last_definition_.clear();
    for (const Field& field : fields) {
        const FieldDefinition definition{
            field.number, static_cast<std::uint8_t>(field.bytes.size()), field.base_type};
        *out++ = static_cast<char>(definition.number);
        *out++ = static_cast<char>(definition.size);
        *out++ = static_cast<char>(definition.base_type);
        last_definition_.push_back(definition);
    }
    has_definition_ = true;
    last_global_number_ = global_number;
}

void Encoder::message(std::uint16_t global_number, std::span<const Field> fields) {
    if (!matches_last_definition(global_number, fields)) {
        write_definition(global_number, fields);
    }
    std::size_t size = 1;
    for (const Field& field : fields) {
        size += field.bytes.size();
    }
    // Taken only after the definition is written, since that call may move the string and the
    // definition must precede its data.
    char* out = room(size);
    *out++ = kDataRecordHeader;
    for (const Field& field : fields) {
        for (const char byte : field.bytes) {
            *out++ = byte;
        }
    }
}

Result<std::string> Encoder::finish() && {
    const std::uint64_t data_size = used_ - kHeaderSize;
    // The header stores the size in 4 bytes, so 4294967295 is the largest that fits.
    if (data_size >= (std::uint64_t{1} << 32)) {
        return fail(error::AppError::export_failure("FIT file exceeds 4 GB"));
    }
    std::string header = {0x0E, 0x20, 0x34, 0x08};  // header size, protocol 2.0, profile 21.00
    append_little_endian(header, data_size, 4);
    header.append(".FIT");
    // Covers the 12 bytes so far and brings the header to 14, so the replace below shifts no
    // record.
    append_little_endian(header, crc_of(as_bytes(header)), 2);
    file_.replace(0, kHeaderSize, header);
    // Unused room is cut off first, as the file CRC covers the whole string and must directly
    // follow the last record.
    file_.resize(used_);
    append_little_endian(file_, crc_of(as_bytes(file_)), 2);
    return std::move(file_);
}

}  // namespace cobblestrand::parser::fit
