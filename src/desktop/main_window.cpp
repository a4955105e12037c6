// The window, as GTK builds it.
#include "desktop/main_window.h"

#include "config/window_icon.h"
#include "desktop/window_background.h"

namespace cobblestrand::desktop {

// Builds the window without showing it, which is left to the caller. `dialogs` keeps a plain
// pointer to it.
GtkWidget* create_main_window(const config::AppContext& context, GtkWidget* content,
                              WebKitWebView* view, GtkDialogs& dialogs) {
    GtkWidget* widget = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(widget);
    gtk_window_set_title(window, context.window.title.c_str());
    gtk_window_set_default_size(window, context.window.width, context.window.height);
    // Only the two minimum fields count, as GDK_HINT_MIN_SIZE names no others.
    GdkGeometry geometry{};
    geometry.min_width = context.window.min_width;
    geometry.min_height = context.window.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(window, context.window.resizable);
    // The pixbuf uses the context's pixels without copying them, so the context must outlive the
    // icon. Each pixel is four bytes, red, green, blue and alpha, hence a row of four times the
    // width.
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(context.window_icon.data(), GDK_COLORSPACE_RGB, TRUE,
                                               8, config::kWindowIconSize, config::kWindowIconSize,
                                               config::kWindowIconSize * 4, nullptr, nullptr);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
    gtk_container_add(GTK_CONTAINER(widget), content);
    g_signal_connect(widget, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    // The page closing itself destroys the window, whose "destroy" handler then ends the main
    // loop, so both ways of closing share one path.
    g_signal_connect(view, "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) {
                         gtk_widget_destroy(GTK_WIDGET(window));
                     }),
                     widget);
    dialogs.set_parent(window);
    paint_background(window, view, context.window.background_colour);
    return widget;
}

}  // namespace cobblestrand::desktop
