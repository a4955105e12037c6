// Everything the shell needs to open the window and serve the front end, assembled once at start
// from values fixed when the program was built, and read-only afterwards.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "config/access_list.h"
#include "config/embedded_files.h"

namespace cobblestrand::config {

struct SemanticVersion {
    unsigned major = 0;
    unsigned minor = 0;
    unsigned patch = 0;

    bool operator==(const SemanticVersion&) const = default;
};

struct PackageInfo {
    std::string name;
    SemanticVersion version;  // the updater takes it as the version now installed
    std::string authors;
    std::string description;
    std::string package_name;
};

struct WindowConfig {
    std::string label;          // the access list grants by this label
    std::string start_address;  // relative to the embedded files
    std::string title;
    int width = 0;  // inner size in logical pixels
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool resizable = true;
    bool file_drop = true;
    std::string user_agent;
    // The page's background in the theme (`--background` of ui/src/styles/index.css), which the
    // window and its web view show until the page paints.
    std::string background_colour;
};

struct UpdaterSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;  // base64 of the minisign public-key file
};

struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;  // names the application data directory
    PackageInfo package;
    WindowConfig window;
    UpdaterSettings updater;
    const AccessList* access_list = nullptr;
    std::vector<std::uint8_t> window_icon;  // RGBA, kWindowIconSize square
    EmbeddedFiles embedded_files;
};

// "https://<web site>/privacy/#contact" inside "Cobblestrand/<version> (+...)".
std::string user_agent();

// Builds the context around the embedded files; it reads and writes nothing.
AppContext build_app_context(EmbeddedFiles embedded_files);

}  // namespace cobblestrand::config
