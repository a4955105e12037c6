// Creates the web view that shows the page: its web context (the page's own data beside the
// settings files, the web process extensions of a folder, the program's own scheme, automation
// only when a web driver started the program), the bridge's scripts and its script message
// handler, and its settings. The view opens no new windows and filters its context menus; while
// a driver automates it, each driver session is given this one view.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <webkit2/webkit2.h>

#include "config/app_context.h"
#include "desktop/context_menu.h"
#include "desktop/scheme_server.h"

namespace cobblestrand::desktop {

// The folder of the web process extension that hands big answers to the page, beside the
// program; nothing when the extension is not in it.
std::optional<std::filesystem::path> web_extension_folder();

struct WebViewSetup {
    const config::AppContext& context;
    bool automation;                  // a web driver started the program
    const std::string& bridge_token;  // the one the bridge script posts its calls with
    const std::optional<std::filesystem::path>& extensions;  // the web process extensions to load
    SchemeServer& scheme;
    ContextMenuObserver context_menus;  // see filter_context_menus
};

WebKitWebView* create_web_view(const WebViewSetup& setup);

}  // namespace cobblestrand::desktop
