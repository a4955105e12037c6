/*
 * Reads a FIT stream one object at a time and turns its data messages into MessageList entries.
 * next() expects the input to begin at the object to be read and returns that object's size, by
 * which the caller advances; the stage goes from header through records to done and stays there
 * until reset(). Definitions, kept per local number, give data messages their shape, while
 * timestamps, described developer fields and running totals carry over, so order matters. A
 * message from next() may have fields removed before decode() stores it, which must happen before
 * its definition is replaced.
 */
#include "parser/fit/decoder.h"

#include <charconv>
#include <string_view>

#include "parser/fit/crc.h"
#include "parser/fit/enum_names.h"
#include "support/number_text.h"
#include "support/utf8.h"

namespace cobblestrand::parser::fit {
namespace {

constexpr std::uint8_t kCompressedTimestampHeader = 0x80;
constexpr std::uint8_t kDefinitionHeader = 0x40;
constexpr std::uint8_t kDeveloperDataFlag = 0x20;
// The record header, one byte that is not read, the architecture, two bytes of global message
// number and the field count.
constexpr std::size_t kDefinitionFixedSize = 6;
constexpr std::size_t kFileCrcSize = 2;

Failure<DecodeError> error(std::string text) { return fail(DecodeError{std::move(text)}); }

void append_hex(std::string& out, std::uint64_t value) {
    // A 64-bit value has at most 16 hexadecimal digits, so to_chars cannot run out of room.
    char digits[20];
    const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value, 16);
    out.append("0x");
    out.append(digits, end);
}

Failure<DecodeError> parser_error(std::string_view failure, std::uint64_t position) {
    std::string text = "parser error: '";
    text.append(failure);
    text.append("' at position: ");
    append_hex(text, position);
    return error(std::move(text));
}

// Reported before the decoder's state changes, so the same next() call can be repeated once more
// input is there.
Failure<DecodeError> requires_bytes(std::uint64_t missing) {
    std::string text = "parser error: requires ";
    support::append_integer(text, missing);
    text.append(" more bytes");
    return error(std::move(text));
}

Failure<DecodeError> crc_mismatch(std::string_view what, std::uint16_t expected,
                                  std::uint16_t calculated) {
    std::string text = "CRC value for ";
    text.append(what);
    text.append(" did not match, expected value ");
    support::append_integer(text, std::uint64_t{expected});
    text.append(", calculated value ");
    support::append_integer(text, std::uint64_t{calculated});
    return error(std::move(text));
}

}  // namespace

// Removed fields are passed over, although their bytes are still in the message.
const DefinedField* RawMessage::find(std::uint8_t number) const {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].number == number && !removed_.test(i)) {
            return &fields_[i];
        }
    }
    return nullptr;
}

bool RawMessage::holds_invalid(const DefinedField& field) const {
    return fit::holds_invalid(field, bytes_ + field.offset, big_endian_);
}

// Marks every field with this number, since a definition may repeat one. Offsets of the other
// fields stay as they are, and a second call for the same number does not raise the count again.
void RawMessage::remove(std::uint8_t number) {
    for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i].number == number && !removed_.test(i)) {
            removed_.set(i);
            ++removed_count_;
        }
    }
}

Decoder::Decoder() { reset(); }

void Decoder::reset() {
    stage_ = Stage::Header;
    header_ = FileHeader{};
    position_ = 0;
    data_end_ = 0;
    crc_ = 0;
    // This also drops the layouts cached in each definition.
    for (auto& definition : definitions_) {
        definition.reset();
    }
    last_timestamp_ = 0;
    described_developer_fields_.reset();
    accumulators_.clear();
    message_ = RawMessage{};
}

Result<NextObject, DecodeError> Decoder::next(std::span<const std::uint8_t> input) {
    switch (stage_) {
        case Stage::Header:
            return read_header(input);
        case Stage::Records:
            break;
        case Stage::Done: {
            if (input.empty()) {
                return error("parser error: requires more data");
            }
            std::string text;
            support::append_integer(text, std::uint64_t{input.size()});
            text.append(" bytes remain past expected EOF location");
            return error(std::move(text));
        }
    }
    // Records end exactly here, because require() refuses one that would run past data_end_. A
    // data size of 0 leads here straight after the header.
    if (position_ == data_end_) {
        return read_file_crc(input);
    }
    if (auto ok = require(input, 1); !ok) {
        return fail(std::move(ok).error());
    }
    // The compressed bit is tested first, because in such a header bit 0x40 is part of the local
    // number and does not mark a definition.
    const std::uint8_t record_header = input[0];
    if ((record_header & kCompressedTimestampHeader) == 0 &&
        (record_header & kDefinitionHeader) != 0) {
        return read_definition(input, record_header);
    }
    return read_data_message(input, record_header);
}

Result<void, DecodeError> Decoder::require(std::span<const std::uint8_t> input,
                                           std::uint64_t size) const {
    // Tested first because more input cannot cure an overrun. The subtraction cannot wrap: while
    // records are read, position_ advances only by sizes that passed this check.
    if (size > data_end_ - position_) {
        return error("value error: FIT data overruns its declared length");
    }
    if (size > input.size()) {
        return requires_bytes(size - input.size());
    }
    return {};
}

// Each byte up to data_end_ passes through here, the file header included, so crc_ is complete
// when the file CRC is reached.
void Decoder::consume(std::span<const std::uint8_t> bytes) {
    crc_ = update_crc(crc_, bytes);
    position_ += bytes.size();
}

Result<NextObject, DecodeError> Decoder::read_header(std::span<const std::uint8_t> input) {
    if (!input.empty() && input[0] != 12 && input[0] != 14) {
        return parser_error("invalid header size", 0);
    }
    // With no input the shorter header is assumed, just to have a number of missing bytes to
    // report; once the first byte is there, it decides.
    const std::size_t size = input.empty() ? 12 : input[0];
    if (input.size() < size) {
        return requires_bytes(size - input.size());
    }
    if (std::string_view(reinterpret_cast<const char*>(input.data()) + 8, 4) != ".FIT") {
        return parser_error("missing .FIT data type", 8);
    }
    FileHeader header;
    header.header_size = input[0];
    header.protocol_version = input[1];
    header.profile_version = static_cast<std::uint16_t>(read_unsigned(&input[2], 2, false));
    header.data_size = static_cast<std::uint32_t>(read_unsigned(&input[4], 4, false));
    if (size == 14) {
        header.header_crc = static_cast<std::uint16_t>(read_unsigned(&input[12], 2, false));
        const std::uint16_t calculated = crc_of(input.first(12));
        // A stored CRC of 0 stands for one that was not set and is not compared.
        if (*header.header_crc != 0 && *header.header_crc != calculated) {
            return crc_mismatch("header", *header.header_crc, calculated);
        }
    }
    header_ = header;
    consume(input.first(size));
    // Positions count from the start of the file header: 14 header bytes and a data size of 100
    // put the end at 114, where the file CRC begins.
    data_end_ = std::uint64_t{size} + header.data_size;
    stage_ = Stage::Records;
    return NextObject{ObjectKind::FileHeader, size};
}

Result<NextObject, DecodeError> Decoder::read_file_crc(std::span<const std::uint8_t> input) {
    if (input.size() < kFileCrcSize) {
        return requires_bytes(kFileCrcSize - input.size());
    }
    // These two bytes lie beyond data_end_ and outside the sum, so neither require() nor consume()
    // is used for them.
    const auto expected = static_cast<std::uint16_t>(read_unsigned(input.data(), 2, false));
    if (expected != crc_) {
        return crc_mismatch("data", expected, crc_);
    }
    position_ += kFileCrcSize;
    stage_ = Stage::Done;
    return NextObject{ObjectKind::FileCrc, kFileCrcSize};
}

Result<NextObject, DecodeError> Decoder::read_definition(std::span<const std::uint8_t> input,
                                                         std::uint8_t record_header) {
    if (auto ok = require(input, kDefinitionFixedSize); !ok) {
        return fail(std::move(ok).error());
    }
    const std::uint8_t architecture = input[2];
    if (architecture > 1) {
        return parser_error("invalid architecture", position_ + 2);
    }
    Definition definition;
    definition.big_endian = architecture == 1;
    definition.global_number =
        static_cast<std::uint16_t>(read_unsigned(&input[3], 2, definition.big_endian));
    definition.profile = &message_profile(definition.global_number);

    const std::size_t field_count = input[5];
    // Each field entry takes three bytes, so 3 fields give 6 + 9 = 15. With the developer flag,
    // byte 15 holds the developer count, which must be present before it is read; 2 developer
    // fields then make 15 + 1 + 6 = 22.
    std::uint64_t size = kDefinitionFixedSize + 3 * std::uint64_t{field_count};
    std::size_t developer_count = 0;
    if ((record_header & kDeveloperDataFlag) != 0) {
        if (auto ok = require(input, size + 1); !ok) {
            return fail(std::move(ok).error());
        }
        developer_count = input[size];
        size += 1 + 3 * std::uint64_t{developer_count};
    }
    if (auto ok = require(input, size); !ok) {
        return fail(std::move(ok).error());
    }

    // Offsets count from the byte after the record header, which is where bytes_ of a message
    // points.
    std::uint32_t offset = 0;
    definition.fields.reserve(field_count);
    for (std::size_t i = 0; i < field_count; ++i) {
        const std::uint8_t* entry = &input[kDefinitionFixedSize + 3 * i];
        DefinedField field;
        field.number = entry[0];
        field.size = entry[1];
        field.type = &base_type_of(entry[2]);
        // A size that is not a whole number of elements, such as a uint32 field of 6 bytes, makes
        // the field plain bytes, so later code can divide by the element size. Zero needs its own
        // test because its remainder is 0. Strings may have any length.
        if (field.type->kind != BaseTypeKind::String &&
            (field.size == 0 || field.size % field.type->size != 0)) {
            field.type = &base_type_of(base_types::kByte);
        }
        field.profile = definition.profile->field(field.number);
        field.offset = offset;
        offset += field.size;
        definition.fields.push_back(field);
    }
    // The extra 1 steps over the developer count. Developer fields get no DefinedField; their
    // sizes are added so that the message is consumed in full.
    const std::size_t developer_start = kDefinitionFixedSize + 3 * field_count + 1;
    for (std::size_t i = 0; i < developer_count; ++i) {
        const std::uint8_t* entry = &input[developer_start + 3 * i];
        definition.developer_fields.push_back(DeveloperField{entry[0], entry[2]});
        offset += entry[1];
    }
    definition.size = offset;

    // Replaces an earlier definition of this local number together with its cached layouts, and
    // happens only after the whole definition has passed its checks.
    definitions_[record_header & 0x0F] = std::move(definition);
    consume(input.first(static_cast<std::size_t>(size)));
    return NextObject{ObjectKind::Definition, static_cast<std::size_t>(size)};
}

Result<NextObject, DecodeError> Decoder::read_data_message(std::span<const std::uint8_t> input,
                                                           std::uint8_t record_header) {
    const bool compressed = (record_header & kCompressedTimestampHeader) != 0;
    // A compressed header has two bits for the local number and five for the time: 0xA3 means
    // local number 1 and time offset 3. An ordinary header has four bits, hence 16 possible
    // numbers.
    const std::size_t local = compressed ? (record_header >> 5) & 0x03 : record_header & 0x0F;
    if (!definitions_[local].has_value()) {
        std::string text = "No definition found for local message number ";
        support::append_integer(text, std::uint64_t{local});
        text.append(" at position ");
        append_hex(text, position_);
        return error(std::move(text));
    }
    const Definition& definition = *definitions_[local];
    const std::uint64_t size = 1 + std::uint64_t{definition.size};
    if (auto ok = require(input, size); !ok) {
        return fail(std::move(ok).error());
    }
    // The key, index times 256 plus number, must match the one note_message sets. An undescribed
    // field fails the message before message_ is touched.
    for (const DeveloperField& field : definition.developer_fields) {
        if (!described_developer_fields_.test(field.developer_index * 256u + field.number)) {
            return error("developer field referenced before being defined");
        }
    }

    message_.global_number_ = definition.global_number;
    message_.local_number_ = local;
    message_.big_endian_ = definition.big_endian;
    message_.fields_ = definition.fields;
    // Points into the caller's input, not at a copy, and decode() passes the same pointer on to
    // the list.
    message_.bytes_ = input.data() + 1;
    message_.removed_.reset();
    message_.removed_count_ = 0;
    message_.header_timestamp_.reset();
    if (compressed) {
        // The header carries only the low five bits of the time, so a smaller value than last time
        // means that they wrapped. After 62 (32 + 30), an offset of 31 gives 63, while an offset
        // of 2 gives 34 and then 66.
        const std::uint32_t time_offset = record_header & 0x1F;
        std::uint32_t timestamp = (last_timestamp_ & ~std::uint32_t{0x1F}) + time_offset;
        if (time_offset < (last_timestamp_ & 0x1F)) {
            timestamp += 0x20;
        }
        last_timestamp_ = timestamp;
        message_.header_timestamp_ = timestamp;
    }
    // Runs after removed_ is cleared, because it searches with find(), and before the caller can
    // remove fields, so a timestamp removed later still serves as the base for compressed ones. A
    // full timestamp field also replaces the time just worked out from the header.
    note_message();

    consume(input.first(static_cast<std::size_t>(size)));
    return NextObject{ObjectKind::DataMessage, static_cast<std::size_t>(size)};
}

// Keeps what later messages depend on: the last timestamp (for compressed timestamps) and the
// developer fields described so far.
void Decoder::note_message() {
    const DefinedField* timestamp = message_.find(kTimestampField);
    // Arrays, wider or signed integers and invalid values leave the last timestamp as it was.
    if (timestamp != nullptr && timestamp->type->kind == BaseTypeKind::Unsigned &&
        timestamp->size == timestamp->type->size && timestamp->size <= 4 &&
        !message_.holds_invalid(*timestamp)) {
        last_timestamp_ = static_cast<std::uint32_t>(read_unsigned(
            message_.bytes_ + timestamp->offset, timestamp->size, message_.big_endian_));
    }
    if (message_.global_number_ == messages::kFieldDescription) {
        // Fields 0 and 1 hold the developer index and the field number; index 2 with number 7 sets
        // bit 519.
        const DefinedField* index = message_.find(0);
        const DefinedField* number = message_.find(1);
        if (index != nullptr && number != nullptr && !message_.holds_invalid(*index) &&
            !message_.holds_invalid(*number)) {
            described_developer_fields_.set(message_.bytes_[index->offset] * 256u +
                                            message_.bytes_[number->offset]);
        }
    }
}

// Extends a counter of few bits into a running total, kept per message number and target field
// until reset(). With 8 bits, a last value of 250 and a new one of 4, the step is (4 - 250) & 255
// = 10. A drop is thus read as one wrap, and messages must be decoded in file order, once each.
// The first value seen is the starting total.
std::uint64_t Decoder::accumulate(std::uint16_t global_number, const DerivedField& component,
                                  std::uint64_t bits) {
    // The width must be below 64, as a shift by 64 is undefined.
    const std::uint64_t mask = (std::uint64_t{1} << component.bits) - 1;
    bits &= mask;
    for (Accumulator& accumulator : accumulators_) {
        if (accumulator.global_number == global_number && accumulator.field == component.number) {
            accumulator.total += (bits - accumulator.last) & mask;
            accumulator.last = bits;
            return accumulator.total;
        }
    }
    accumulators_.push_back(Accumulator{global_number, component.number, bits, bits});
    return bits;
}

// Finds or builds the layout for a message in this list. It goes by the definition now held for
// the local number, so decode() has to run before next() reads a new definition for that number.
std::uint32_t Decoder::layout_for(const RawMessage& message, MessageList& into) {
    Definition& definition = *definitions_[message.local_number_];
    const bool header_timestamp = message.header_timestamp_.has_value();
    for (const CachedLayout& cached : definition.layouts) {
        // An index means something only in the list it came from, and both the removed fields and
        // a header timestamp change the layout, so all three have to match.
        if (cached.list_id == into.id() && cached.header_timestamp == header_timestamp &&
            cached.removed == message.removed_) {
            return cached.index;
        }
    }
    std::vector<DefinedField> kept;
    for (std::size_t i = 0; i < definition.fields.size(); ++i) {
        if (!message.removed_.test(i)) {
            // Kept fields retain their original offsets, so the bytes of removed ones are skipped
            // without moving anything. Indexes into the layout do shift, and side values use those
            // of the layout.
            kept.push_back(definition.fields[i]);
        }
    }
    const std::uint32_t index =
        into.add_layout(MessageLayout(definition.global_number, *definition.profile,
                                      definition.big_endian, header_timestamp, kept));
    definition.layouts.push_back(
        CachedLayout{into.id(), message.removed_, header_timestamp, index});
    return index;
}

// Works out what cannot be read from the bytes later: texts that need repair or are not named
// by the profile, and the running totals of accumulated components.
void Decoder::add_side_values(const MessageLayout& layout, const std::uint8_t* bytes,
                              MessageList& into) {
    for (const std::uint8_t index : layout.text_fields) {
        const DefinedField& field = layout.fields[index];
        const std::uint8_t* at = bytes + field.offset;
        if (holds_invalid(field, at, layout.big_endian)) {
            continue;
        }
        if (field.type->kind == BaseTypeKind::String) {
            std::string_view text(reinterpret_cast<const char*>(at), field.size);
            text = text.substr(0, text.find('\0'));
            // Valid text is not stored, because defined_value can read it from the bytes.
            if (!support::is_valid_utf8(text)) {
                into.add_side_text(index, support::to_valid_utf8(text));
            }
            continue;
        }
        std::uint64_t value = read_unsigned(at, field.type->size, layout.big_endian);
        if (field.type->kind == BaseTypeKind::Signed) {
            const auto unused_bits = static_cast<unsigned>(64 - 8 * field.type->size);
            const auto signed_value =
                static_cast<std::int64_t>(value << unused_bits) >> unused_bits;
            // Negative values get no text, in line with defined_value, which gives them as
            // numbers.
            if (signed_value < 0) {
                continue;
            }
            value = static_cast<std::uint64_t>(signed_value);
        }
        // Stores a text for a value without a name: an unnamed 250 becomes unknown_variant_250.
        // defined_number depends on this, as it takes each non-negative enumeration value for a
        // text.
        if (enum_name(field.profile->type, value).empty()) {
            std::string name = "unknown_variant_";
            support::append_integer(name, value);
            into.add_side_text(index, name);
        }
    }
    if (!layout.accumulates) {
        return;
    }
    for (std::size_t j = 0; j < layout.derived.size(); ++j) {
        const DerivedField& derived = layout.derived[j];
        if (!derived.accumulate) {
            continue;
        }
        // last_side() is asked anew for each component, because add_accumulated extends side_ and
        // may move it.
        const auto source = source_bits(layout, bytes, into.last_side(), j);
        if (source.has_value()) {
            // Brings the component down to bit 0; accumulate() masks off whatever lies above it.
            const std::uint64_t bits = (*source >> derived.bit_offset);
            const std::uint64_t total = accumulate(layout.global_number, derived, bits);
            // Scale and offset apply to the whole total, so the stored value is final. A component
            // without a source value adds nothing and leaves its total alone.
            into.add_accumulated(j, static_cast<double>(total) / derived.scale - derived.offset);
        }
    }
}

// The order is fixed: the entry needs its layout's index, and side values attach to the message
// added last. The 0 for a missing header timestamp is never taken as a time, because the layout
// records whether there is one.
void Decoder::decode(const RawMessage& message, MessageList& into) {
    const std::uint32_t layout = layout_for(message, into);
    into.add_message(layout, message.bytes_, message.header_timestamp_.value_or(0));
    add_side_values(into.layout(layout), message.bytes_, into);
}

}  // namespace cobblestrand::parser::fit
