// The program's one window around the web view (inside `content`, which holds it): its title,
// size, icon and background from the application context. Closing it (or the page closing
// itself) ends the event loop; the native dialogs open over it.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "config/app_context.h"
#include "desktop/gtk_dialogs.h"

namespace cobblestrand::desktop {

GtkWidget* create_main_window(const config::AppContext& context, GtkWidget* content,
                              WebKitWebView* view, GtkDialogs& dialogs);

}  // namespace cobblestrand::desktop
