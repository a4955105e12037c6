// What the window shows while it has no page, from the end of the page's process until the page,
// loaded again, is there: a native view over the web view, in the window's dark theme, that says
// so in the page's language and that the open files are safe. It covers the last picture of the
// ended page and takes the clicks meant for it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace cobblestrand::desktop {

// The two lines of the view: what happened and that nothing is lost.
struct PageAwayText {
    std::string_view headline;
    std::string_view detail;
};

// In `language` ("en", "de", "fr", "es"); English for any other.
PageAwayText page_away_text(std::string_view language);

class PageAwayView {
  public:
    // Told each time the view appears, with what it says (the test seam records it).
    using Observer = std::function<void(const PageAwayText&)>;

    // Lays the view over `view`; `background` is the window's background colour (a CSS colour).
    PageAwayView(WebKitWebView* view, const std::string& background, Observer observer);
    PageAwayView(const PageAwayView&) = delete;
    PageAwayView& operator=(const PageAwayView&) = delete;

    // What the window holds: the web view with this view over it (hidden at first).
    GtkWidget* widget() const { return overlay_; }

    void show(std::string_view language);
    void hide();
    bool shown() const { return gtk_widget_get_visible(cover_); }

  private:
    GtkWidget* overlay_;
    GtkWidget* cover_;
    GtkWidget* headline_;
    GtkWidget* detail_;
    Observer observer_;
};

}  // namespace cobblestrand::desktop
