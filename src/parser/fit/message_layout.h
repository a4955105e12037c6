// How the data messages of one definition decode: which bytes each field holds, how they read,
// and which further fields the profile derives from their bits (components). One layout serves
// every message of its definition, so a decoded message needs no more than its layout and its
// bytes.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "parser/fit/base_type.h"
#include "parser/fit/profile.h"

namespace cobblestrand::parser::fit {

// A field that a definition message declares.
struct DefinedField {
    std::uint8_t number = 0;
    std::uint8_t size = 0;
    const BaseType* type = nullptr;         // byte when the size does not fit the declared type
    const FieldProfile* profile = nullptr;  // null when the profile does not know the field
    std::uint32_t offset = 0;               // of its bytes within the message
};

// Whether the field's bytes hold its base type's invalid value: every element for numbers, all
// 0xFF for byte fields, an empty text for strings, and always for a field of size 0.
bool holds_invalid(const DefinedField& field, const std::uint8_t* message_bytes, bool big_endian);

// A field whose value is a group of bits of another field's value.
struct DerivedField {
    std::uint8_t number = 0;
    std::uint8_t bit_offset = 0;
    std::uint8_t bits = 0;
    std::uint8_t depth = 0;    // 0 when cut from a defined field
    bool accumulate = false;   // the bits count up and roll over; the value is their total
    std::uint16_t source = 0;  // a defined field at depth 0, else an earlier derived field
    double scale = 1.0;        // value = bits / scale - offset
    double offset = 0.0;
};

struct MessageLayout {
    static constexpr std::uint8_t kNotDefined = 0xFF;

    std::uint16_t global_number = 0;
    const MessageProfile* profile = nullptr;
    bool big_endian = false;
    bool header_timestamp = false;  // a compressed-timestamp header supplies field 253
    std::vector<DefinedField> fields;
    std::vector<DerivedField> derived;
    std::vector<std::uint8_t> text_fields;  // defined fields that decode to a text
    bool accumulates = false;
    bool has_side_values = false;                 // a message may have side values (see SideValue)
    std::array<std::uint8_t, 256> first_defined;  // field number -> index in `fields`

    MessageLayout(std::uint16_t global_number, const MessageProfile& profile, bool big_endian,
                  bool header_timestamp, std::span<const DefinedField> fields);
};

// A value the decoder works out while decoding one message and keeps beside it: the running total
// of an accumulated component (slot kAccumulatedSlot + derived index, payload the double's bits),
// or a text that the bytes do not hold as such (slot = defined field index, payload the text's
// offset in the list's text store).
struct SideValue {
    static constexpr std::uint32_t kAccumulatedSlot = 0x100;

    std::uint32_t slot = 0;
    std::uint32_t length = 0;
    std::uint64_t payload = 0;
};

// The bits of the value a derived field is cut from (before they are cut), given the message's
// bytes and side values; nothing when the source holds no value.
std::optional<std::uint64_t> source_bits(const MessageLayout& layout, const std::uint8_t* bytes,
                                         std::span<const SideValue> side,
                                         std::size_t derived_index);

// The value of a derived field; nothing when its source holds no value.
std::optional<double> derived_value(const MessageLayout& layout, const std::uint8_t* bytes,
                                    std::span<const SideValue> side, std::size_t derived_index);

}  // namespace cobblestrand::parser::fit
