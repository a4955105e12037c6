// Decoding of a command's JSON argument object into the declared wire types. A refusal is plain
// text naming the command and the key; the command's body then does not run.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "error/result.h"

namespace cobblestrand::commands {

template <typename T>
using Decoded = Result<T, std::string>;

class Arguments {
  public:
    Arguments(std::string_view command, const nlohmann::json& object)
        : command_(command), object_(object) {}

    Decoded<std::string> text(std::string_view key) const;
    Decoded<std::uint64_t> unsigned_integer(std::string_view key) const;
    Decoded<std::int64_t> signed_integer(std::string_view key) const;
    Decoded<double> number(std::string_view key) const;
    Decoded<bool> boolean(std::string_view key) const;
    Decoded<std::vector<std::uint64_t>> unsigned_list(std::string_view key) const;
    // A string; null and a left-out key both mean none.
    Decoded<std::optional<std::string>> optional_text(std::string_view key) const;

    // The raw value under `key`, or null when the key is left out (for types that decode
    // themselves, such as the merge type).
    const nlohmann::json* find(std::string_view key) const;

    std::string refusal(std::string_view key, std::string_view problem) const;
    std::string_view command() const { return command_; }

  private:
    std::string_view command_;
    const nlohmann::json& object_;
};

}  // namespace cobblestrand::commands
