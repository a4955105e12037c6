// The shell's web process extension: runs inside the web view's web process and hands a big value
// (see desktop/big_answers.h) to the bridge of the page's top frame in one piece, as an
// ArrayBuffer read from the shell's memory file: its JSON text, or its point columns
// (commands/point_answer.h). The script reply would carry the same text at several times the cost
// of parsing it.
//
// The shell sends kAnswerMessageName with the answer's id, whether it is point columns, and a file
// that holds the bytes. They go only to the top frame, only while it shows the program's own
// page, and only to the bridge script that the shell put there, which takes them only for an id
// that one of its calls waits under. The reply says whether the bridge took them.
//
// It takes them only from a program of its own build: the program names its build in the
// extension's initialization data (shell/page_scripts.h), and only when that is the extension's
// own does it listen for big values and tell the view of each page so. An extension left beside
// the program of another build takes nothing, and the program keeps every value in the reply.
//
// It also keeps the message handler out of every frame but the top one (subframe_guard.h), for a
// program of any build.
#include <gio/gunixfdlist.h>
#include <sys/stat.h>
#include <unistd.h>
#include <webkit2/webkit-web-extension.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "config/build_settings.h"
#include "shell/page_scripts.h"
#include "web_extension/subframe_guard.h"

namespace {

using cobblestrand::shell::kAnswerMessageName;
using cobblestrand::shell::kBuildIdentityType;
using cobblestrand::shell::kHandOverRevision;
using cobblestrand::shell::kPageOrigin;

// The build this extension belongs to. A test build of it plays an extension of another build.
#ifdef COBBLESTRAND_EXTENSION_BUILD_VERSION
constexpr std::string_view kBuildVersion = COBBLESTRAND_EXTENSION_BUILD_VERSION;
#else
constexpr std::string_view kBuildVersion = cobblestrand::config::build_settings::kVersion;
#endif

bool shows_our_page(WebKitFrame* frame) {
    const char* uri = webkit_frame_get_uri(frame);
    return uri != nullptr && std::string_view(uri).starts_with(std::string(kPageOrigin) + "/");
}

// Whether every byte is below 0x80: then the UTF-8 text is also Latin-1, which the page decodes
// faster.
bool only_ascii(const char* data, gsize size) {
    std::uint64_t any = 0;
    gsize i = 0;
    for (; i + sizeof any <= size; i += sizeof any) {
        std::uint64_t word = 0;
        std::memcpy(&word, data + i, sizeof word);
        any |= word;
    }
    for (; i < size; ++i) {
        any |= static_cast<unsigned char>(data[i]);
    }
    return (any & 0x8080808080808080u) == 0;
}

// The whole file as a new ArrayBuffer of the page, or nothing. Read straight into the buffer's
// memory, the one copy there is: the script engine takes no memory of ours as a buffer's.
JSCValue* read_into_page(JSCContext* context, int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size <= 0) {
        return nullptr;
    }
    const auto size = static_cast<gsize>(status.st_size);
    JSCValue* bytes = jsc_value_new_typed_array(context, JSC_TYPED_ARRAY_UINT8, size);
    gsize length = 0;
    auto* data = static_cast<char*>(jsc_value_typed_array_get_data(bytes, &length));
    gsize filled = 0;
    while (data != nullptr && length == size && filled < size) {
        const ssize_t count = ::pread(fd, data + filled, size - filled, static_cast<off_t>(filled));
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        filled += static_cast<gsize>(count);
    }
    JSCValue* buffer = data != nullptr && length == size && filled == size
                           ? jsc_value_typed_array_get_buffer(bytes)
                           : nullptr;
    g_object_unref(bytes);
    return buffer;
}

// `columns`: the bytes are point columns, else the UTF-8 text of a JSON value.
bool hand_to_bridge(WebKitWebPage* page, const char* id, int fd, bool columns) {
    // The top frame of the page: the only frame whose bridge may see answers.
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    WebKitFrame* frame = webkit_web_page_get_main_frame(page);
    G_GNUC_END_IGNORE_DEPRECATIONS
    if (frame == nullptr || !shows_our_page(frame)) {
        return false;
    }
    JSCContext* context = webkit_frame_get_js_context(frame);
    bool taken = false;
    JSCValue* bridge = jsc_context_get_value(context, "__COBBLESTRAND_BRIDGE__");
    if (jsc_value_is_object(bridge) && jsc_value_object_has_property(bridge, "receive")) {
        if (JSCValue* buffer = read_into_page(context, fd)) {
            gsize size = 0;
            const auto* data =
                static_cast<const char*>(jsc_value_array_buffer_get_data(buffer, &size));
            const char* kind = columns ? "columns" : (only_ascii(data, size) ? "ascii" : "utf-8");
            JSCValue* result =
                jsc_value_object_invoke_method(bridge, "receive", G_TYPE_STRING, id, JSC_TYPE_VALUE,
                                               buffer, G_TYPE_STRING, kind, G_TYPE_NONE);
            taken = jsc_context_get_exception(context) == nullptr && jsc_value_is_boolean(result) &&
                    jsc_value_to_boolean(result);
            jsc_context_clear_exception(context);
            g_object_unref(result);
            g_object_unref(buffer);
        }
    }
    g_object_unref(bridge);
    g_object_unref(context);
    return taken;
}

gboolean on_user_message(WebKitWebPage* page, WebKitUserMessage* message, gpointer) {
    if (std::string_view(webkit_user_message_get_name(message)) != kAnswerMessageName) {
        return FALSE;
    }
    GVariant* parameters = webkit_user_message_get_parameters(message);
    GUnixFDList* files = webkit_user_message_get_fd_list(message);
    bool taken = false;
    if (parameters != nullptr && g_variant_is_of_type(parameters, G_VARIANT_TYPE("(sb)")) &&
        files != nullptr && g_unix_fd_list_get_length(files) == 1) {
        const char* id = nullptr;
        gboolean columns = FALSE;
        g_variant_get(parameters, "(&sb)", &id, &columns);
        const int fd = g_unix_fd_list_get(files, 0, nullptr);
        if (fd >= 0) {
            taken = hand_to_bridge(page, id, fd, columns);
            ::close(fd);
        }
    }
    const std::string name(kAnswerMessageName);
    webkit_user_message_send_reply(
        message, webkit_user_message_new(name.c_str(), g_variant_new_boolean(taken)));
    return TRUE;
}

// Whether the program that started this web process is of this extension's build.
bool started_by_our_build(const GVariant* program_identity) {
    auto* identity = const_cast<GVariant*>(program_identity);
    const std::string type(kBuildIdentityType);
    if (identity == nullptr || !g_variant_is_of_type(identity, G_VARIANT_TYPE(type.c_str()))) {
        return false;
    }
    const char* version = nullptr;
    guint32 revision = 0;
    g_variant_get(identity, "(&su)", &version, &revision);
    return version == kBuildVersion && revision == kHandOverRevision;
}

// Listens for the big values of the page and tells its view that it does, with this build.
void on_page_created(WebKitWebExtension*, WebKitWebPage* page, gpointer) {
    g_signal_connect(page, "user-message-received", G_CALLBACK(&on_user_message), nullptr);
    const std::string name(cobblestrand::shell::kExtensionReadyMessageName);
    const std::string version(kBuildVersion);
    webkit_web_page_send_message_to_view(
        page,
        webkit_user_message_new(name.c_str(),
                                g_variant_new("(su)", version.c_str(), kHandOverRevision)),
        nullptr, nullptr, nullptr);
}

}  // namespace

// With the program's build identity as the initialization data; a program that gives none (one
// from before the builds were compared) gets no answer receiver either.
extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* program_identity) {
    cobblestrand::web_extension::hide_message_handlers_from_subframes();
    if (started_by_our_build(program_identity)) {
        g_signal_connect(extension, "page-created", G_CALLBACK(&on_page_created), nullptr);
    }
}
