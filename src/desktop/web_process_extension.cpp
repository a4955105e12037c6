// The extension's folder and the program's build identity for each new web process.
#include "desktop/web_process_extension.h"

#include <string_view>

#include "config/build_settings.h"
#include "desktop/program_folders.h"
#include "shell/page_scripts.h"

namespace cobblestrand::desktop {
namespace {

constexpr std::string_view kWebExtensionFolder = "web-extensions";
constexpr std::string_view kWebExtensionFile = "libcobblestrand_web_extension.so";

// The build identity of this program, of shell::kBuildIdentityType.
GVariant* build_identity() {
    // The copy supplies the terminating zero that the "s" format needs; the variant then keeps its
    // own copy of the text. The result is a floating reference, which the receiver takes over.
    const std::string version(config::build_settings::kVersion);
    return g_variant_new("(su)", version.c_str(), shell::kHandOverRevision);
}

bool is_our_build(GVariant* identity) {
    const std::string type(shell::kBuildIdentityType);
    // The type is checked before unpacking, because g_variant_get requires a value that matches
    // its format.
    if (identity == nullptr || !g_variant_is_of_type(identity, G_VARIANT_TYPE(type.c_str()))) {
        return false;
    }
    const char* version = nullptr;
    guint32 revision = 0;
    // With "&s" the text is borrowed from `identity` and not copied, so it must not be used after
    // the variant is released. Both parts have to match: the same version with another revision is
    // a different build.
    g_variant_get(identity, "(&su)", &version, &revision);
    return version == config::build_settings::kVersion && revision == shell::kHandOverRevision;
}

}  // namespace

std::optional<std::filesystem::path> web_extension_folder() {
    const auto folder = resource_directory();
    if (!folder.ok()) {
        return std::nullopt;
    }
    std::filesystem::path extensions = folder.value() / kWebExtensionFolder;
    std::error_code error;
    // The overload with an error code does not throw, so a file that cannot be examined is treated
    // like one that is absent.
    if (!std::filesystem::is_regular_file(extensions / kWebExtensionFile, error)) {
        return std::nullopt;
    }
    return extensions;
}

WebProcessExtension::WebProcessExtension(std::optional<std::filesystem::path> folder)
    : folder_(std::move(folder)) {}

void WebProcessExtension::serve_to(WebKitWebContext* context) {
    // The signal is emitted when a web process is about to start, so this has to be connected
    // before the first one. The handler gets a bare `this`, which must therefore outlive the
    // connection.
    g_signal_connect(context, "initialize-web-extensions",
                     G_CALLBACK(&WebProcessExtension::on_initialize_web_extensions), this);
}

void WebProcessExtension::attach(WebKitWebView* view, BigAnswers& answers) {
    // Set before the signals are connected, since both handlers use the pointer without checking
    // it.
    answers_ = &answers;
    g_signal_connect(view, "user-message-received",
                     G_CALLBACK(&WebProcessExtension::on_user_message), this);
    // A new web process starts without: its extension has not said yet that it takes them.
    g_signal_connect(
        view, "web-process-terminated",
        G_CALLBACK(+[](WebKitWebView*, WebKitWebProcessTerminationReason, gpointer self) {
            static_cast<WebProcessExtension*>(self)->answers_->extension_ready(false);
        }),
        this);
}

void WebProcessExtension::on_initialize_web_extensions(WebKitWebContext* context, gpointer self) {
    auto* extension = static_cast<WebProcessExtension*>(self);
    // Decided afresh for each web process, so a change of `given_up_` takes effect with the next
    // one.
    extension->given_to_last_process_ = extension->folder_.has_value() && !extension->given_up_;
    if (extension->folder_) {
        // WebKit loads every module of the folder it can list, and none of one it cannot: the
        // path below the extension's own file is never a folder.
        const std::filesystem::path folder = extension->given_to_last_process_
                                                 ? *extension->folder_
                                                 : *extension->folder_ / kWebExtensionFile / "none";
        webkit_web_context_set_web_extensions_directory(context, folder.c_str());
    }
    // Set for every process, also when the extension is withheld. The context takes over the
    // floating reference, so nothing is released here.
    webkit_web_context_set_web_extensions_initialization_user_data(context, build_identity());
}

gboolean WebProcessExtension::on_user_message(WebKitWebView*, WebKitUserMessage* message,
                                              gpointer self) {
    if (std::string_view(webkit_user_message_get_name(message)) !=
        shell::kExtensionReadyMessageName) {
        // FALSE leaves a message of another name to other handlers. A ready message is claimed
        // with TRUE even if it comes from a different build, but then big answers stay off the
        // extension.
        return FALSE;
    }
    auto* extension = static_cast<WebProcessExtension*>(self);
    if (is_our_build(webkit_user_message_get_parameters(message))) {
        extension->answers_->extension_ready(true);
    }
    return TRUE;
}

}  // namespace cobblestrand::desktop
