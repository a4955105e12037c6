/*
 * Reads single values out of a command's parsed JSON arguments, giving either the C++ value or a
 * refusal text. The typed getters share one path: find looks the key up, a null pointer from it
 * means the key is absent, and the JSON type is checked before the value is read, so a wrong type
 * becomes a refusal and not an exception. Text is not converted to numbers: "5" in quotes is
 * refused where an integer is wanted.
 */
#include "commands/arguments.h"

#include <limits>

namespace cobblestrand::commands {

namespace {

constexpr std::string_view kMissing = "is missing";

// Integers written with a fraction or an exponent arrive as floats and are refused.
std::optional<std::uint64_t> unsigned_value(const nlohmann::json& value) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    // The parser stores non-negative integers as unsigned, but "-0" arrives as a signed 0 and is
    // accepted here. An integer above the 64-bit range, such as 18446744073709551616, arrives as a
    // float and is refused.
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    return std::nullopt;
}

}  // namespace

// The pointer leads into the caller's JSON object, which this class only refers to, so it must not
// outlive that object. Arguments that are not an object, such as [1], count as having no keys.
const nlohmann::json* Arguments::find(std::string_view key) const {
    if (!object_.is_object()) {
        return nullptr;
    }
    const auto found = object_.find(std::string(key));
    return found == object_.end() ? nullptr : &*found;
}

// For example "Command get_track_data: argument trackId is missing".
std::string Arguments::refusal(std::string_view key, std::string_view problem) const {
    std::string text = "Command ";
    text += command_;
    text += ": argument ";
    text += key;
    text += ' ';
    text += problem;
    return text;
}

Decoded<std::string> Arguments::text(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return fail(refusal(key, kMissing));
    }
    if (!value->is_string()) {
        return fail(refusal(key, "must be a string"));
    }
    return value->get_ref<const std::string&>();
}

Decoded<std::uint64_t> Arguments::unsigned_integer(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return fail(refusal(key, kMissing));
    }
    if (const auto number = unsigned_value(*value); number.has_value()) {
        return *number;
    }
    return fail(refusal(key, "must be an integer from 0 to 18446744073709551615"));
}

Decoded<std::int64_t> Arguments::signed_integer(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return fail(refusal(key, kMissing));
    }
    // Tested first because is_number_integer is also true for unsigned values, and reading a large
    // one as signed would wrap: 9223372036854775808 would come out negative.
    if (value->is_number_unsigned()) {
        const auto magnitude = value->get<std::uint64_t>();
        if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
            return fail(refusal(key, "is out of the signed 64-bit range"));
        }
        return static_cast<std::int64_t>(magnitude);
    }
    if (!value->is_number_integer()) {
        return fail(refusal(key, "must be an integer"));
    }
    return value->get<std::int64_t>();
}

Decoded<double> Arguments::number(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return fail(refusal(key, kMissing));
    }
    // Integers pass too, but beyond 2^53 they may be rounded: 9007199254740993 reads as
    // 9007199254740992.
    if (!value->is_number()) {
        return fail(refusal(key, "must be a number"));
    }
    return value->get<double>();
}

Decoded<bool> Arguments::boolean(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return fail(refusal(key, kMissing));
    }
    if (!value->is_boolean()) {
        return fail(refusal(key, "must be true or false"));
    }
    return value->get<bool>();
}

Decoded<std::vector<std::uint64_t>> Arguments::unsigned_list(std::string_view key) const {
    const nlohmann::json* value = find(key);
    if (value == nullptr) {
        return fail(refusal(key, kMissing));
    }
    if (!value->is_array()) {
        return fail(refusal(key, "must be a list of integers from 0 to 18446744073709551615"));
    }
    std::vector<std::uint64_t> list;
    list.reserve(value->size());
    // One bad element refuses the whole list. Order and duplicates are kept, and an empty list is
    // valid.
    for (const nlohmann::json& element : *value) {
        const auto number = unsigned_value(element);
        if (!number.has_value()) {
            return fail(refusal(key, "must be a list of integers from 0 to 18446744073709551615"));
        }
        list.push_back(*number);
    }
    return list;
}

Decoded<std::optional<std::string>> Arguments::optional_text(std::string_view key) const {
    const nlohmann::json* value = find(key);
    // Null is accepted only here; the required getters refuse it as a wrong type. An empty string
    // still counts as given.
    if (value == nullptr || value->is_null()) {
        return std::optional<std::string>();
    }
    if (!value->is_string()) {
        return fail(refusal(key, "must be a string or null"));
    }
    return std::optional<std::string>(value->get_ref<const std::string&>());
}

}  // namespace cobblestrand::commands
