/*
 * Derives a language tag from the locale variables: the first non-empty one is cut down to
 * language and territory, checked, and joined with a hyphen.
 */
#include "config/locale_tag.h"

#include <algorithm>
#include <cstdlib>

namespace cobblestrand::config {
namespace {

bool is_ascii_alphanumeric(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// BCP 47 limits a subtag to eight ASCII letters or digits.
bool is_subtag(std::string_view text) {
    return !text.empty() && text.size() <= 8 &&
           std::all_of(text.begin(), text.end(), is_ascii_alphanumeric);
}

}  // namespace

std::optional<std::string> language_tag_from_locale_name(std::string_view locale_name) {
    const std::size_t end = locale_name.find_first_of(".@");
    // When neither mark occurs, end is npos and substr keeps the whole name.
    const std::string_view language_and_territory = locale_name.substr(0, end);
    if (language_and_territory == "C" || language_and_territory == "POSIX") {
        return std::nullopt;
    }
    // Only the first underscore splits; a second one stays in the territory and makes is_subtag
    // reject the name.
    const std::size_t separator = language_and_territory.find('_');
    const std::string_view language = language_and_territory.substr(0, separator);
    if (!is_subtag(language)) {
        return std::nullopt;
    }
    std::string tag(language);
    if (separator != std::string_view::npos) {
        const std::string_view territory = language_and_territory.substr(separator + 1);
        if (!is_subtag(territory)) {
            return std::nullopt;
        }
        tag.append("-").append(territory);
    }
    return tag;
}

std::optional<std::string> user_language_tag() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') {
            // The first non-empty variable decides even when it yields no tag: LC_ALL=C hides
            // LANG=de_DE.
            return language_tag_from_locale_name(value);
        }
    }
    return std::nullopt;
}

}  // namespace cobblestrand::config
