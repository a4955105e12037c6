// The window's navigation decisions.
#include "desktop/page_navigation.h"

#include <string>

#include "desktop/page_origin.h"

namespace cobblestrand::desktop {

// Two signals of the web view drive the code here. Each policy decision is settled by comparing
// the requested address with the page's origin, and each load that starts begins a new page in the
// session. Both handlers are static and get the object back through the user data pointer, so it
// must stay at its address for as long as the view can emit.
PageNavigation::PageNavigation(WebKitWebView* view, const config::AppContext& context,
                               shell::PageSession& session, shell::OpenerBackend& opener)
    : view_(view), context_(context), session_(session), opener_(opener) {
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&PageNavigation::on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&PageNavigation::on_load_changed), this);
}

void PageNavigation::load_start_page() {
    const std::string start = start_page_address(context_);
    webkit_web_view_load_uri(view_, start.c_str());
}

// An address that the access list refuses is dropped without a message.
void PageNavigation::open_outside(const std::string& uri) {
    if (!shell::opener_scope_refusal(*context_.access_list, uri)) {
        (void)opener_.open_url(uri);
    }
}

gboolean PageNavigation::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self) {
    auto* navigation = static_cast<PageNavigation*>(self);
    // FALSE leaves responses to WebKit's default handling. The cast below relies on this return,
    // because a response decision is not a navigation decision.
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string uri =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    // A request for a new window never passes this test, even for an address of our own; it is not
    // handed to the opener either, only ignored.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (is_our_origin(uri) || uri == "about:blank" || uri == "about:srcdoc")) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Everything else stays out of the window; a link the user followed goes to the opener.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        webkit_navigation_action_is_user_gesture(action)) {
        navigation->open_outside(uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void PageNavigation::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    // Started comes before committed, so the session has moved on before the new document's
    // scripts run.
    if (event == WEBKIT_LOAD_STARTED) {
        static_cast<PageNavigation*>(self)->session_.begin_new_page();
    }
}

}  // namespace cobblestrand::desktop
