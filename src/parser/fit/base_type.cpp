/*
 * Maps the type byte of a field definition to a constant description of that base type, shared by
 * all callers, so the returned reference stays good as long as the program runs.
 */
#include "parser/fit/base_type.h"

#include <array>

namespace cobblestrand::parser::fit {
namespace {

using namespace base_types;

// Indexed by the base type number (the low five bits of the id).
constexpr std::array<BaseType, 17> kBaseTypes = {{
    {kEnum, 1, BaseTypeKind::Unsigned, 0xFF, "enum"},
    {kSint8, 1, BaseTypeKind::Signed, 0x7F, "sint8"},
    {kUint8, 1, BaseTypeKind::Unsigned, 0xFF, "uint8"},
    {kSint16, 2, BaseTypeKind::Signed, 0x7FFF, "sint16"},
    {kUint16, 2, BaseTypeKind::Unsigned, 0xFFFF, "uint16"},
    {kSint32, 4, BaseTypeKind::Signed, 0x7FFF'FFFF, "sint32"},
    {kUint32, 4, BaseTypeKind::Unsigned, 0xFFFF'FFFF, "uint32"},
    {kString, 1, BaseTypeKind::String, 0x00, "string"},
    {kFloat32, 4, BaseTypeKind::Float, 0xFFFF'FFFF, "float32"},
    {kFloat64, 8, BaseTypeKind::Float, 0xFFFF'FFFF'FFFF'FFFF, "float64"},
    {kUint8z, 1, BaseTypeKind::Unsigned, 0x00, "uint8z"},
    {kUint16z, 2, BaseTypeKind::Unsigned, 0x0000, "uint16z"},
    {kUint32z, 4, BaseTypeKind::Unsigned, 0x0000'0000, "uint32z"},
    {kByte, 1, BaseTypeKind::Byte, 0xFF, "byte"},
    {kSint64, 8, BaseTypeKind::Signed, 0x7FFF'FFFF'FFFF'FFFF, "sint64"},
    {kUint64, 8, BaseTypeKind::Unsigned, 0xFFFF'FFFF'FFFF'FFFF, "uint64"},
    {kUint64z, 8, BaseTypeKind::Unsigned, 0x0000'0000'0000'0000, "uint64z"},
}};

// The row of kByte, whose low five bits are 13; it has to change if the rows are ever reordered.
constexpr std::size_t kByteIndex = 13;

}  // namespace

const BaseType& base_type_of(std::uint8_t id) {
    // The row is picked by position, so the table must stay in number order: 0x84 & 0x1F is 4, the
    // uint16 row, and 0x04 lands there too. Numbers 17 to 31 lie past the end and give byte.
    const std::size_t number = id & 0x1F;
    return number < kBaseTypes.size() ? kBaseTypes[number] : kBaseTypes[kByteIndex];
}

}  // namespace cobblestrand::parser::fit
