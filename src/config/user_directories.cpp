/*
 * Builds the data and cache paths from a captured copy of the environment, preferring the XDG
 * variable over a folder below the home directory. The paths are only computed; no folder is
 * created or checked on disk.
 */
#include "config/user_directories.h"

#include <cstdlib>

namespace cobblestrand::config {
namespace {

// An empty variable counts as unset. The value is copied because a later change to the environment
// may invalidate the pointer from getenv.
std::optional<std::string> variable(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr || *value == '\0') {
        return std::nullopt;
    }
    return std::string(value);
}

Result<std::filesystem::path, std::string> base_directory(
    const std::optional<std::string>& xdg_value, const std::optional<std::string>& home,
    std::string_view home_relative, std::string_view identifier) {
    std::filesystem::path base;
    // A relative XDG value is passed over, not reported: "data" with home "/home/u" gives
    // "/home/u/.local/share" before the identifier is added.
    if (xdg_value && std::filesystem::path(*xdg_value).is_absolute()) {
        base = *xdg_value;
    } else if (home && std::filesystem::path(*home).is_absolute()) {
        base = std::filesystem::path(*home) / home_relative;
    } else {
        return fail(
            std::string("The user's home folder is unknown: HOME is not set to an absolute path"));
    }
    // The identifier must be relative, since joining an absolute path would replace the base.
    return base / identifier;
}

}  // namespace

UserEnvironment UserEnvironment::from_process() {
    return {variable("XDG_DATA_HOME"), variable("XDG_CACHE_HOME"), variable("HOME")};
}

Result<std::filesystem::path, std::string> app_data_directory(const UserEnvironment& environment,
                                                              std::string_view identifier) {
    return base_directory(environment.xdg_data_home, environment.home, ".local/share", identifier);
}

Result<std::filesystem::path, std::string> app_cache_directory(const UserEnvironment& environment,
                                                               std::string_view identifier) {
    return base_directory(environment.xdg_cache_home, environment.home, ".cache", identifier);
}

}  // namespace cobblestrand::config
