// The language of the page's texts, chosen as the page chooses it when it starts
// (ui/src/i18n/language-choice.ts), for what the shell itself says in the window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "storage/store.h"

namespace cobblestrand::desktop {

// "en", "de", "fr" or "es": the language stored in the page's settings ("language" of
// settings.json, as the page holds it now), else that of the system's language tag ("de-AT": the
// part before the first hyphen, compared exactly), else English.
std::string_view interface_language(storage::StoreRegistry& stores,
                                    const std::optional<std::string>& system_language_tag);

}  // namespace cobblestrand::desktop
