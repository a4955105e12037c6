// Creates the web view that shows the page: its web context (the page's own data beside the
// settings files, the web process extension, the program's own scheme, automation only when a web
// driver started the program), the bridge's scripts and its script message
// handler, and its settings. The view opens no new windows and filters its context menus; while
// a driver automates it, each driver session is given this one view.
#pragma once

#include <string>

#include <webkit2/webkit2.h>

#include "config/app_context.h"
#include "desktop/context_menu.h"
#include "desktop/scheme_server.h"
#include "desktop/web_process_extension.h"

namespace cobblestrand::desktop {

struct WebViewSetup {
    const config::AppContext& context;
    bool automation;                  // a web driver started the program
    const std::string& bridge_token;  // the one the bridge script posts its calls with
    WebProcessExtension& extension;   // what each web process gets of it
    SchemeServer& scheme;
    ContextMenuObserver context_menus;  // see filter_context_menus
};

WebKitWebView* create_web_view(const WebViewSetup& setup);

}  // namespace cobblestrand::desktop
