/*
 * Turns stored message bytes into typed values on demand. A MessageList keeps one entry per
 * message with a layout index and a byte pointer, and a DecodedMessage is a list pointer plus an
 * index through which it finds both again. Values come from the fields in the bytes, from the
 * timestamp in the record header and from derived fields, while texts and totals worked out during
 * decoding wait as side values. There are two read paths, defined_value for full values and
 * defined_number for plain numbers, and they must agree on which fields count as numbers.
 */
#include "parser/fit/decoded_message.h"

#include <algorithm>
#include <atomic>
#include <bit>

#include "parser/fit/enum_names.h"

namespace cobblestrand::parser::fit {
namespace {

// Counts from 1 and is atomic, so lists made on different threads still get distinct ids.
std::uint64_t next_list_id() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

// Moves the sign bit up to bit 63 and shifts back so that it fills the upper bits: a one-byte 0xFE
// is shifted by 56 and comes back as -2. The size must be 1 to 8, since a shift by 64 is
// undefined.
std::int64_t sign_extended(std::uint64_t raw, std::size_t size) {
    const auto unused_bits = static_cast<unsigned>(64 - 8 * size);
    return static_cast<std::int64_t>(raw << unused_bits) >> unused_bits;
}

// The bits are reinterpreted, not converted; a 4-byte float occupies the low half of raw.
double float_of(std::uint64_t raw, std::size_t size) {
    return size == 4 ? static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(raw)))
                     : std::bit_cast<double>(raw);
}

// A scale of 1 with an offset of 0 counts as unscaled, which lets integer fields keep their
// integer kind in defined_value instead of becoming floats.
bool is_scaled(const FieldProfile* profile) {
    return profile != nullptr && (profile->scale != 1.0 || profile->offset != 0.0);
}

// An element or scalar of a number field as a double, before scale and offset.
double number_of(const BaseType& type, std::uint64_t raw) {
    switch (type.kind) {
        case BaseTypeKind::Signed:
            return static_cast<double>(sign_extended(raw, type.size));
        case BaseTypeKind::Float:
            return float_of(raw, type.size);
        default:
            return static_cast<double>(raw);
    }
}

// The number a defined field holds, as Value::to_number gives it for defined_value.
std::optional<double> defined_number(const MessageLayout& layout, const std::uint8_t* message_bytes,
                                     std::size_t field_index) {
    // Repeats the decisions of defined_value without building a Value or looking up an enumeration
    // name. A change to the cases there has to be made here too, or number() and find() will
    // disagree.
    const DefinedField& field = layout.fields[field_index];
    const BaseType& type = *field.type;
    if (type.kind == BaseTypeKind::String || field.size != type.size) {
        return std::nullopt;  // a text or an array
    }
    const std::uint64_t raw =
        read_unsigned(message_bytes + field.offset, type.size, layout.big_endian);
    // Compared as bits before any conversion, because the float patterns for no value are NaNs,
    // which never compare equal as numbers.
    if (raw == type.invalid) {
        return std::nullopt;
    }
    const FieldProfile* profile = field.profile;
    const double number = number_of(type, raw);
    const ValueType value_type = profile == nullptr ? ValueType::Plain : profile->type;
    if (value_type != ValueType::Plain && type.kind != BaseTypeKind::Float && number >= 0.0) {
        if (value_type == ValueType::DateTime) {
            // For a non-negative integer raw equals the number, for signed types too. A value of
            // 0xFFFFFFFF or more is not taken as a date and falls through as an ordinary number.
            if (raw < 0xFFFF'FFFF) {
                return number + static_cast<double>(kFitEpochUnixSeconds);
            }
        } else {
            return std::nullopt;  // an enumeration, which defined_value gives as a text
        }
    }
    // The division comes first and the offset is taken off afterwards: with scale 5 and offset
    // 500, a stored 3000 gives 3000 / 5 - 500 = 100.
    return is_scaled(profile) ? number / profile->scale - profile->offset : number;
}

}  // namespace

// Zero for a default-constructed array. The decoder retypes fields whose size is not a multiple of
// the element size, so the division leaves no remainder.
std::size_t ArrayValue::size() const {
    return field_ == nullptr ? 0 : field_->size / field_->type->size;
}

std::optional<double> ArrayValue::element(std::size_t index) const {
    // An index past the end gives nothing, just as an invalid element does; only size() tells the
    // two apart.
    if (index >= size()) {
        return std::nullopt;
    }
    const BaseType& type = *field_->type;
    const std::uint64_t raw = read_unsigned(bytes_ + index * type.size, type.size, big_endian_);
    if (raw == type.invalid) {
        return std::nullopt;
    }
    // Elements get scale and offset only; a date-time or enumeration type in the profile has no
    // effect on them.
    const double number = number_of(type, raw);
    return is_scaled(field_->profile) ? number / field_->profile->scale - field_->profile->offset
                                      : number;
}

// Kept in FIT seconds; to_number and as_date_time add the distance to the Unix epoch.
Value Value::date_time(std::uint32_t fit_seconds) {
    Value value(ValueKind::DateTime);
    value.unsigned_ = fit_seconds;
    return value;
}

Value Value::signed_number(std::int64_t number) {
    Value value(ValueKind::Signed);
    value.signed_ = number;
    return value;
}

Value Value::unsigned_number(std::uint64_t number) {
    Value value(ValueKind::Unsigned);
    value.unsigned_ = number;
    return value;
}

Value Value::float_number(double number) {
    Value value(ValueKind::Float);
    value.float_ = number;
    return value;
}

// Keeps a view, not a copy. The characters may lie in the input, in the list's texts_ or in the
// name that enum_name gave, and must outlive the Value.
Value Value::text(std::string_view text) {
    Value value(ValueKind::Text);
    value.text_ = text;
    return value;
}

// The ArrayValue only points at a DefinedField and the message bytes, so both must outlive the
// Value.
Value Value::array(ArrayValue elements) {
    Value value(ValueKind::Array);
    value.array_ = elements;
    return value;
}

std::optional<double> Value::to_number() const {
    // kind_ tells which union member was written, so each case may read that one and no other.
    switch (kind_) {
        case ValueKind::DateTime:
            return static_cast<double>(static_cast<std::int64_t>(unsigned_) + kFitEpochUnixSeconds);
        case ValueKind::Signed:
            return static_cast<double>(signed_);
        case ValueKind::Unsigned:
            return static_cast<double>(unsigned_);
        case ValueKind::Float:
            return float_;
        case ValueKind::Invalid:
        case ValueKind::Text:
        case ValueKind::Array:
            break;
    }
    return std::nullopt;
}

std::optional<support::UtcTime> Value::as_date_time() const {
    if (kind_ != ValueKind::DateTime) {
        return std::nullopt;
    }
    const auto unix_seconds = static_cast<std::int64_t>(unsigned_) + kFitEpochUnixSeconds;
    return support::UtcTime(std::chrono::seconds(unix_seconds));
}

std::optional<std::string_view> Value::as_text() const {
    return kind_ == ValueKind::Text ? std::optional(text_) : std::nullopt;
}

std::optional<std::int64_t> Value::as_signed() const {
    return kind_ == ValueKind::Signed ? std::optional(signed_) : std::nullopt;
}

std::optional<std::uint64_t> Value::as_unsigned() const {
    return kind_ == ValueKind::Unsigned ? std::optional(unsigned_) : std::nullopt;
}

std::uint16_t DecodedMessage::global_number() const {
    return list_->layout(list_->messages_[index_].layout).global_number;
}

const MessageProfile& DecodedMessage::profile() const {
    return *list_->layout(list_->messages_[index_].layout).profile;
}

std::span<const SideValue> DecodedMessage::side() const {
    const MessageList::Entry& entry = list_->messages_[index_];
    // The layout's flag spares messages without side values the binary search in side_of.
    if (!list_->layout(entry.layout).has_side_values) {
        return {};
    }
    return list_->side_of(index_);
}

Value DecodedMessage::defined_value(std::size_t field_index) const {
    const MessageList::Entry& entry = list_->messages_[index_];
    const MessageLayout& layout = list_->layout(entry.layout);
    const DefinedField& field = layout.fields[field_index];
    const std::uint8_t* bytes = entry.bytes + field.offset;
    // Checked before the type is looked at, so find() reports such a field as an Invalid value and
    // not as absent.
    if (holds_invalid(field, bytes, layout.big_endian)) {
        return Value::invalid();
    }
    // Finds the text stored for this field while decoding. Accumulated totals sit in the same
    // range, but their slots are counted from kAccumulatedSlot to keep them apart from field
    // indexes.
    auto side_text = [&]() -> std::optional<std::string_view> {
        for (const SideValue& value : side()) {
            if (value.slot == field_index) {
                return std::string_view(list_->texts_).substr(value.payload, value.length);
            }
        }
        return std::nullopt;
    };
    const BaseType& type = *field.type;
    if (type.kind == BaseTypeKind::String) {
        // The decoder stores a text here only when the bytes were not valid UTF-8; otherwise the
        // text is read straight from the input.
        if (const auto repaired = side_text()) {
            return Value::text(*repaired);
        }
        const std::string_view text(reinterpret_cast<const char*>(bytes), field.size);
        // Without a terminating zero, find gives npos and the whole field is the text.
        return Value::text(text.substr(0, text.find('\0')));
    }
    if (field.size != type.size) {
        return Value::array(ArrayValue(field, bytes, layout.big_endian));
    }
    const std::uint64_t raw = read_unsigned(bytes, type.size, layout.big_endian);
    const FieldProfile* profile = field.profile;
    if (type.kind == BaseTypeKind::Float) {
        const double number = float_of(raw, type.size);
        return Value::float_number(is_scaled(profile) ? number / profile->scale - profile->offset
                                                      : number);
    }
    const bool is_signed = type.kind == BaseTypeKind::Signed;
    const std::int64_t signed_value = is_signed ? sign_extended(raw, type.size) : 0;
    const bool negative = signed_value < 0;
    const std::uint64_t magnitude = is_signed ? static_cast<std::uint64_t>(signed_value) : raw;
    const ValueType value_type = profile == nullptr ? ValueType::Plain : profile->type;
    // The bound keeps the cast to 32 bits lossless. Negative or larger values go on as plain
    // numbers.
    if (value_type == ValueType::DateTime && !negative && magnitude < 0xFFFF'FFFF) {
        return Value::date_time(static_cast<std::uint32_t>(magnitude));
    }
    // A non-negative enumeration value becomes its profile name or, if it has none, the text
    // stored for it by the decoder. Negative values carry on as numbers.
    if (value_type != ValueType::Plain && value_type != ValueType::DateTime && !negative) {
        const std::string_view name = enum_name(value_type, magnitude);
        if (!name.empty()) {
            return Value::text(name);
        }
        if (const auto unknown = side_text()) {
            return Value::text(*unknown);
        }
    }
    if (is_scaled(profile)) {
        return Value::float_number(number_of(type, raw) / profile->scale - profile->offset);
    }
    return is_signed ? Value::signed_number(signed_value) : Value::unsigned_number(raw);
}

std::optional<Value> DecodedMessage::derived(std::size_t derived_index) const {
    const MessageList::Entry& entry = list_->messages_[index_];
    const auto value =
        derived_value(list_->layout(entry.layout), entry.bytes, side(), derived_index);
    return value.has_value() ? std::optional(Value::float_number(*value)) : std::nullopt;
}

std::optional<Value> DecodedMessage::find(std::string_view name) const {
    const FieldProfile* field = profile().field_named(name);
    return field == nullptr ? std::nullopt : find(field->number);
}

std::optional<Value> DecodedMessage::find(std::uint8_t number) const {
    const MessageList::Entry& entry = list_->messages_[index_];
    const MessageLayout& layout = list_->layout(entry.layout);
    // A field in the bytes wins over the header timestamp and derived fields even when it is
    // invalid, so a derived field of the same number never stands in for it.
    if (layout.first_defined[number] != MessageLayout::kNotDefined) {
        return defined_value(layout.first_defined[number]);
    }
    if (number == kTimestampField && layout.header_timestamp) {
        return Value::date_time(entry.header_timestamp);
    }
    // Several derived fields may share a number; the first one that yields a value is taken.
    for (std::size_t j = 0; j < layout.derived.size(); ++j) {
        if (layout.derived[j].number == number) {
            if (auto value = derived(j)) {
                return value;
            }
        }
    }
    return std::nullopt;
}

std::optional<double> DecodedMessage::number(std::uint8_t number) const {
    std::optional<double> value;
    numbers(std::span(&number, 1), std::span(&value, 1));
    return value;
}

void DecodedMessage::numbers(std::span<const std::uint8_t> numbers,
                             std::span<std::optional<double>> values) const {
    const MessageList::Entry& entry = list_->messages_[index_];
    const MessageLayout& layout = list_->layout(entry.layout);
    // The shorter span sets the count, and values beyond it keep what they held.
    for (std::size_t i = 0; i < numbers.size() && i < values.size(); ++i) {
        const std::uint8_t number = numbers[i];
        std::optional<double>& value = values[i];
        // Clears what an earlier message may have left in a reused span; the derived loop below
        // also runs only while this is empty.
        value.reset();
        // The order of precedence is that of find(number) and has to stay so.
        if (layout.first_defined[number] != MessageLayout::kNotDefined) {
            value = defined_number(layout, entry.bytes, layout.first_defined[number]);
        } else if (number == kTimestampField && layout.header_timestamp) {
            value = static_cast<double>(entry.header_timestamp) +
                    static_cast<double>(kFitEpochUnixSeconds);
        } else {
            for (std::size_t j = 0; j < layout.derived.size() && !value.has_value(); ++j) {
                if (layout.derived[j].number == number) {
                    value = derived_value(layout, entry.bytes, side(), j);
                }
            }
        }
    }
}

std::vector<DecodedMessage::Field> DecodedMessage::fields() const {
    const MessageList::Entry& entry = list_->messages_[index_];
    const MessageLayout& layout = list_->layout(entry.layout);
    auto name_of = [&](std::uint8_t number) {
        const FieldProfile* field = layout.profile->field(number);
        return field == nullptr ? std::string_view() : field->name;
    };
    std::vector<Field> fields;
    // An invalid declared field is still listed, with an Invalid value, whereas a derived field
    // without a value is left out further down.
    for (std::size_t i = 0; i < layout.fields.size(); ++i) {
        const std::uint8_t number = layout.fields[i].number;
        fields.push_back(Field{number, name_of(number), defined_value(i)});
    }
    if (layout.header_timestamp) {
        fields.push_back(Field{kTimestampField, name_of(kTimestampField),
                               Value::date_time(entry.header_timestamp)});
    }
    for (std::size_t j = 0; j < layout.derived.size(); ++j) {
        if (auto value = derived(j)) {
            const std::uint8_t number = layout.derived[j].number;
            fields.push_back(Field{number, name_of(number), *value});
        }
    }
    return fields;
}

MessageList::MessageList() : id_(next_list_id()) {}

// The id goes with the layouts, because the indexes the decoder has cached under it refer to them.
// The emptied list takes a new id, or the decoder would find indexes for layouts it no longer
// holds. A DecodedMessage made earlier keeps pointing at the old list object and does not follow
// the move.
MessageList::MessageList(MessageList&& other) noexcept
    : id_(other.id_),
      messages_(std::move(other.messages_)),
      layouts_(std::move(other.layouts_)),
      side_(std::move(other.side_)),
      side_starts_(std::move(other.side_starts_)),
      texts_(std::move(other.texts_)) {
    other.id_ = next_list_id();
}

MessageList& MessageList::operator=(MessageList&& other) noexcept {
    // Without this test, moving a list onto itself would give it a new id and cut it off from the
    // decoder's cached layouts.
    if (this != &other) {
        id_ = other.id_;
        messages_ = std::move(other.messages_);
        layouts_ = std::move(other.layouts_);
        side_ = std::move(other.side_);
        side_starts_ = std::move(other.side_starts_);
        texts_ = std::move(other.texts_);
        other.id_ = next_list_id();
    }
    return *this;
}

std::uint32_t MessageList::add_layout(MessageLayout layout) {
    // Each layout has its own allocation, so the DefinedField pointers held by array values stay
    // good while layouts_ grows. The index returned is a position that later additions do not
    // shift.
    layouts_.push_back(std::make_unique<const MessageLayout>(std::move(layout)));
    return static_cast<std::uint32_t>(layouts_.size() - 1);
}

void MessageList::add_message(std::uint32_t layout, const std::uint8_t* bytes,
                              std::uint32_t header_timestamp) {
    messages_.push_back(Entry{bytes, layout, header_timestamp});
}

// Needs at least one message, since size() - 1 wraps on an empty list. Only the message added last
// can gain side values, so side_starts_ stays sorted by message, which the search in side_of
// relies on.
void MessageList::start_side_values() {
    const std::size_t last = messages_.size() - 1;
    if (side_starts_.empty() || side_starts_.back().message != last) {
        side_starts_.push_back(SideStart{last, side_.size()});
    }
}

void MessageList::add_side_text(std::uint8_t field_index, std::string_view text) {
    start_side_values();
    // The offset is taken before the text is appended: with 10 characters in texts_ and a text of
    // 5, the payload is 10 and the length 5. An offset survives texts_ being moved as it grows,
    // which a pointer would not.
    side_.push_back(SideValue{field_index, static_cast<std::uint32_t>(text.size()), texts_.size()});
    texts_.append(text);
}

void MessageList::add_accumulated(std::size_t derived_index, double value) {
    start_side_values();
    // The double travels as its bit pattern in the integer payload, and the slot carries the
    // derived index.
    side_.push_back(
        SideValue{static_cast<std::uint32_t>(SideValue::kAccumulatedSlot + derived_index), 0,
                  std::bit_cast<std::uint64_t>(value)});
}

// A message's values run to where the next recorded message begins, or to the end of side_. With
// starts {2, 0} and {5, 3} and four values in all, message 2 has values 0 to 2 and message 5 has
// value 3; a search for message 3 stops at 5 and gives none.
std::span<const SideValue> MessageList::side_of(std::size_t message) const {
    const auto start = std::lower_bound(
        side_starts_.begin(), side_starts_.end(), message,
        [](const SideStart& candidate, std::size_t wanted) { return candidate.message < wanted; });
    if (start == side_starts_.end() || start->message != message) {
        return {};
    }
    const std::size_t end = start + 1 == side_starts_.end() ? side_.size() : (start + 1)->begin;
    return std::span<const SideValue>(side_).subspan(start->begin, end - start->begin);
}

// The list must not be empty, and the span is good only until another side value is added, which
// may move side_.
std::span<const SideValue> MessageList::last_side() const { return side_of(messages_.size() - 1); }

}  // namespace cobblestrand::parser::fit
