/*
 * Computes the CRC-16 four bytes at a time from tables built at compile time and finishes the
 * remainder byte by byte, so data may be cut at any point between calls without changing the
 * result.
 */
#include "parser/fit/crc.h"

#include <array>

namespace cobblestrand::parser::fit {
namespace {

// Four tables so that four bytes are folded in per step; table[0] is the usual byte table.
using CrcTables = std::array<std::array<std::uint16_t, 256>, 4>;

constexpr CrcTables make_tables() {
    CrcTables tables{};
    for (unsigned byte = 0; byte < 256; ++byte) {
        std::uint16_t crc = static_cast<std::uint16_t>(byte);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1) != 0 ? static_cast<std::uint16_t>((crc >> 1) ^ 0xA001)
                                 : static_cast<std::uint16_t>(crc >> 1);
        }
        tables[0][byte] = crc;
    }
    // Each level carries the one before it through one more zero byte, so tables[3][b] is the
    // effect of b once three further bytes have followed it.
    for (std::size_t level = 1; level < tables.size(); ++level) {
        for (unsigned byte = 0; byte < 256; ++byte) {
            const std::uint16_t previous = tables[level - 1][byte];
            tables[level][byte] =
                static_cast<std::uint16_t>((previous >> 8) ^ tables[0][previous & 0xFF]);
        }
    }
    return tables;
}

constexpr CrcTables kTables = make_tables();

}  // namespace

std::uint16_t update_crc(std::uint16_t crc, std::span<const std::uint8_t> bytes) {
    std::size_t i = 0;
    std::uint32_t value = crc;
    // The 16-bit CRC overlaps just the first two bytes. The first byte has three more after it in
    // the step and so uses table 3, while the last uses table 0.
    for (; i + 4 <= bytes.size(); i += 4) {
        const std::uint32_t low =
            value ^ (bytes[i] | (static_cast<std::uint32_t>(bytes[i + 1]) << 8));
        value = kTables[3][low & 0xFF] ^ kTables[2][(low >> 8) & 0xFF] ^ kTables[1][bytes[i + 2]] ^
                kTables[0][bytes[i + 3]];
    }
    for (; i < bytes.size(); ++i) {
        value = (value >> 8) ^ kTables[0][(value ^ bytes[i]) & 0xFF];
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace cobblestrand::parser::fit
