/*
 * Converts between a settings file's text and its JSON object. Reading checks the nesting before
 * parsing and accepts only an object. Writing recurses through append_value, which hands leaves,
 * empty containers and deep values to compact_text.
 */
#include "storage/store_text.h"

#include "support/json_nesting.h"

namespace cobblestrand::storage {
namespace {

// The file's object and three levels below it: every value the program writes itself keeps one
// member or element to a line.
constexpr int kIndentedLevels = 4;

std::string compact_text(const Json& value) {
    // Invalid UTF-8 is replaced instead of making dump throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// With levels 1, [1] passes, but [[1]] reaches the inner array at 0 and answers true.
bool deeper_than(const Json& value, int levels) {
    if (!value.is_structured()) {
        return false;
    }
    if (levels == 0) {
        return true;
    }
    for (const Json& child : value) {
        if (deeper_than(child, levels - 1)) {
            return true;
        }
    }
    return false;
}

void append_value(std::string& out, const Json& value, int level) {
    // The root is level 0, so in {"a":{"b":{"c":{"d":{"e":1}}}}} the value of "d" is level 4 and
    // stays on one line.
    if (!value.is_structured() || value.empty() || level >= kIndentedLevels) {
        out += compact_text(value);
        return;
    }
    const bool object = value.is_object();
    out += object ? '{' : '[';
    const char* separator = "\n";
    for (auto member = value.begin(); member != value.end(); ++member) {
        out += separator;
        separator = ",\n";
        out.append(2 * static_cast<std::size_t>(level + 1), ' ');
        if (object) {
            out += compact_text(Json(member.key()));
            out += ": ";
        }
        append_value(out, member.value(), level + 1);
    }
    out += '\n';
    out.append(2 * static_cast<std::size_t>(level), ' ');
    out += object ? '}' : ']';
}

}  // namespace

std::optional<Json> parse_store_text(std::string_view text) {
    // One level more for the file's own object.
    if (support::json_nests_deeper_than(text, kMaxSettingNesting + 1)) {
        return std::nullopt;
    }
    // With exceptions off, a syntax error gives a discarded value, which fails the object test
    // below.
    Json parsed = Json::parse(text, nullptr, false);
    if (!parsed.is_object()) {
        return std::nullopt;
    }
    return parsed;
}

bool nests_too_deeply_for_a_setting(const Json& value) {
    return deeper_than(value, kMaxSettingNesting);
}

std::string store_text(const Json& entries) {
    std::string text;
    append_value(text, entries, 0);
    text += '\n';
    return text;
}

}  // namespace cobblestrand::storage
