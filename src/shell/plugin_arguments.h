// Reading the arguments of a plug-in call, with a plain-text refusal for each wrong one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "error/result.h"
#include "shell/json.h"

namespace cobblestrand::shell {

class PluginArguments {
  public:
    PluginArguments(std::string command_key, const Json& arguments)
        : command_key_(std::move(command_key)), arguments_(arguments) {}

    Result<std::string, std::string> text(std::string_view key) const;
    // A missing key and null both give nothing.
    Result<std::optional<std::string>, std::string> optional_text(std::string_view key) const;
    Result<std::vector<std::string>, std::string> texts(std::string_view key) const;
    Result<std::uint64_t, std::string> unsigned_integer(std::string_view key) const;
    Result<bool, std::string> boolean_or(std::string_view key, bool fallback) const;
    // The member, which must be there (any JSON value, null included).
    Result<Json, std::string> value(std::string_view key) const;
    // The member as an object; a missing key or null gives an empty object.
    Result<Json, std::string> optional_object(std::string_view key) const;

    std::string missing(std::string_view key) const;
    std::string wrong(std::string_view key, std::string_view expected) const;

  private:
    const Json* find(std::string_view key) const;

    std::string command_key_;
    const Json& arguments_;
};

}  // namespace cobblestrand::shell
