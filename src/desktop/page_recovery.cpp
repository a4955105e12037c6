// The page loaded again after its process ended, and what the window shows meanwhile.
#include "desktop/page_recovery.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>

namespace cobblestrand::desktop {
namespace {

// An end that comes less than this after the page was loaded again is a quick one.
constexpr gint64 kQuickEndMicroseconds = 60 * G_USEC_PER_SEC;
// Ends in a row before the page had loaded with the extension, after which it goes without.
constexpr int kEndsBeforeGoingWithoutExtension = 2;

void say(const std::string& text) { std::fputs(("Cobblestrand: " + text + "\n").c_str(), stderr); }

// One decimal, with a point in any locale: 2000 ms gives "2.0 s".
std::string seconds_text(std::chrono::milliseconds pause) {
    char text[32];
    const auto end =
        std::to_chars(text, text + sizeof text, pause.count() / 1000.0, std::chars_format::fixed, 1)
            .ptr;
    return std::string(text, end) + " s";
}

}  // namespace

// With a base of 1000 ms, ends 1 to 7 give 0, 1, 2, 4, 8, 16 and 30 s; the seventh would be 32 s
// without the cap. The loop stops once the cap is reached, so a high count cannot overflow the
// pause.
std::chrono::milliseconds restart_pause(int ends_in_a_row, std::chrono::milliseconds base) {
    if (ends_in_a_row <= 1) {
        return std::chrono::milliseconds(0);
    }
    std::chrono::milliseconds pause = base;
    for (int end = 2; end < ends_in_a_row && pause < kLongestRestartPause; ++end) {
        pause *= 2;
    }
    return std::min(pause, kLongestRestartPause);
}

PageRecovery::PageRecovery(Parts parts) : parts_(std::move(parts)) {
    g_signal_connect(parts_.view, "load-changed", G_CALLBACK(&PageRecovery::on_load_changed), this);
    g_signal_connect(parts_.view, "web-process-terminated",
                     G_CALLBACK(&PageRecovery::on_web_process_terminated), this);
}

PageRecovery::~PageRecovery() {
    // The timeout holds a plain pointer to this object, so it must not fire after the object is
    // gone.
    if (pending_load_ != 0) {
        g_source_remove(pending_load_);
    }
}

void PageRecovery::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    auto* recovery = static_cast<PageRecovery*>(self);
    if (event == WEBKIT_LOAD_COMMITTED) {
        recovery->committed_ = true;
    } else if (event == WEBKIT_LOAD_FINISHED && recovery->committed_) {
        // A load that the ended process left unfinished finishes too, without having committed in
        // a living one.
        recovery->loaded_ = true;
        recovery->parts_.away.hide();
    }
}

void PageRecovery::on_web_process_terminated(WebKitWebView*,
                                             WebKitWebProcessTerminationReason reason,
                                             gpointer self) {
    std::fputs("Cobblestrand: the web view's process ended unexpectedly\n", stderr);
    // An end that the program asked for through WebKit's API is only logged: it neither counts nor
    // reloads the page.
    if (reason != WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        static_cast<PageRecovery*>(self)->page_ended();
    }
}

void PageRecovery::page_ended() {
    // Reads `loaded_` before the reset below, while it still describes the ended page. An end
    // after a finished load, or in a process without the extension, sets the count back to zero,
    // so only failures in a row add up.
    ends_before_loaded_with_extension_ = !loaded_ && parts_.extension.given_to_last_process()
                                             ? ends_before_loaded_with_extension_ + 1
                                             : 0;
    if (ends_before_loaded_with_extension_ >= kEndsBeforeGoingWithoutExtension &&
        !parts_.extension.given_up()) {
        parts_.extension.give_up();
        say("the page ended twice in a row before it had loaded, with the web process extension; "
            "it is loaded without the extension from now on");
    }
    committed_ = false;
    loaded_ = false;
    parts_.away.show(parts_.language());

    const gint64 now = g_get_monotonic_time();
    // Zero means that no reload has happened yet, so the first end counts as 1. The time runs from
    // the reload itself, not from the end before it: after a reload at 100 s, an end at 150 s
    // raises the count, while one at 170 s starts again at 1 and so reloads without a pause.
    quick_ends_ = last_load_again_ != 0 && now - last_load_again_ < kQuickEndMicroseconds
                      ? quick_ends_ + 1
                      : 1;
    const std::chrono::milliseconds pause = restart_pause(quick_ends_, parts_.pause_base);
    // Keeps at most one reload pending: a newer end replaces the earlier timeout with its own
    // pause.
    if (pending_load_ != 0) {
        g_source_remove(pending_load_);
        pending_load_ = 0;
    }
    if (pause.count() == 0) {
        load_again();
        return;
    }
    say("the page keeps ending; it is loaded again in " + seconds_text(pause));
    pending_load_ = g_timeout_add(
        static_cast<guint>(pause.count()),
        +[](gpointer self) -> gboolean {
            static_cast<PageRecovery*>(self)->load_again();
            // Removes the source after this one run. `load_again` has already cleared its id, so
            // neither the destructor nor a later end tries to remove a source that no longer
            // exists.
            return G_SOURCE_REMOVE;
        },
        this);
}

void PageRecovery::load_again() {
    pending_load_ = 0;
    // Taken when the load begins, so the pause before it does not count towards the minute.
    last_load_again_ = g_get_monotonic_time();
    parts_.navigation.load_start_page();
}

}  // namespace cobblestrand::desktop
