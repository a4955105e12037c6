/*
 * Picks one of four language codes by trying the stored setting, then the system's tag, then a
 * fixed fallback.
 */
#include "desktop/interface_language.h"

#include <array>

namespace cobblestrand::desktop {
namespace {

// The first entry is also the fallback, so its place matters.
constexpr std::array<std::string_view, 4> kLanguages = {"en", "de", "fr", "es"};

std::optional<std::string_view> supported(std::string_view code) {
    for (const std::string_view language : kLanguages) {
        if (code == language) {
            // Returns the constant's view, not `code`, which may point into a JSON value about to
            // be destroyed.
            return language;
        }
    }
    return std::nullopt;
}

std::optional<std::string_view> stored_language(storage::StoreRegistry& stores) {
    const auto store = stores.open("settings.json");
    if (!store.ok()) {
        return std::nullopt;
    }
    const std::optional<storage::Json> value = store.value()->get("language");
    if (!value || !value->is_string()) {
        return std::nullopt;
    }
    return supported(value->get_ref<const std::string&>());
}

}  // namespace

std::string_view interface_language(storage::StoreRegistry& stores,
                                    const std::optional<std::string>& system_language_tag) {
    if (const auto stored = stored_language(stores)) {
        return *stored;
    }
    if (system_language_tag) {
        const std::string_view tag = *system_language_tag;
        // Without a hyphen the whole tag is compared: "de" matches, but "de_AT" and "DE" end in
        // the fallback.
        if (const auto system = supported(tag.substr(0, tag.find('-')))) {
            return *system;
        }
    }
    return kLanguages[0];
}

}  // namespace cobblestrand::desktop
