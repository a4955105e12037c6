// Big values to the web process extension, each in a memory file.
#include "desktop/extension_hand_over.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include <gio/gunixfdlist.h>

#include "shell/page_scripts.h"

namespace cobblestrand::desktop {
namespace {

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

// Kept until the extension has answered, so that the value can still go in the reply should the
// extension not take it.
struct InFlight {
    BigAnswer answer;
    AnswerHandOver::Done done;
};

}  // namespace

void ExtensionHandOver::send(BigAnswer answer, Done done) {
    const int fd = memory_file_with(answer.value.body);
    if (fd < 0) {
        done(false, std::move(answer));
        return;
    }
    GUnixFDList* files = g_unix_fd_list_new_from_array(&fd, 1);  // takes the descriptor
    const std::string name(shell::kAnswerMessageName);
    WebKitUserMessage* message = webkit_user_message_new_with_fd_list(
        name.c_str(),
        g_variant_new("(sb)", answer.id.c_str(),
                      answer.value.kind == commands::ReplyKind::PointColumns),
        files);
    g_object_unref(files);
    webkit_web_view_send_message_to_page(
        view_, message, nullptr,
        [](GObject* view, GAsyncResult* result, gpointer data) {
            std::unique_ptr<InFlight> in_flight(static_cast<InFlight*>(data));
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
            in_flight->done(delivered, std::move(in_flight->answer));
        },
        new InFlight{std::move(answer), std::move(done)});
}

}  // namespace cobblestrand::desktop
