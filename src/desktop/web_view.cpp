// The web context and the web view around the page.
#include "desktop/web_view.h"

#include <string_view>

#include "config/user_directories.h"
#include "shell/page_painting.h"
#include "shell/page_scripts.h"

namespace cobblestrand::desktop {
namespace {

// The web view's own data (storage of the page, caches) beside the settings files; a run without
// a home folder keeps it in memory.
WebKitWebsiteDataManager* website_data_manager(const config::AppContext& context) {
    const auto environment = config::UserEnvironment::from_process();
    const auto data = config::app_data_directory(environment, context.identifier);
    const auto cache = config::app_cache_directory(environment, context.identifier);
    if (!data.ok() || !cache.ok()) {
        return webkit_website_data_manager_new_ephemeral();
    }
    return WEBKIT_WEBSITE_DATA_MANAGER(g_object_new(
        WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", (data.value() / "webview").c_str(),
        "base-cache-directory", (cache.value() / "webview").c_str(), nullptr));
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer view) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Cobblestrand");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(
        session, "create-web-view",
        G_CALLBACK(+[](WebKitAutomationSession* session, gpointer data) -> WebKitWebView* {
            // Each driver session is given the one window's view; it gets no second
            // window. A later session (the driver drops its session when the page's
            // process ends) gets the view again.
            constexpr const char* kGiven = "cobblestrand-view-given";
            if (g_object_get_data(G_OBJECT(session), kGiven) != nullptr) {
                return nullptr;
            }
            g_object_set_data(G_OBJECT(session), kGiven, GINT_TO_POINTER(1));
            return static_cast<WebKitWebView*>(data);
        }),
        view);
}

}  // namespace

WebKitWebView* create_web_view(const WebViewSetup& setup) {
    WebKitWebsiteDataManager* data_manager = website_data_manager(setup.context);
#if COBBLESTRAND_TEST_SEAMS
    // The tests never reach the internet: every outside request goes to a port nobody serves.
    WebKitNetworkProxySettings* nowhere =
        webkit_network_proxy_settings_new("http://127.0.0.1:9", nullptr);
    webkit_website_data_manager_set_network_proxy_settings(
        data_manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, nowhere);
    webkit_network_proxy_settings_free(nowhere);
#endif
    WebKitWebContext* web_context = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);
    setup.extension.serve_to(web_context);
    setup.scheme.serve_to(web_context);
    if (setup.automation) {
        webkit_web_context_set_automation_allowed(web_context, TRUE);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    for (const std::string& source :
         {shell::bridge_script(setup.bridge_token), std::string(shell::link_click_script())}) {
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    const std::string handler(shell::kBridgeHandlerName);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(),
                                                                           nullptr);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_user_agent(settings, setup.context.window.user_agent.c_str());
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    if (shell::page_painted_on_cpu()) {
        webkit_settings_set_enable_2d_canvas_acceleration(settings, FALSE);
        // Without a graphics processor the engine's compositing puts the whole window together
        // anew in software GL for every frame, however small the change (about a tenth of a
        // processor-second in a large window, two cores busy for as long as anything moves);
        // without compositing, a frame repaints only what changed.
        webkit_settings_set_hardware_acceleration_policy(settings,
                                                         WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
    }

    auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web_context,
                                              "user-content-manager", content, "settings", settings,
                                              "is-controlled-by-automation",
                                              setup.automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    if (setup.automation) {
        g_signal_connect(web_context, "automation-started", G_CALLBACK(&on_automation_started),
                         view);
    }
    // New windows are refused: the page has one window and outside links go to the opener.
    g_signal_connect(view, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*,
                                    gpointer) -> GtkWidget* { return nullptr; }),
                     nullptr);
    filter_context_menus(view, setup.context_menus);
    return view;
}

}  // namespace cobblestrand::desktop
