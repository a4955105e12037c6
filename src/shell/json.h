// The JSON value type of the shell's plug-ins, and how their answers are written.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/reply.h"

namespace cobblestrand::shell {

// Keeps members in the order they came, as the settings files hold them.
using Json = nlohmann::ordered_json;

// Compact JSON text; invalid UTF-8 (a file name from the disk) becomes U+FFFD instead of failing.
inline std::string to_json_text(const Json& value) {
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// A whole number of 0 or more, however the value was made (parsed or built in code).
inline std::optional<std::uint64_t> as_unsigned(const Json& value) {
    if (value.is_number_unsigned()) {
        return value.get<std::uint64_t>();
    }
    if (value.is_number_integer() && value.get<std::int64_t>() >= 0) {
        return static_cast<std::uint64_t>(value.get<std::int64_t>());
    }
    return std::nullopt;
}

inline commands::Reply value_reply(const Json& value) {
    return commands::Reply::value(to_json_text(value));
}

}  // namespace cobblestrand::shell
