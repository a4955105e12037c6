// The text of a settings file: what reading one gives, and what a save writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace cobblestrand::storage {

// Keeps members in the order the file holds them.
using Json = nlohmann::ordered_json;

// How many levels of arrays and objects a settings value may open. The program's own values open
// at most three; the JSON library copies and prints values recursively, on the main thread, so a
// value nested without bound would stop the program at every start.
inline constexpr int kMaxSettingNesting = 64;

// The members that a settings file's text holds: nothing when it is not a JSON object, or when
// a value in it nests deeper than kMaxSettingNesting (looked at before it is parsed).
std::optional<Json> parse_store_text(std::string_view text);

// Whether `value` nests deeper than kMaxSettingNesting, so that a file holding it would read as
// empty. Looks no deeper than one level past the limit.
bool nests_too_deeply_for_a_setting(const Json& value);

// The text a save writes: the file's object and the first levels of its values indented by two
// spaces, as a person reads them, and anything deeper on one line, so that a deeply nested member
// kept from the file cannot make the file many times larger than what it holds.
std::string store_text(const Json& entries);

}  // namespace cobblestrand::storage
