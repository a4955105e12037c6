// The least a WebKitGTK program does to show a page: one window, one web view, a page given as a
// string. The start-up benchmark starts it through WebKitWebDriver beside the real program, so
// that the program's start-up is read against what WebKitGTK itself costs on the same machine.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdlib>
#include <cstring>

namespace {

// The benchmark's harness hands over a session only once it sees the bridge object of our page;
// the empty object stands in for it, so that both programs go through the same wait.
constexpr const char* kPage = R"HTML(<!doctype html>
<html lang="en">
  <head><meta charset="UTF-8"><title>Bare window</title>
    <script>window.__COBBLESTRAND_BRIDGE__ = {};</script></head>
  <body>
    <h1 id="heading">A bare web view</h1>
    <p>One window, one web view and this page, nothing else.</p>
  </body>
</html>)HTML";

WebKitWebView* the_view = nullptr;

// Started by WebKitWebDriver: the argument and the address of the inspector server it listens on.
bool started_by_web_driver(int argc, char** argv) {
    const char* inspector = std::getenv("WEBKIT_INSPECTOR_SERVER");
    if (inspector == nullptr || *inspector == '\0') {
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) {
            return true;
        }
    }
    return false;
}

// The driver gets the one window's view, as with the real program, not a window of its own.
WebKitWebView* give_view(WebKitAutomationSession*, gpointer given) {
    auto* already = static_cast<bool*>(given);
    if (*already) {
        return nullptr;
    }
    *already = true;
    return the_view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer given) {
    g_signal_connect(session, "create-web-view", G_CALLBACK(give_view), given);
}

}  // namespace

int main(int argc, char** argv) {
    const bool automation = started_by_web_driver(argc, argv);
    gtk_init(&argc, &argv);

    WebKitWebContext* context = webkit_web_context_new();
    bool view_given = false;
    if (automation) {
        webkit_web_context_set_automation_allowed(context, TRUE);
        g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started),
                         &view_given);
    }
    the_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                            "is-controlled-by-automation",
                                            automation ? TRUE : FALSE, nullptr));
    webkit_web_view_load_html(the_view, kPage, nullptr);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1200, 800);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(the_view));
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect_swapped(the_view, "close", G_CALLBACK(gtk_widget_destroy), window);
    gtk_widget_show_all(window);
    gtk_main();
    g_object_unref(context);
    return 0;
}
