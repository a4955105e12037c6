/*
 * Collects FIT records in one byte string and wraps them in a header and checksums when the file
 * is built. A definition record also stores its field sizes and byte order under its local number,
 * and later data messages use them to encode their values. A definition must therefore come before
 * the messages that use it. Overrides for sizes and checksums are kept apart from the records and
 * take effect only in build(), which changes nothing and can be called again.
 */
#include "test_support/fit_file_builder.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "parser/fit/crc.h"
#include "test_support/track_builder.h"

namespace cobblestrand::testing {
namespace {

// Writes the low `size` bytes of the value: 0x0102 in two bytes gives 02 01, or 01 02 when
// big-endian.
void append_integer(std::string& out, std::uint64_t value, std::size_t size, bool big_endian) {
    for (std::size_t i = 0; i < size; ++i) {
        const std::size_t shift = big_endian ? 8 * (size - 1 - i) : 8 * i;
        // Shifting a 64-bit value by 64 or more is undefined, so bytes beyond the eighth are
        // written as zero.
        out.push_back(static_cast<char>(shift < 64 ? (value >> shift) & 0xFF : 0));
    }
}

std::uint16_t crc_of(std::string_view bytes) {
    return parser::fit::crc_of({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

// Ends the whole process, so a wrongly described file never reaches the reader under test.
[[noreturn]] void misuse(const char* what) {
    std::fprintf(stderr, "FitFileBuilder: %s\n", what);
    std::abort();
}

}  // namespace

FitFileBuilder& FitFileBuilder::header_size(std::uint8_t size) {
    header_size_ = size;
    return *this;
}

FitFileBuilder& FitFileBuilder::header_crc(std::uint16_t crc) {
    header_crc_ = crc;
    return *this;
}

FitFileBuilder& FitFileBuilder::data_size(std::uint32_t size) {
    data_size_ = size;
    return *this;
}

FitFileBuilder& FitFileBuilder::file_crc(std::uint16_t crc) {
    file_crc_ = crc;
    return *this;
}

FitFileBuilder& FitFileBuilder::define(std::uint8_t local, std::uint16_t global,
                                       std::vector<FitField> fields, bool big_endian,
                                       std::vector<FitDeveloperField> developer) {
    if (local > 15) {
        misuse("local message numbers go from 0 to 15");
    }
    // 0x40 marks a definition and 0x20 announces developer fields: local 1 gives 0x41, or 0x61
    // with developer fields.
    data_.push_back(static_cast<char>(0x40 | (developer.empty() ? 0x00 : 0x20) | local));
    // Reserved byte, followed by the byte order that applies to the global number and to the
    // values of later messages.
    data_.push_back(0);
    data_.push_back(big_endian ? 1 : 0);
    append_integer(data_, global, 2, big_endian);
    data_.push_back(static_cast<char>(fields.size()));
    Definition& definition = definitions_[local];
    // Defining a local number again replaces its sizes, so later messages follow the newest
    // definition.
    definition = Definition{big_endian, {}};
    for (const FitField& field : fields) {
        data_.push_back(static_cast<char>(field.number));
        data_.push_back(static_cast<char>(field.size));
        data_.push_back(static_cast<char>(field.base_type));
        definition.sizes.push_back(field.size);
    }
    if (!developer.empty()) {
        data_.push_back(static_cast<char>(developer.size()));
        for (const FitDeveloperField& field : developer) {
            data_.push_back(static_cast<char>(field.number));
            data_.push_back(static_cast<char>(field.size));
            data_.push_back(static_cast<char>(field.developer_index));
            definition.sizes.push_back(field.size);
        }
    }
    return *this;
}

void FitFileBuilder::append_values(std::uint8_t local, const std::vector<FitValue>& values) {
    const Definition& definition = definitions_[local];
    // Developer fields count too, as their sizes follow the normal ones. A local number that was
    // never defined has no sizes, so any value for it ends here.
    if (values.size() != definition.sizes.size()) {
        misuse("a data message needs one value per defined field");
    }
    for (std::size_t i = 0; i < values.size(); ++i) {
        const std::size_t size = definition.sizes[i];
        const FitValue& value = values[i];
        if (const auto* integer = std::get_if<std::int64_t>(&value)) {
            append_integer(data_, static_cast<std::uint64_t>(*integer), size,
                           definition.big_endian);
        } else if (const auto* number = std::get_if<double>(&value)) {
            // Only a size of 4 narrows to float; any other size starts from the 64-bit pattern.
            const std::uint64_t bits =
                size == 4 ? std::bit_cast<std::uint32_t>(static_cast<float>(*number))
                          : std::bit_cast<std::uint64_t>(*number);
            append_integer(data_, bits, size, definition.big_endian);
        } else if (const auto* text = std::get_if<std::string>(&value)) {
            // Longer text is cut, and text that fills the field gets no closing zero byte.
            std::string padded = text->substr(0, size);
            padded.resize(size, '\0');
            data_.append(padded);
        } else {
            const auto& bytes = std::get<std::vector<std::uint8_t>>(value);
            if (bytes.size() != size) {
                misuse("raw field bytes must have the field's size");
            }
            data_.append(bytes.begin(), bytes.end());
        }
    }
}

FitFileBuilder& FitFileBuilder::message(std::uint8_t local, std::vector<FitValue> values) {
    data_.push_back(static_cast<char>(local & 0x0F));
    append_values(local, values);
    return *this;
}

FitFileBuilder& FitFileBuilder::compressed(std::uint8_t local, std::uint8_t time_offset,
                                           std::vector<FitValue> values) {
    if (local > 3 || time_offset > 31) {
        misuse("compressed timestamp headers hold local messages 0 to 3 and offsets 0 to 31");
    }
    // Bit 7 marks the compressed form, bits 5 and 6 hold the local number and the low five bits
    // the offset: local 2 with offset 5 gives 0xC5.
    data_.push_back(static_cast<char>(0x80 | (local << 5) | time_offset));
    append_values(local, values);
    return *this;
}

FitFileBuilder& FitFileBuilder::raw(std::string_view bytes) {
    data_.append(bytes);
    return *this;
}

std::string FitFileBuilder::build() const {
    std::string file;
    file.push_back(static_cast<char>(header_size_));
    file.push_back(0x20);  // protocol 2.0
    append_integer(file, 2100, 2, false);
    // Counts the records alone, without the header or the closing CRC.
    append_integer(file, data_size_.value_or(static_cast<std::uint32_t>(data_.size())), 4, false);
    file.append(".FIT");
    if (header_size_ >= 14) {
        // The CRC covers the 12 bytes written so far, so it must be computed before anything else
        // is appended.
        append_integer(file, header_crc_.value_or(crc_of(file)), 2, false);
        // Pads longer headers with zeros: a size of 20 adds six bytes after the CRC. A size below
        // 14 changes only the first byte, and 12 bytes of header are still written.
        file.resize(header_size_, '\0');
    }
    file.append(data_);
    // Covers the header, its CRC included, and the records, so an overridden header value still
    // gets a matching file CRC.
    append_integer(file, file_crc_.value_or(crc_of(file)), 2, false);
    return file;
}

std::int64_t semicircles(double degrees) {
    // 180 degrees map to 2^31, so 90 gives 1073741824. Exactly 180 is one more than a signed
    // 32-bit field holds, and in four bytes it reads back as -180.
    return static_cast<std::int64_t>(std::llround(degrees * 2147483648.0 / 180.0));
}

std::int64_t fit_time(std::string_view rfc3339) {
    const auto since_epoch = utc(rfc3339).time_since_epoch();
    // Flooring drops fractions towards the past, so half a second before the FIT epoch gives -1,
    // not 0.
    return std::chrono::floor<std::chrono::seconds>(since_epoch).count() - 631065600;
}

}  // namespace cobblestrand::testing
