// The theme's background colour on the window and its web view from the first frame, so that
// the window never shows GTK's light default between mapping and the page's first paint.
#pragma once

#include <string>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace cobblestrand::desktop {

// `colour` is a CSS colour text ("#0c191d").
void paint_background(GtkWindow* window, WebKitWebView* view, const std::string& colour);

}  // namespace cobblestrand::desktop
