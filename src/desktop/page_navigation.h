// Where the window's page may go: addresses of its own origin load in the window; everything else
// stays out, and a link the user followed goes to the opener. Each page load begins a new page of
// the session. (A page whose process ended is loaded again by page_recovery.h.)
#pragma once

#include <glib.h>
#include <webkit2/webkit2.h>

#include "config/app_context.h"
#include "shell/opener_plugin.h"
#include "shell/page_session.h"

namespace cobblestrand::desktop {

class PageNavigation {
  public:
    // Watches `view` for as long as it lives.
    PageNavigation(WebKitWebView* view, const config::AppContext& context,
                   shell::PageSession& session, shell::OpenerBackend& opener);
    PageNavigation(const PageNavigation&) = delete;
    PageNavigation& operator=(const PageNavigation&) = delete;

    void load_start_page();

  private:
    void open_outside(const std::string& uri);

    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);

    WebKitWebView* view_;
    const config::AppContext& context_;
    shell::PageSession& session_;
    shell::OpenerBackend& opener_;
};

}  // namespace cobblestrand::desktop
