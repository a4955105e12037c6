/*
 * Assembles the application context from the build settings, the built-in access list, the default
 * icon and the embedded files handed in by the caller. The version goes in as text for the context
 * and the user agent, and as three parsed numbers for the package record.
 */
#include "config/app_context.h"

#include <charconv>
#include <string_view>

#include "config/build_settings.h"
#include "config/window_icon.h"

namespace cobblestrand::config {
namespace {

// Takes the leading number off the text along with one following dot, so repeated calls walk
// through the parts: "1.12.3" gives 1 and leaves "12.3". Text without a leading digit, or a number
// too large for unsigned, gives 0.
unsigned next_number(std::string_view& text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    text.remove_prefix(static_cast<std::size_t>(end - text.data()));
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
    }
    return error == std::errc() ? value : 0;
}

// The build has checked the form major.minor.patch already.
SemanticVersion parse_version(std::string_view text) {
    SemanticVersion version;
    // These calls share and shorten one view, so their order decides which part each member gets.
    version.major = next_number(text);
    version.minor = next_number(text);
    version.patch = next_number(text);
    return version;
}

}  // namespace

std::string user_agent() {
    std::string agent(build_settings::kProductName);
    agent.append("/").append(build_settings::kVersion).append(" (+");
    agent.append(build_settings::kWebsite).append("/privacy/#contact)");
    return agent;
}

AppContext build_app_context(EmbeddedFiles embedded_files) {
    AppContext context;
    context.product_name = build_settings::kProductName;
    context.version = build_settings::kVersion;
    context.identifier = build_settings::kIdentifier;
    context.package = PackageInfo{
        std::string(build_settings::kProductName), parse_version(build_settings::kVersion), "you",
        "A desktop app for merging and managing GPX and FIT track data", "cobblestrand-desktop"};
    // Positional: an inner size of 1200 by 800, then a minimum of 800 by 600, then resizable and
    // file drop. The label must stay "main", as the built-in grants name that window.
    context.window =
        WindowConfig{"main",       "index.html", std::string(build_settings::kProductName),
                     1200,         800,          800,
                     600,          true,         true,
                     user_agent(), "#0c191d"};
    context.updater.endpoints.push_back(std::string(build_settings::kReleaseServer) +
                                        "/latest-windows-linux.json");
    context.updater.pubkey = build_settings::kUpdaterPublicKey;
    // The context only borrows the list, which is a static and so outlives it.
    context.access_list = &built_in_access_list();
    context.window_icon = default_window_icon();
    context.embedded_files = std::move(embedded_files);
    return context;
}

}  // namespace cobblestrand::config
