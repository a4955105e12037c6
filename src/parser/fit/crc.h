// The FIT CRC-16 (reflected polynomial 0xA001, initial value 0, no final XOR), which guards both
// the file header and the whole file.
#pragma once

#include <cstdint>
#include <span>

namespace cobblestrand::parser::fit {

// Continues `crc` over `bytes`; start with 0. The CRC of data followed by its own little-endian
// CRC is 0.
std::uint16_t update_crc(std::uint16_t crc, std::span<const std::uint8_t> bytes);

inline std::uint16_t crc_of(std::span<const std::uint8_t> bytes) { return update_crc(0, bytes); }

}  // namespace cobblestrand::parser::fit
