// The page's messages, from the script message handler to their answers.
#include "desktop/page_messages.h"

#include <memory>
#include <utility>

#include "desktop/page_origin.h"
#include "shell/bridge_protocol.h"
#include "shell/page_scripts.h"

namespace cobblestrand::desktop {
namespace {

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

    void answer_text(const std::string& text) const {
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
    }

    WebKitScriptMessageReply* reply;
    JSCContext* context;
};

}  // namespace

PageMessages::PageMessages(WebKitWebView* view, const config::AppContext& context,
                           std::string token, shell::PageSession& session, BigAnswers& big_answers,
                           shell::Bridge& bridge, OwnCommands own_commands)
    : view_(view),
      context_(context),
      token_(std::move(token)),
      session_(session),
      big_answers_(big_answers),
      bridge_(bridge),
      own_commands_(std::move(own_commands)) {
    const std::string signal =
        "script-message-with-reply-received::" + std::string(shell::kBridgeHandlerName);
    g_signal_connect(webkit_web_view_get_user_content_manager(view_), signal.c_str(),
                     G_CALLBACK(&PageMessages::on_message), this);
}

gboolean PageMessages::on_message(WebKitUserContentManager*, JSCValue* value,
                                  WebKitScriptMessageReply* reply, gpointer self) {
    auto* messages = static_cast<PageMessages*>(self);
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
    auto message = shell::parse_page_message(text != nullptr ? text : "");
    g_free(text);
    if (!message.ok()) {
        webkit_script_message_reply_return_error_message(reply, message.error().c_str());
        return TRUE;
    }
    // Only our own top frame knows the token, and only while the view shows our own page.
    if (!shell::tokens_equal(message.value().token, messages->token_) ||
        !shows_our_origin(messages->view_)) {
        webkit_script_message_reply_return_error_message(
            reply, "The bridge takes calls only from the program's own page");
        return TRUE;
    }
    auto pending = std::make_shared<PendingReply>(reply, jsc_value_get_context(value));
    commands::ReplyHandle answer = messages->session_.reply_to_current_page(
        [messages, pending, answer_id = message.value().answer_id](commands::Reply r) {
            messages->big_answers_.answer(
                std::move(r), answer_id,
                [pending](const std::string& text) { pending->answer_text(text); });
        });
    if (messages->own_commands_ &&
        messages->own_commands_(message.value().command, message.value().arguments_json, answer)) {
        return TRUE;
    }
    const config::CallOrigin origin{messages->context_.window.label,
                                    messages->context_.window.label, true,
                                    webkit_web_view_get_uri(messages->view_)};
    messages->bridge_.invoke(message.value().command, std::move(message.value().arguments_json),
                             origin, std::move(answer));
    return TRUE;
}

}  // namespace cobblestrand::desktop
