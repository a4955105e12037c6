// FIT files come from any device and any disk. Whatever the bytes, reading either fails with a
// message or gives a track of positions in range without empty segments; every decoded value can
// be looked at; and a track that can be written as FIT reads back with the same segments. Each
// input is also read with its CRCs made right, as almost every mutation breaks the file CRC and
// would otherwise never reach the reader's interpretation of the messages.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <string_view>

#include "parser/fit/crc.h"
#include "parser/fit/decoder.h"
#include "parser/fit_reader.h"
#include "parser/fit_writer.h"

using namespace cobblestrand;

namespace {

void require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Decodes every message and reads every field of it, as far as the bytes decode.
void look_at_every_value(std::span<const std::uint8_t> input) {
    parser::fit::Decoder decoder;
    parser::fit::MessageList messages;
    while (!input.empty()) {
        const auto next = decoder.next(input);
        if (!next.ok()) {
            break;
        }
        if (next.value().kind == parser::fit::ObjectKind::FileCrc) {
            decoder.reset();
        } else if (next.value().kind == parser::fit::ObjectKind::DataMessage) {
            decoder.decode(decoder.message(), messages);
        }
        require(next.value().consumed > 0 && next.value().consumed <= input.size());
        input = input.subspan(next.value().consumed);
    }
    for (std::size_t i = 0; i < messages.size(); ++i) {
        for (const auto& field : messages[i].fields()) {
            (void)field.value.to_number();
            (void)field.value.as_date_time();
            if (const auto text = field.value.as_text()) {
                require(text->size() < 1024);
            }
            if (const auto* array = field.value.as_array()) {
                for (std::size_t e = 0; e < array->size(); ++e) {
                    (void)array->element(e);
                }
            }
            (void)messages[i].number(field.number);
        }
    }
}

void store_crc(std::string& bytes, std::size_t at, std::size_t covered_from) {
    const auto* covered = reinterpret_cast<const std::uint8_t*>(bytes.data()) + covered_from;
    const std::uint16_t crc = parser::fit::crc_of({covered, at - covered_from});
    bytes[at] = static_cast<char>(crc & 0xFF);
    bytes[at + 1] = static_cast<char>(crc >> 8);
}

// The bytes with the header and file CRCs of each whole file of the chain recomputed.
std::string with_crcs_made_right(std::string bytes) {
    std::size_t at = 0;
    while (bytes.size() - at >= 14) {
        const auto header_size = static_cast<std::uint8_t>(bytes[at]);
        std::uint64_t data_size = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            data_size |= std::uint64_t{static_cast<std::uint8_t>(bytes[at + 4 + i])} << (8 * i);
        }
        const std::uint64_t end = at + header_size + data_size;
        if ((header_size != 12 && header_size != 14) || end + 2 > bytes.size()) {
            break;
        }
        if (header_size == 14) {
            store_crc(bytes, at + 12, at);
        }
        store_crc(bytes, end, at);
        at = end + 2;
    }
    return bytes;
}

void read_and_write_back(std::string_view bytes) {
    const auto track = parser::fit_reader::parse_fit(bytes);
    if (!track.ok()) {
        require(track.error().kind == error::AppErrorKind::ParseError &&
                !track.error().message.empty());
        return;
    }
    require(!track.value().segments.empty());
    for (const auto& segment : track.value().segments) {
        require(!segment.points.empty());
        for (const auto& point : segment.points) {
            require(std::fabs(point.lat) <= 90.0 && std::fabs(point.lon) <= 180.0);
        }
    }

    const auto file = parser::fit_writer::write_fit(track.value());
    if (file.ok()) {
        const auto back = parser::fit_reader::parse_fit(file.value());
        require(back.ok());
        require(back.value().segments.size() == track.value().segments.size());
        require(back.value().point_count() == track.value().point_count());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    look_at_every_value({data, size});
    read_and_write_back(bytes);
    read_and_write_back(with_crcs_made_right(std::string(bytes)));
    return 0;
}
