// The seventeen FIT base types: their sizes, how their bytes read, and their invalid values.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace cobblestrand::parser::fit {

enum class BaseTypeKind : std::uint8_t { Unsigned, Signed, Float, String, Byte };

struct BaseType {
    std::uint8_t id;    // the type's byte in a field definition, e.g. 0x84 for uint16
    std::uint8_t size;  // bytes of one element
    BaseTypeKind kind;
    // The raw bits, read as an unsigned integer of `size` bytes, that mean "no value"; string and
    // byte fields have their own rule (empty text, all bytes 0xFF).
    std::uint64_t invalid;
    std::string_view name;
};

namespace base_types {
inline constexpr std::uint8_t kEnum = 0x00;
inline constexpr std::uint8_t kSint8 = 0x01;
inline constexpr std::uint8_t kUint8 = 0x02;
inline constexpr std::uint8_t kSint16 = 0x83;
inline constexpr std::uint8_t kUint16 = 0x84;
inline constexpr std::uint8_t kSint32 = 0x85;
inline constexpr std::uint8_t kUint32 = 0x86;
inline constexpr std::uint8_t kString = 0x07;
inline constexpr std::uint8_t kFloat32 = 0x88;
inline constexpr std::uint8_t kFloat64 = 0x89;
inline constexpr std::uint8_t kUint8z = 0x0A;
inline constexpr std::uint8_t kUint16z = 0x8B;
inline constexpr std::uint8_t kUint32z = 0x8C;
inline constexpr std::uint8_t kByte = 0x0D;
inline constexpr std::uint8_t kSint64 = 0x8E;
inline constexpr std::uint8_t kUint64 = 0x8F;
inline constexpr std::uint8_t kUint64z = 0x90;
}  // namespace base_types

// The base type a field definition names. The type is identified by its low five bits (the top
// bit only says whether byte order matters); a number that names no type reads as byte.
const BaseType& base_type_of(std::uint8_t id);

// An unsigned integer of 2, 4 or 8 bytes stored in the given byte order.
template <typename Unsigned>
Unsigned load_unsigned(const std::uint8_t* bytes, bool big_endian) {
    Unsigned value;
    std::memcpy(&value, bytes, sizeof value);
    if (big_endian == (std::endian::native == std::endian::big)) {
        return value;
    }
    if constexpr (sizeof value == 2) {
        return __builtin_bswap16(value);
    } else if constexpr (sizeof value == 4) {
        return __builtin_bswap32(value);
    } else {
        return __builtin_bswap64(value);
    }
}

// Reads an unsigned integer of `size` (1 to 8) bytes in the given byte order.
inline std::uint64_t read_unsigned(const std::uint8_t* bytes, std::size_t size, bool big_endian) {
    switch (size) {
        case 1:
            return bytes[0];
        case 2:
            return load_unsigned<std::uint16_t>(bytes, big_endian);
        case 4:
            return load_unsigned<std::uint32_t>(bytes, big_endian);
        case 8:
            return load_unsigned<std::uint64_t>(bytes, big_endian);
        default: {
            std::uint64_t value = 0;
            for (std::size_t i = 0; i < size; ++i) {
                const std::size_t shift = big_endian ? 8 * (size - 1 - i) : 8 * i;
                value |= static_cast<std::uint64_t>(bytes[i]) << shift;
            }
            return value;
        }
    }
}

}  // namespace cobblestrand::parser::fit
