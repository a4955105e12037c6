// The per-user folders the program keeps its data in, found from the XDG environment.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "error/result.h"

namespace cobblestrand::config {

struct UserEnvironment {
    std::optional<std::string> xdg_data_home;
    std::optional<std::string> xdg_cache_home;
    std::optional<std::string> home;

    static UserEnvironment from_process();
};

// $XDG_DATA_HOME (only when it is an absolute path, as XDG asks) or ~/.local/share, joined with
// the application identifier: where the settings files and the web view's data live.
Result<std::filesystem::path, std::string> app_data_directory(const UserEnvironment& environment,
                                                              std::string_view identifier);

// $XDG_CACHE_HOME or ~/.cache, joined with the identifier.
Result<std::filesystem::path, std::string> app_cache_directory(const UserEnvironment& environment,
                                                               std::string_view identifier);

}  // namespace cobblestrand::config
