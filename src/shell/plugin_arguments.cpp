/*
 * Reads a plug-in call's JSON arguments by type. Each reader looks its key up through `find` and
 * returns either the value or a refusal text that names the command and the argument. The required
 * readers refuse an absent key, while the optional ones treat absent and null alike.
 */
#include "shell/plugin_arguments.h"

namespace cobblestrand::shell {

// Null means that the key is absent or that the arguments are not an object at all, so callers
// report both the same way. A key holding JSON null still gives a pointer.
const Json* PluginArguments::find(std::string_view key) const {
    if (!arguments_.is_object()) {
        return nullptr;
    }
    const auto found = arguments_.find(key);
    return found == arguments_.end() ? nullptr : &*found;
}

std::string PluginArguments::missing(std::string_view key) const {
    std::string text = "Command ";
    text.append(command_key_).append(" needs the argument ").append(key);
    return text;
}

std::string PluginArguments::wrong(std::string_view key, std::string_view expected) const {
    std::string text = "Command ";
    text.append(command_key_)
        .append(": the argument ")
        .append(key)
        .append(" must be ")
        .append(expected);
    return text;
}

Result<std::string, std::string> PluginArguments::text(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr) {
        return fail(missing(key));
    }
    if (!value->is_string()) {
        return fail(wrong(key, "a text"));
    }
    return value->get<std::string>();
}

Result<std::optional<std::string>, std::string> PluginArguments::optional_text(
    std::string_view key) const {
    const Json* value = find(key);
    // The null test has to come before the type test, which would refuse null.
    if (value == nullptr || value->is_null()) {
        return std::optional<std::string>();
    }
    if (!value->is_string()) {
        return fail(wrong(key, "a text or null"));
    }
    return std::optional<std::string>(value->get<std::string>());
}

Result<std::vector<std::string>, std::string> PluginArguments::texts(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr) {
        return fail(missing(key));
    }
    if (!value->is_array()) {
        return fail(wrong(key, "a list of texts"));
    }
    std::vector<std::string> texts;
    // One element of another type refuses the whole list; an empty array gives an empty list.
    for (const Json& element : *value) {
        if (!element.is_string()) {
            return fail(wrong(key, "a list of texts"));
        }
        texts.push_back(element.get<std::string>());
    }
    return texts;
}

Result<std::uint64_t, std::string> PluginArguments::unsigned_integer(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr) {
        return fail(missing(key));
    }
    const auto number = as_unsigned(*value);
    // Tests whether there is a number, not its value, so 0 passes.
    if (!number) {
        return fail(wrong(key, "a whole number of 0 or more"));
    }
    return *number;
}

Result<bool, std::string> PluginArguments::boolean_or(std::string_view key, bool fallback) const {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) {
        // Only absent or null falls back; a wrong type, such as the text "true", is refused.
        return fallback;
    }
    if (!value->is_boolean()) {
        return fail(wrong(key, "true or false"));
    }
    return value->get<bool>();
}

Result<Json, std::string> PluginArguments::value(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr) {
        return fail(missing(key));
    }
    // Returns whatever is there, JSON null included.
    return *value;
}

Result<Json, std::string> PluginArguments::optional_object(std::string_view key) const {
    const Json* value = find(key);
    if (value == nullptr || value->is_null()) {
        // Callers get an empty object here, so they can look up members without a null test.
        return Json::object();
    }
    if (!value->is_object()) {
        return fail(wrong(key, "an object"));
    }
    return *value;
}

}  // namespace cobblestrand::shell
