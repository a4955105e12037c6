// Decoded FIT data messages, kept compactly: a message is its layout (shared by every message of
// its definition), a reference to its bytes in the input, and the few values the decoder had to
// work out in order (accumulated components, repaired texts). Values are read from the bytes when
// asked for, so a file of a million records costs one small entry per record and no allocation
// per field.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "parser/fit/base_type.h"
#include "parser/fit/message_layout.h"
#include "parser/fit/profile.h"
#include "support/utc_time.h"

namespace cobblestrand::parser::fit {

enum class ValueKind : std::uint8_t {
    Invalid,   // the field holds its base type's invalid value
    DateTime,  // a UTC time in whole seconds
    Signed,
    Unsigned,
    Float,  // a float field, or any number that the profile scales or offsets
    Text,   // a string field, or an enumeration value by its profile name
    Array,  // several numbers in one field
};

// The elements of an array field.
class ArrayValue {
  public:
    ArrayValue() = default;
    ArrayValue(const DefinedField& field, const std::uint8_t* bytes, bool big_endian)
        : field_(&field), bytes_(bytes), big_endian_(big_endian) {}

    std::size_t size() const;
    // The element with the field's scale and offset applied; nothing when it is invalid.
    std::optional<double> element(std::size_t index) const;

  private:
    const DefinedField* field_ = nullptr;
    const std::uint8_t* bytes_ = nullptr;
    bool big_endian_ = false;
};

class Value {
  public:
    static Value invalid() { return Value(ValueKind::Invalid); }
    static Value date_time(std::uint32_t fit_seconds);
    static Value signed_number(std::int64_t value);
    static Value unsigned_number(std::uint64_t value);
    static Value float_number(double value);
    static Value text(std::string_view text);
    static Value array(ArrayValue elements);

    ValueKind kind() const { return kind_; }

    // Every integer and float converts; a date-time converts to its seconds since 1970; a text,
    // an array and an invalid value do not.
    std::optional<double> to_number() const;
    std::optional<support::UtcTime> as_date_time() const;
    std::optional<std::string_view> as_text() const;
    std::optional<std::int64_t> as_signed() const;
    std::optional<std::uint64_t> as_unsigned() const;
    const ArrayValue* as_array() const { return kind_ == ValueKind::Array ? &array_ : nullptr; }

  private:
    explicit Value(ValueKind kind) : kind_(kind) {}

    ValueKind kind_;
    union {
        std::int64_t signed_ = 0;
        std::uint64_t unsigned_;
        double float_;
    };
    std::string_view text_;
    ArrayValue array_;
};

class MessageList;

// One message of a MessageList. Its fields, in order: those its definition declares (less any the
// reader removed before decoding), then the timestamp of a compressed-timestamp header, then the
// fields expanded from components whose source holds a value. Valid while the list and the input
// bytes it was decoded from live.
class DecodedMessage {
  public:
    struct Field {
        std::uint8_t number;
        std::string_view name;  // empty when the profile does not know the field
        Value value;
    };

    std::uint16_t global_number() const;
    const MessageProfile& profile() const;

    // The value of the first field with this profile name, or with this field number.
    std::optional<Value> find(std::string_view name) const;
    std::optional<Value> find(std::uint8_t number) const;

    // The same as find(number) followed by Value::to_number, without building the value: the
    // reader asks this of every field of every record.
    std::optional<double> number(std::uint8_t number) const;
    // number() of each field number in `numbers`, into `values`.
    void numbers(std::span<const std::uint8_t> numbers,
                 std::span<std::optional<double>> values) const;

    // Every field in order (for inspection; the reader looks fields up with find).
    std::vector<Field> fields() const;

  private:
    friend class MessageList;
    DecodedMessage(const MessageList& list, std::size_t index) : list_(&list), index_(index) {}

    Value defined_value(std::size_t field_index) const;
    std::optional<Value> derived(std::size_t derived_index) const;
    std::span<const SideValue> side() const;

    const MessageList* list_;
    std::size_t index_;
};

class MessageList {
  public:
    MessageList();
    MessageList(MessageList&& other) noexcept;
    MessageList& operator=(MessageList&& other) noexcept;
    MessageList(const MessageList&) = delete;
    MessageList& operator=(const MessageList&) = delete;

    std::size_t size() const { return messages_.size(); }
    bool empty() const { return messages_.empty(); }
    DecodedMessage operator[](std::size_t index) const { return DecodedMessage(*this, index); }

    // Building, for the decoder. A list has an id of its own so that the decoder can tell lists
    // apart when it reuses layouts.
    std::uint64_t id() const { return id_; }
    std::uint32_t add_layout(MessageLayout layout);
    const MessageLayout& layout(std::uint32_t index) const { return *layouts_[index]; }
    // A message whose bytes stay where they are; they must outlive the list.
    void add_message(std::uint32_t layout, const std::uint8_t* bytes,
                     std::uint32_t header_timestamp);
    // Values worked out while decoding, for the message added last.
    void add_side_text(std::uint8_t field_index, std::string_view text);
    void add_accumulated(std::size_t derived_index, double value);
    std::span<const SideValue> last_side() const;

  private:
    friend class DecodedMessage;

    struct Entry {
        const std::uint8_t* bytes;
        std::uint32_t layout;
        std::uint32_t header_timestamp;
    };
    static_assert(sizeof(Entry) == 16);

    // Where the side values of a message that has any begin in side_.
    struct SideStart {
        std::size_t message;
        std::size_t begin;
    };

    void start_side_values();
    std::span<const SideValue> side_of(std::size_t message) const;

    std::uint64_t id_;
    std::vector<Entry> messages_;
    std::vector<std::unique_ptr<const MessageLayout>> layouts_;
    std::vector<SideValue> side_;
    std::vector<SideStart> side_starts_;
    std::string texts_;
};

}  // namespace cobblestrand::parser::fit
