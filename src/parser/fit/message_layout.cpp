/*
 * Works out once, from a definition and its profile, which values can be cut from a message's
 * bytes, and then reads those values for single messages. The constructor lists the components of
 * the defined fields and, behind them, the components of those components, each with the index of
 * its source. source_bits and derived_value follow these indexes back to a defined field or to an
 * accumulated value. Accumulated values depend on earlier messages, so they come from the side
 * values passed in and not from the bytes.
 */
#include "parser/fit/message_layout.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace cobblestrand::parser::fit {
namespace {

// Components of components are followed this deep (the profile's deepest chain is a packed speed
// and distance, whose speed expands into enhanced_speed).
constexpr std::uint8_t kMaxDepth = 2;

bool is_enumeration(ValueType type) {
    return type != ValueType::Plain && type != ValueType::DateTime;
}

// A scalar as it reads; the elements of an array one after another from the lowest bit up, as
// far as 64 bits hold them.
std::uint64_t integer_of(const DefinedField& field, const std::uint8_t* bytes, bool big_endian) {
    // Elements that start at byte 8 or later are dropped. Three one-byte elements 01 02 03 give
    // 0x030201, so components can be cut across element borders.
    const std::size_t element = field.type->size;
    std::uint64_t bits = 0;
    for (std::size_t at = 0; at + element <= field.size && 8 * at < 64; at += element) {
        bits |= read_unsigned(bytes + at, element, big_endian) << (8 * at);
    }
    return bits;
}

// Here `bytes` is the start of the message; the field's own offset is added below.
std::optional<std::uint64_t> defined_bits(const MessageLayout& layout, const std::uint8_t* bytes,
                                          std::size_t field_index) {
    const DefinedField& field = layout.fields[field_index];
    if (holds_invalid(field, bytes + field.offset, layout.big_endian)) {
        return std::nullopt;
    }
    return integer_of(field, bytes + field.offset, layout.big_endian);
}

// With bit_offset 12, bits 12, scale 100 and offset 0, the source 0x123456 is shifted to 0x123,
// which is 291, and gives 2.91.
double cut(std::uint64_t source, const DerivedField& derived) {
    const std::uint64_t mask = (std::uint64_t{1} << derived.bits) - 1;
    return static_cast<double>((source >> derived.bit_offset) & mask) / derived.scale -
           derived.offset;
}

// A derived value back in the stored units of its own field, as that field's components expect.
std::optional<std::uint64_t> stored_bits(const MessageLayout& layout, const DerivedField& derived,
                                         double value) {
    const FieldProfile* profile = layout.profile->field(derived.number);
    const double scale = profile == nullptr ? 1.0 : profile->scale;
    const double offset = profile == nullptr ? 0.0 : profile->offset;
    // Undoes the scaling in cut(): 2.91 with scale 1000 and offset 0 becomes 2910. Rounding is
    // needed because a product such as 0.29 * 100 falls just below 29 in a double and would be
    // truncated to 28.
    const double stored = std::round((value + offset) * scale);
    // The upper bound is 2^64. The test is negated so that NaN is turned away too, since
    // converting any of these values to an integer is undefined.
    if (!(stored >= 0.0 && stored < 18446744073709551616.0)) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(stored);
}

// The slot is matched by the component's index in the derived list, and the payload is the bit
// pattern of a double. Nothing is returned when no total was recorded for this message.
std::optional<double> accumulated(std::span<const SideValue> side, std::size_t derived_index) {
    for (const SideValue& value : side) {
        if (value.slot == SideValue::kAccumulatedSlot + derived_index) {
            return std::bit_cast<double>(value.payload);
        }
    }
    return std::nullopt;
}

}  // namespace

// An array counts as invalid only if all its elements are: a two-byte type with invalid value
// 0xFFFF holding 0xFFFF and 5 is valid. The size is tested first because the string case reads
// bytes[0]. A numeric field shorter than one element is invalid, as the loop never runs.
bool holds_invalid(const DefinedField& field, const std::uint8_t* bytes, bool big_endian) {
    if (field.size == 0) {
        return true;
    }
    const BaseType& type = *field.type;
    switch (type.kind) {
        case BaseTypeKind::String:
            return bytes[0] == 0;
        case BaseTypeKind::Byte:
            return std::all_of(bytes, bytes + field.size, [](std::uint8_t b) { return b == 0xFF; });
        default:
            for (std::size_t at = 0; at + type.size <= field.size; at += type.size) {
                if (read_unsigned(bytes + at, type.size, big_endian) != type.invalid) {
                    return false;
                }
            }
            return true;
    }
}

MessageLayout::MessageLayout(std::uint16_t global_number_, const MessageProfile& profile_,
                             bool big_endian_, bool header_timestamp_,
                             std::span<const DefinedField> fields_)
    : global_number(global_number_),
      profile(&profile_),
      big_endian(big_endian_),
      header_timestamp(header_timestamp_),
      fields(fields_.begin(), fields_.end()) {
    first_defined.fill(kNotDefined);
    auto add_components = [this](const FieldProfile& source, std::uint8_t depth,
                                 std::size_t index) {
        // Components lie one after another from the lowest bit: two of 12 bits get offsets 0 and
        // 12. The list ends at the first one that would pass bit 64, since the source is held in
        // 64 bits.
        unsigned bit = 0;
        for (const Component& component : source.components) {
            if (bit + component.bits > 64) {
                break;
            }
            derived.push_back(DerivedField{component.target, static_cast<std::uint8_t>(bit),
                                           component.bits, depth, component.accumulate,
                                           static_cast<std::uint16_t>(index), component.scale,
                                           component.offset});
            accumulates = accumulates || component.accumulate;
            bit += component.bits;
        }
    };
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const DefinedField& field = fields[i];
        // When a definition repeats a number, the first field with it is kept.
        if (first_defined[field.number] == kNotDefined) {
            first_defined[field.number] = static_cast<std::uint8_t>(i);
        }
        const bool scalar = field.size == field.type->size;
        // Only a single non-float value can be looked up as an enumeration name; arrays of
        // enumerations stay out of text_fields.
        const bool enumeration = field.profile != nullptr && is_enumeration(field.profile->type) &&
                                 scalar && field.type->kind != BaseTypeKind::Float;
        if (field.type->kind == BaseTypeKind::String || enumeration) {
            text_fields.push_back(static_cast<std::uint8_t>(i));
        }
        // A field of no bytes never holds a value, nor does anything cut from it; leaving out its
        // components keeps a definition that repeats such a field from making each message of one
        // byte search hundreds of components that can never be found.
        if (field.profile != nullptr && field.size != 0) {
            add_components(*field.profile, 0, i);
        }
    }
    // The list grows while it is walked, so it is indexed and its size is read again on each pass.
    // New entries go to the end, which puts every source before what is cut from it. For depth 1
    // and up, the source is an index into this list; for depth 0, into fields.
    for (std::size_t j = 0; j < derived.size(); ++j) {
        const FieldProfile* target = profile->field(derived[j].number);
        if (target != nullptr && derived[j].depth < kMaxDepth) {
            add_components(*target, static_cast<std::uint8_t>(derived[j].depth + 1), j);
        }
    }
    has_side_values = accumulates || !text_fields.empty();
}

// The component's own accumulate flag is not looked at, so its bits can be read before its total
// exists. Accumulated components further up the chain must already have their side values.
std::optional<std::uint64_t> source_bits(const MessageLayout& layout, const std::uint8_t* bytes,
                                         std::span<const SideValue> side,
                                         std::size_t derived_index) {
    const DerivedField& derived = layout.derived[derived_index];
    if (derived.depth == 0) {
        return defined_bits(layout, bytes, derived.source);
    }
    // The chain of derived fields that leads to this one's source, nearest first, up to one whose
    // value is known without going further: cut from a defined field, or accumulated.
    std::array<std::size_t, kMaxDepth> chain{};
    std::size_t length = 0;
    std::size_t at = derived.source;
    while (true) {
        chain[length++] = at;
        const DerivedField& link = layout.derived[at];
        // An accumulated link ends the walk even if it has a source, because its total replaces
        // the bits cut from the message. Depth never exceeds kMaxDepth, so the array has room for
        // every link.
        if (link.accumulate || link.depth == 0 || length == chain.size()) {
            break;
        }
        at = link.source;
    }
    const DerivedField& farthest = layout.derived[chain[length - 1]];
    std::optional<double> value;
    if (farthest.accumulate) {
        value = accumulated(side, chain[length - 1]);
    } else if (farthest.depth == 0) {
        const auto bits = defined_bits(layout, bytes, farthest.source);
        if (bits.has_value()) {
            value = cut(*bits, farthest);
        }
    }
    // Goes back from the farthest link to the nearest: each value is put into its field's stored
    // units, and the next link is cut from that. For depth 1 the chain has one link and the loop
    // is skipped.
    for (std::size_t i = length - 1; value.has_value() && i > 0; --i) {
        const auto bits = stored_bits(layout, layout.derived[chain[i]], *value);
        value = bits.has_value() ? std::optional<double>(cut(*bits, layout.derived[chain[i - 1]]))
                                 : std::nullopt;
    }
    if (!value.has_value()) {
        return std::nullopt;
    }
    return stored_bits(layout, layout.derived[chain[0]], *value);
}

std::optional<double> derived_value(const MessageLayout& layout, const std::uint8_t* bytes,
                                    std::span<const SideValue> side, std::size_t derived_index) {
    const DerivedField& derived = layout.derived[derived_index];
    // No fallback to the message's bytes: they hold only the component's low bits, not the running
    // total.
    if (derived.accumulate) {
        return accumulated(side, derived_index);
    }
    const auto source = source_bits(layout, bytes, side, derived_index);
    if (!source.has_value()) {
        return std::nullopt;
    }
    return cut(*source, derived);
}

}  // namespace cobblestrand::parser::fit
