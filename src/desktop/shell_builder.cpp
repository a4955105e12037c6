#include "desktop/shell_builder.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>

#include <gio/gunixfdlist.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include "config/user_directories.h"
#include "config/window_icon.h"
#include "desktop/context_menu.h"
#include "desktop/desktop_opener.h"
#include "desktop/file_drop.h"
#include "desktop/restart.h"
#include "desktop/window_background.h"
#include "shell/bridge.h"
#include "shell/bridge_protocol.h"
#include "shell/event_plugin.h"
#include "shell/page_scripts.h"
#include "commands/point_answer.h"
#include "shell/parked_answers.h"
#include "shell/path_plugin.h"
#include "shell/program_file.h"
#include "storage/store.h"
#if COBBLESTRAND_TEST_SEAMS
#include "desktop/test_seam.h"
#endif

namespace cobblestrand::desktop {
namespace {

constexpr const char* kScheme = "cobblestrand";
constexpr std::string_view kOrigin = shell::kPageOrigin;
// The web process extension that hands big answers to the page, in the folder that the web view
// loads its extensions from, beside the program.
constexpr std::string_view kWebExtensionFolder = "web-extensions";
constexpr std::string_view kWebExtensionFile = "libcobblestrand_web_extension.so";

bool shows_our_origin(WebKitWebView* view) {
    const char* uri = webkit_web_view_get_uri(view);
    return uri != nullptr && std::string_view(uri).starts_with(std::string(kOrigin) + "/");
}

bool is_our_origin(std::string_view uri) {
    return uri == kOrigin || uri.starts_with(std::string(kOrigin) + "/");
}

// WebKitWebDriver starts the program with this argument and with the address of the inspector
// server it connects to; automation is allowed only then.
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

Result<std::filesystem::path, std::string> resource_directory() {
    // The resources lie beside the executable: <folder of the program>/resources/demo-track.gpx.
    gchar* executable = g_file_read_link("/proc/self/exe", nullptr);
    if (executable == nullptr) {
        return fail(std::string("The program's own folder is unknown"));
    }
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    g_free(executable);
    return folder;
}

Result<std::filesystem::path, std::string> documents_directory() {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (documents == nullptr) {
        return fail(std::string("The user's Documents folder is unknown"));
    }
    return std::filesystem::path(documents);
}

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

// Holds one pending answer of the page: the script reply and the script context to make it in.
// Only the main thread may release them: the page session keeps it there (see
// `PageSession::reply_to_current_page`), never in a handle that a worker could drop last.
struct PendingReply {
    PendingReply(WebKitScriptMessageReply* r, JSCContext* c)
        : reply(webkit_script_message_reply_ref(r)), context(JSC_CONTEXT(g_object_ref(c))) {}
    ~PendingReply() {
        webkit_script_message_reply_unref(reply);
        g_object_unref(context);
    }
    PendingReply(const PendingReply&) = delete;
    PendingReply& operator=(const PendingReply&) = delete;

    void answer(const commands::Reply& answer) const { answer_text(shell::encode_reply(answer)); }

    void answer_text(const std::string& text) const {
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    }

    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

// A file in memory that holds `text`, or -1.
int memory_file_with(const std::string& text) {
    const int fd = ::memfd_create("cobblestrand-answer", MFD_CLOEXEC);
    std::size_t written = 0;
    while (fd >= 0 && written < text.size()) {
        const ssize_t count = ::write(fd, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            ::close(fd);
            return -1;
        }
        written += static_cast<std::size_t>(count);
    }
    return fd;
}

#if COBBLESTRAND_TEST_SEAMS
// What became of the big values sent to the web process extension.
struct HandOverCounts {
    int delivered = 0;  // the page's bridge took them
    int refused = 0;    // the extension or the bridge did not take them
    int columns = 0;    // of those delivered, point columns
};
#endif

// A big value on its way to the web process extension: kept until the extension has answered, so
// that the value can still go in the reply should the extension not take it.
struct AnswerHandOver {
    std::string id;
    commands::Reply value;  // a Value reply (its JSON text) or a PointColumns reply
    commands::ReplyHandle answer;
#if COBBLESTRAND_TEST_SEAMS
    std::shared_ptr<HandOverCounts> counts;
#endif
};

}  // namespace

class Shell {
  public:
    Shell(ShellBuilder& builder, const config::AppContext& context, bool automation,
          std::filesystem::path program, std::vector<std::string> arguments);
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    void show();

  private:
    shell::DialogBackend& dialogs() {
#if COBBLESTRAND_TEST_SEAMS
        return seam_;
#else
        return gtk_dialogs_;
#endif
    }
    shell::OpenerBackend& opener() {
#if COBBLESTRAND_TEST_SEAMS
        return seam_;
#else
        return desktop_opener_;
#endif
    }

    void create_web_view(bool automation);
    void create_window();
    void install_plugins();
    void open_outside(const std::string& uri);

    // Tells the command handler whether answers of point lists may come as columns: only while
    // big values go through the extension.
    void answer_point_lists_as_columns();
    void answer(const PendingReply& pending, commands::Reply reply);
    void hand_over(std::string_view arguments_json, WebKitScriptMessageReply* reply,
                   commands::ReplyHandle answer);
    void send_to_extension(std::unique_ptr<AnswerHandOver> hand_over);
#if COBBLESTRAND_TEST_SEAMS
    bool handle_answer_seam(std::string_view command, const shell::Json& arguments,
                            commands::ReplyHandle& answer);
#endif

    static void serve(WebKitURISchemeRequest* request, gpointer self);
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);
    static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                     WebKitPolicyDecisionType type, gpointer self);
    static void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self);
    static void on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                          gpointer self);
    static void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                      gpointer self);

    ShellBuilder& builder_;
    const config::AppContext& context_;
    const std::filesystem::path program_;
    std::vector<std::string> arguments_;
    const std::string token_ = shell::new_bridge_token();
    shell::PageSession session_;
    shell::ParkedAnswers parked_answers_{session_};
    // Whether big values go through the web process extension (it lies beside the program).
    bool answers_by_extension_ = false;
    std::size_t columns_from_points_ = shell::kPointColumnsFromPoints;
    shell::ResourceTable resources_;
    GtkDialogs gtk_dialogs_;
    DesktopOpener desktop_opener_;
#if COBBLESTRAND_TEST_SEAMS
    TestSeam seam_{gtk_dialogs_};
    std::shared_ptr<HandOverCounts> hand_over_counts_ = std::make_shared<HandOverCounts>();
    bool hold_hand_overs_ = false;
    std::vector<std::unique_ptr<AnswerHandOver>> held_hand_overs_;
#endif
    WebKitWebContext* web_context_ = nullptr;
    WebKitWebView* view_ = nullptr;
    GtkWidget* window_ = nullptr;
    // When the page was last started again after its process ended, and how often in a row.
    gint64 last_page_restart_ = 0;
    int quick_page_restarts_ = 0;
    std::unique_ptr<shell::Channels> channels_;
    std::shared_ptr<shell::EventPlugin> events_;
    std::unique_ptr<shell::Bridge> bridge_;
    std::unique_ptr<FileDrop> file_drop_;
};

Shell::Shell(ShellBuilder& builder, const config::AppContext& context, bool automation,
             std::filesystem::path program, std::vector<std::string> arguments)
    : builder_(builder),
      context_(context),
      program_(std::move(program)),
      arguments_(std::move(arguments)),
      session_(builder.main_thread_) {
    create_web_view(automation);
    install_plugins();
    // The page starts loading before the window is built: the web view's processes start meanwhile.
    const std::string start = std::string(kOrigin) + "/" + context_.window.start_address;
    webkit_web_view_load_uri(view_, start.c_str());
    create_window();
    builder_.folder_picker_.attach(dialogs());
}

void Shell::create_web_view(bool automation) {
    WebKitWebsiteDataManager* data_manager = website_data_manager(context_);
#if COBBLESTRAND_TEST_SEAMS
    // The tests never reach the internet: every outside request goes to a port nobody serves.
    WebKitNetworkProxySettings* nowhere =
        webkit_network_proxy_settings_new("http://127.0.0.1:9", nullptr);
    webkit_website_data_manager_set_network_proxy_settings(
        data_manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, nowhere);
    webkit_network_proxy_settings_free(nowhere);
#endif
    web_context_ = webkit_web_context_new_with_website_data_manager(data_manager);
    g_object_unref(data_manager);
    if (const auto folder = resource_directory(); folder.ok()) {
        const std::filesystem::path extensions = folder.value() / kWebExtensionFolder;
        answers_by_extension_ = std::filesystem::is_regular_file(extensions / kWebExtensionFile);
        answer_point_lists_as_columns();
        if (answers_by_extension_) {
            webkit_web_context_set_web_extensions_directory(web_context_, extensions.c_str());
        }
    }
    webkit_web_context_register_uri_scheme(web_context_, kScheme, &Shell::serve, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context_);
    // Secure and CORS-enabled, so that module scripts and their lazily loaded chunks load.
    webkit_security_manager_register_uri_scheme_as_secure(security, kScheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kScheme);
    if (automation) {
        webkit_web_context_set_automation_allowed(web_context_, TRUE);
        g_signal_connect(web_context_, "automation-started",
                         G_CALLBACK(&Shell::on_automation_started), this);
    }

    WebKitUserContentManager* content = webkit_user_content_manager_new();
    for (const std::string& source :
         {shell::bridge_script(token_), std::string(shell::link_click_script())}) {
        WebKitUserScript* script =
            webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                   WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
        webkit_user_content_manager_add_script(content, script);
        webkit_user_script_unref(script);
    }
    const std::string handler(shell::kBridgeHandlerName);
    webkit_user_content_manager_register_script_message_handler_with_reply(content, handler.c_str(),
                                                                           nullptr);
    g_signal_connect(content, ("script-message-with-reply-received::" + handler).c_str(),
                     G_CALLBACK(&Shell::on_message), this);

    WebKitSettings* settings = webkit_settings_new();
    webkit_settings_set_user_agent(settings, context_.window.user_agent.c_str());
    webkit_settings_set_enable_developer_extras(settings, FALSE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);

    view_ = WEBKIT_WEB_VIEW(g_object_new(
        WEBKIT_TYPE_WEB_VIEW, "web-context", web_context_, "user-content-manager", content,
        "settings", settings, "is-controlled-by-automation", automation ? TRUE : FALSE, nullptr));
    g_object_unref(content);
    g_object_unref(settings);
    g_signal_connect(view_, "decide-policy", G_CALLBACK(&Shell::on_decide_policy), this);
    g_signal_connect(view_, "load-changed", G_CALLBACK(&Shell::on_load_changed), this);
    // New windows are refused: the page has one window and outside links go to the opener.
    g_signal_connect(view_, "create",
                     G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*,
                                    gpointer) -> GtkWidget* { return nullptr; }),
                     nullptr);
    g_signal_connect(view_, "web-process-terminated",
                     G_CALLBACK(&Shell::on_web_process_terminated), this);
#if COBBLESTRAND_TEST_SEAMS
    filter_context_menus(view_, [this](const std::vector<std::string>& items) {
        seam_.record_context_menu(items);
    });
#else
    filter_context_menus(view_);
#endif
}

void Shell::create_window() {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(window_);
    gtk_window_set_title(window, context_.window.title.c_str());
    gtk_window_set_default_size(window, context_.window.width, context_.window.height);
    GdkGeometry geometry{};
    geometry.min_width = context_.window.min_width;
    geometry.min_height = context_.window.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_resizable(window, context_.window.resizable);
    GdkPixbuf* icon = gdk_pixbuf_new_from_data(
        context_.window_icon.data(), GDK_COLORSPACE_RGB, TRUE, 8, config::kWindowIconSize,
        config::kWindowIconSize, config::kWindowIconSize * 4, nullptr, nullptr);
    gtk_window_set_icon(window, icon);
    g_object_unref(icon);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
    g_signal_connect(window_, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    g_signal_connect(view_, "close", G_CALLBACK(+[](WebKitWebView*, gpointer window) {
                         gtk_widget_destroy(GTK_WIDGET(window));
                     }),
                     window_);
    gtk_dialogs_.set_parent(window);
    paint_background(window, view_, context_.window.background_colour);
}

void Shell::install_plugins() {
    channels_ = std::make_unique<shell::Channels>(session_, [this](const std::string& script) {
        webkit_web_view_evaluate_javascript(view_, script.c_str(),
                                            static_cast<gssize>(script.size()), nullptr, nullptr,
                                            nullptr, nullptr, nullptr);
    });
    events_ = std::make_shared<shell::EventPlugin>(session_, *channels_);
    file_drop_ = std::make_unique<FileDrop>(GTK_WIDGET(view_), *events_);
    bridge_ = std::make_unique<shell::Bridge>(*context_.access_list, *builder_.commands_);

    // The shell's built-in plug-ins, then the registered ones in their order.
    bridge_->add_plugin(events_);
    bridge_->add_plugin(std::make_shared<shell::PathPlugin>(
        shell::BaseDirectories{&documents_directory, &resource_directory}));
    bridge_->add_plugin(std::make_shared<shell::ResourcesPlugin>(resources_));
    const auto restart = [this] { return restart_program(program_, arguments_); };
    ShellParts parts{context_,  session_, *channels_, resources_, builder_.stores_,
                     dialogs(), opener(), restart,    program_};
    for (const PluginFactory& factory : builder_.plugins_) {
        bridge_->add_plugin(factory(parts));
    }
}

void Shell::show() {
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
}

void Shell::open_outside(const std::string& uri) {
    if (!shell::opener_scope_refusal(*context_.access_list, uri)) {
        (void)opener().open_url(uri);
    }
}

void Shell::serve(WebKitURISchemeRequest* request, gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    const char* path = webkit_uri_scheme_request_get_path(request);
    const std::string_view uri = webkit_uri_scheme_request_get_uri(request);
    auto served = is_our_origin(uri)
                      ? config::resolve_request(shell->context_.embedded_files, path ? path : "")
                      : std::nullopt;
#if COBBLESTRAND_TEST_SEAMS
    if (is_our_origin(uri) && path != nullptr &&
        std::string_view(path).starts_with(TestSeam::kTilePath)) {
        auto tile = shell->seam_.tile(path);
        served = tile ? std::optional<config::ServedFile>(
                            config::ServedFile{std::string(path), std::move(*tile), "image/png"})
                      : std::nullopt;
    }
#endif
    if (!served) {
        GError* error =
            g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "No such file in the program");
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    auto* bytes = new std::string(std::move(served->bytes));
    const auto size = static_cast<gint64>(bytes->size());
    GBytes* body = g_bytes_new_with_free_func(
        bytes->data(), bytes->size(), [](gpointer data) { delete static_cast<std::string*>(data); },
        bytes);
    GInputStream* stream = g_memory_input_stream_new_from_bytes(body);
    g_bytes_unref(body);
    WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
    webkit_uri_scheme_response_set_status(response, 200, nullptr);
    const std::string content_type(served->content_type);
    webkit_uri_scheme_response_set_content_type(response, content_type.c_str());
    // Also as a header, so that the page's own requests see the type; no policy headers are added.
    SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
    soup_message_headers_replace(headers, "Content-Type", content_type.c_str());
    webkit_uri_scheme_response_set_http_headers(response, headers);
    webkit_uri_scheme_request_finish_with_response(request, response);
    g_object_unref(response);
    g_object_unref(stream);
}

gboolean Shell::on_message(WebKitUserContentManager*, JSCValue* value,
                           WebKitScriptMessageReply* reply, gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    auto message = shell::parse_page_message(text != nullptr ? text : "");
    g_free(text);
    if (!message.ok()) {
        webkit_script_message_reply_return_error_message(reply, message.error().c_str());
        return TRUE;
    }
    // Only our own top frame knows the token, and only while the view shows our own page.
    if (!shell::tokens_equal(message.value().token, shell->token_) ||
        !shows_our_origin(shell->view_)) {
        webkit_script_message_reply_return_error_message(
            reply, "The bridge takes calls only from the program's own page");
        return TRUE;
    }
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    if (message.value().command == shell::kTakeAnswerCommand) {
        commands::ReplyHandle answer = shell->session_.reply_to_current_page(
            [pending](commands::Reply r) { pending->answer(r); });
        shell->hand_over(message.value().arguments_json, reply, std::move(answer));
        return TRUE;
    }
    commands::ReplyHandle answer = shell->session_.reply_to_current_page(
        [shell, pending](commands::Reply r) { shell->answer(*pending, std::move(r)); });
#if COBBLESTRAND_TEST_SEAMS
    if (message.value().command.starts_with("test_seam:")) {
        const shell::Json arguments =
            shell::Json::parse(message.value().arguments_json, nullptr, false);
        if (!shell->handle_answer_seam(message.value().command, arguments, answer) &&
            !shell->seam_.handle(message.value().command, arguments, *shell->file_drop_, answer)) {
            answer(commands::Reply::refusal(config::not_found_text(message.value().command)));
        }
        return TRUE;
    }
#endif
    const config::CallOrigin origin{shell->context_.window.label, shell->context_.window.label,
                                    true, webkit_web_view_get_uri(shell->view_)};
    shell->bridge_->invoke(message.value().command, std::move(message.value().arguments_json),
                           origin, std::move(answer));
    return TRUE;
}

void Shell::answer_point_lists_as_columns() {
    if (builder_.commands_ == nullptr) {
        return;
    }
    builder_.commands_->answer_point_lists_as_columns(
        answers_by_extension_ ? std::optional(columns_from_points_) : std::nullopt);
}

void Shell::answer(const PendingReply& pending, commands::Reply reply) {
    // Point columns only ever reach the page through the extension; should it have been turned
    // off since the command began, the reply carries the value's JSON text (encode_reply).
    if (answers_by_extension_ && reply.kind == commands::ReplyKind::PointColumns) {
        pending.answer_text("c" + parked_answers_.park(std::move(reply)));
        return;
    }
    if (answers_by_extension_ && reply.kind == commands::ReplyKind::Value &&
        reply.body.size() >= shell::kParkedAnswerBytes) {
        pending.answer_text("b" + parked_answers_.park(std::move(reply)));
        return;
    }
    pending.answer(reply);
}

void Shell::hand_over(std::string_view arguments_json, WebKitScriptMessageReply* reply,
                      commands::ReplyHandle answer) {
    const shell::Json arguments = shell::Json::parse(arguments_json, nullptr, false);
    const auto id = arguments.find("id");
    std::optional<commands::Reply> value;
    if (id != arguments.end() && id->is_string()) {
        value = parked_answers_.take(id->get_ref<const std::string&>());
    }
    if (!value) {
        // The bridge script asks only for ids it was given, once: the bridge is broken.
        webkit_script_message_reply_return_error_message(reply, "No answer waits under this id");
        return;
    }
    auto hand_over = std::make_unique<AnswerHandOver>();
    hand_over->id = id->get<std::string>();
    hand_over->value = std::move(*value);
    hand_over->answer = std::move(answer);
    send_to_extension(std::move(hand_over));
}

void Shell::send_to_extension(std::unique_ptr<AnswerHandOver> hand_over) {
#if COBBLESTRAND_TEST_SEAMS
    hand_over->counts = hand_over_counts_;
    if (hold_hand_overs_) {
        held_hand_overs_.push_back(std::move(hand_over));
        return;
    }
#endif
    const int fd = memory_file_with(hand_over->value.body);
    if (fd < 0) {
        hand_over->answer(std::move(hand_over->value));
        return;
    }
    GUnixFDList* files = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    const std::string name(shell::kAnswerMessageName);
    WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
        name.c_str(),
        g_variant_new("(sb)", hand_over->id.c_str(),
                      hand_over->value.kind == commands::ReplyKind::PointColumns),
        files);
    g_object_unref(files);
    webkit_web_view_send_message_to_page(
        view_, message, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<AnswerHandOver> hand_over(static_cast<AnswerHandOver*>(data));
            WebKitUserMessage* reply =
                webkit_web_view_send_message_to_page_finish(WEBKIT_WEB_VIEW(view), result, nullptr);
            GVariant* taken =
                reply != nullptr ? webkit_user_message_get_parameters(reply) : nullptr;
            const bool delivered = taken != nullptr &&
                                   g_variant_is_of_type(taken, G_VARIANT_TYPE_BOOLEAN) &&
                                   g_variant_get_boolean(taken);
            if (reply != nullptr) {
                g_object_unref(reply);
            }
#if COBBLESTRAND_TEST_SEAMS
            ++(delivered ? hand_over->counts->delivered : hand_over->counts->refused);
            if (delivered && hand_over->value.kind == commands::ReplyKind::PointColumns) {
                ++hand_over->counts->columns;
            }
#endif
            // The page has the value already; else (the extension did not take it) it goes in
            // the reply, point columns as their JSON text (encode_reply). A page that has changed
            // meanwhile gets neither.
            hand_over->answer(delivered ? commands::Reply::value("null")
                                        : std::move(hand_over->value));
        },
        hand_over.release());
}

#if COBBLESTRAND_TEST_SEAMS
// test_seam:answers_by_extension {enabled, columns_from_points}: whether big values go through the
//   extension, and from how many points answers of point lists come as columns.
// test_seam:hold_answer_hand_overs: big values that the page takes wait in the shell (taken, not
//   yet sent) until test_seam:release_answer_hand_overs.
// test_seam:answer_hand_overs -> {parked, held, delivered, refused, columns}.
bool Shell::handle_answer_seam(std::string_view command, const shell::Json& arguments,
                               commands::ReplyHandle& answer) {
    if (command == "test_seam:answers_by_extension") {
        const auto enabled = arguments.find("enabled");
        answers_by_extension_ = enabled == arguments.end() || *enabled != false;
        const auto from = arguments.find("columns_from_points");
        if (from != arguments.end() && from->is_number_unsigned()) {
            columns_from_points_ = from->get<std::size_t>();
        }
        answer_point_lists_as_columns();
    } else if (command == "test_seam:hold_answer_hand_overs") {
        hold_hand_overs_ = true;
    } else if (command == "test_seam:release_answer_hand_overs") {
        hold_hand_overs_ = false;
        for (auto& hand_over : std::exchange(held_hand_overs_, {})) {
            send_to_extension(std::move(hand_over));
        }
    } else if (command == "test_seam:answer_hand_overs") {
        answer(shell::value_reply({{"parked", parked_answers_.count()},
                                   {"held", held_hand_overs_.size()},
                                   {"delivered", hand_over_counts_->delivered},
                                   {"refused", hand_over_counts_->refused},
                                   {"columns", hand_over_counts_->columns}}));
        return true;
    } else {
        return false;
    }
    answer(shell::value_reply(nullptr));
    return true;
}
#endif

gboolean Shell::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
        return FALSE;
    }
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
        WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string uri =
        webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        (is_our_origin(uri) || uri == "about:blank" || uri == "about:srcdoc")) {
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    // Everything else stays out of the window; a link the user followed goes to the opener.
    if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        webkit_navigation_action_is_user_gesture(action)) {
        shell->open_outside(uri);
    }
    webkit_policy_decision_ignore(decision);
    return TRUE;
}

void Shell::on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer self) {
    if (event == WEBKIT_LOAD_STARTED) {
        static_cast<Shell*>(self)->session_.begin_new_page();
    }
}

void Shell::on_web_process_terminated(WebKitWebView*, WebKitWebProcessTerminationReason reason,
                                      gpointer self) {
    auto* shell = static_cast<Shell*>(self);
    std::fputs("Cobblestrand: the web view's process ended unexpectedly\n", stderr);
    if (reason == WEBKIT_WEB_PROCESS_TERMINATED_BY_API) {
        return;
    }
    // The back end still holds every open track; the page, loaded again, shows them again. A page
    // that ends again and again right after its start is given up on rather than restarted for
    // ever.
    constexpr gint64 kQuickRestartMicroseconds = 60 * G_USEC_PER_SEC;
    constexpr int kMostQuickRestarts = 5;
    const gint64 now = g_get_monotonic_time();
    shell->quick_page_restarts_ = shell->last_page_restart_ != 0 &&
                                          now - shell->last_page_restart_ < kQuickRestartMicroseconds
                                      ? shell->quick_page_restarts_ + 1
                                      : 1;
    shell->last_page_restart_ = now;
    if (shell->quick_page_restarts_ > kMostQuickRestarts) {
        std::fputs("Cobblestrand: the page keeps ending; it is not loaded again\n", stderr);
        return;
    }
    const std::string start = std::string(kOrigin) + "/" + shell->context_.window.start_address;
    webkit_web_view_load_uri(shell->view_, start.c_str());
}

void Shell::on_automation_started(WebKitWebContext*, WebKitAutomationSession* session,
                                  gpointer self) {
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, "Cobblestrand");
    webkit_automation_session_set_application_info(session, info);
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view",
                     G_CALLBACK(+[](WebKitAutomationSession* session, gpointer data) -> WebKitWebView* {
                         // Each driver session is given the one window's view; it gets no second
                         // window. A later session (the driver drops its session when the page's
                         // process ends) gets the view again.
                         constexpr const char* kGiven = "cobblestrand-view-given";
                         if (g_object_get_data(G_OBJECT(session), kGiven) != nullptr) {
                             return nullptr;
                         }
                         g_object_set_data(G_OBJECT(session), kGiven, GINT_TO_POINTER(1));
                         return static_cast<Shell*>(data)->view_;
                     }),
                     self);
}

ShellBuilder::ShellBuilder(GlibMainThread& main_thread, storage::StoreRegistry& stores,
                           FolderPicker& folder_picker)
    : main_thread_(main_thread), stores_(stores), folder_picker_(folder_picker) {}

ShellBuilder& ShellBuilder::plugin(PluginFactory factory) {
    plugins_.push_back(std::move(factory));
    return *this;
}

ShellBuilder& ShellBuilder::invocation_handler(commands::CommandHandler& handler) {
    commands_ = &handler;
    return *this;
}

ShellBuilder& ShellBuilder::setup(std::function<void()> hook) {
    setup_ = std::move(hook);
    return *this;
}

int ShellBuilder::run(const config::AppContext& context, int argc, char** argv) {
    // Before anything can replace the file.
    std::filesystem::path program = shell::running_program_file();
    const std::vector<std::string> arguments(argv, argv + argc);
    const bool automation = started_by_web_driver(argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs(
            "error while running the application: no graphical display is available to open the "
            "window on (is DISPLAY or WAYLAND_DISPLAY set?)\n",
            stderr);
        return 1;
    }
    {
        Shell shell(*this, context, automation, std::move(program), arguments);
        if (setup_) {
            setup_();
        }
        shell.show();
        gtk_main();
        folder_picker_.shut_down();
        main_thread_.stop();
    }
    return 0;
}

}  // namespace cobblestrand::desktop
