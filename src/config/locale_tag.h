// The user's locale as a BCP 47 language tag ("de-DE"), the form the page expects.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace cobblestrand::config {

// "de_DE.UTF-8" -> "de-DE", "fr" -> "fr", "sr_RS@latin" -> "sr-RS"; nothing for the C and POSIX
// locales, an empty name or one that does not read as language[_territory].
std::optional<std::string> language_tag_from_locale_name(std::string_view locale_name);

// The locale that decides the user's messages: the first set of LC_ALL, LC_MESSAGES and LANG.
std::optional<std::string> user_language_tag();

}  // namespace cobblestrand::config
