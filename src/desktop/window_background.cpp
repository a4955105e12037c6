/*
 * Parses the colour text once, then gives the same colour to the web view as RGBA and to the
 * window as a CSS rule.
 */
#include "desktop/window_background.h"

namespace cobblestrand::desktop {

void paint_background(GtkWindow* window, WebKitWebView* view, const std::string& colour) {
    GdkRGBA rgba{};
    // Text that GDK cannot parse leaves both untouched.
    if (!gdk_rgba_parse(&rgba, colour.c_str())) {
        return;
    }
    webkit_web_view_set_background_color(view, &rgba);
    GtkCssProvider* provider = gtk_css_provider_new();
    const std::string css = "window { background-color: " + colour + "; }";
    if (gtk_css_provider_load_from_data(provider, css.c_str(), -1, nullptr)) {
        gtk_style_context_add_provider(gtk_widget_get_style_context(GTK_WIDGET(window)),
                                       GTK_STYLE_PROVIDER(provider),
                                       GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    }
    // The style context holds its own reference to a provider it was given.
    g_object_unref(provider);
}

}  // namespace cobblestrand::desktop
