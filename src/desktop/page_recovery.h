// Brings the page back when its web process ends unexpectedly (the back end still holds every
// open track with its edits; the page, loaded again, lists them). The first end reloads the page
// at once; further ends in a row, each while the page had been up for less than a minute, reload
// it after a pause that doubles each time, to at most 30 s, and never stop doing so. While the
// page is away the window says so (page_away_view.h). A page whose process ends twice in a row
// before the page has loaded, with the web process extension, is loaded without the extension
// from then on (web_process_extension.h): the extension may be what ends it.
#pragma once

#include <chrono>
#include <functional>
#include <string_view>

#include <glib.h>
#include <webkit2/webkit2.h>

#include "desktop/page_away_view.h"
#include "desktop/page_navigation.h"
#include "desktop/web_process_extension.h"

namespace cobblestrand::desktop {

// The pause before the page is loaded again after `ends_in_a_row` quick ends: none after the
// first, `base` (kRestartPauseBase in the shipped program) after the second, doubling after each
// further one, to at most kLongestRestartPause.
inline constexpr std::chrono::milliseconds kRestartPauseBase{1'000};
inline constexpr std::chrono::milliseconds kLongestRestartPause{30'000};
std::chrono::milliseconds restart_pause(int ends_in_a_row, std::chrono::milliseconds base);

class PageRecovery {
  public:
    struct Parts {
        WebKitWebView* view;
        PageNavigation& navigation;
        WebProcessExtension& extension;
        PageAwayView& away;
        // The language of the page's texts now (interface_language.h).
        std::function<std::string_view()> language;
        // The pause after the second quick end (restart_pause).
        std::chrono::milliseconds pause_base;
    };

    // Watches the view for as long as it lives.
    explicit PageRecovery(Parts parts);
    ~PageRecovery();
    PageRecovery(const PageRecovery&) = delete;
    PageRecovery& operator=(const PageRecovery&) = delete;

  private:
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer self);
    void page_ended();
    void load_again();

    Parts parts_;
    // Since the page's process last ended (or since the start): whether the page's load has been
    // committed, and whether the page has loaded.
    bool committed_ = false;
    bool loaded_ = false;
    // When the page was last loaded again after its process ended, and how many ends in a row
    // came less than kQuickEnd after that.
    gint64 last_load_again_ = 0;
    int quick_ends_ = 0;
    // Ends in a row before the page had loaded, in web processes with the extension.
    int ends_before_loaded_with_extension_ = 0;
    guint pending_load_ = 0;  // the timeout of a pause under way
};

}  // namespace cobblestrand::desktop
