// Routes the messages that the page's bridge script posts: only calls with the bridge's token
// from the program's own page are taken; the take of a big answer goes to the big answers, the
// shell's own commands (the end-to-end build's test seam) to their handler, every other call to
// the bridge, and each answer goes back in the message's script reply.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <webkit2/webkit2.h>

#include "config/app_context.h"
#include "desktop/big_answers.h"
#include "shell/bridge.h"
#include "shell/page_session.h"

namespace cobblestrand::desktop {

class PageMessages {
  public:
    // Answers a command of the shell's own, before the bridge, and says whether it did; nothing
    // answers any in the shipped program.
    using OwnCommands = std::function<bool(
        std::string_view command, std::string_view arguments_json, commands::ReplyHandle& answer)>;

    // Listens on the script message handler of `view`'s content manager (registered with the
    // view, see web_view.h) for as long as it lives.
    PageMessages(WebKitWebView* view, const config::AppContext& context, std::string token,
                 shell::PageSession& session, BigAnswers& big_answers, shell::Bridge& bridge,
                 OwnCommands own_commands);
    PageMessages(const PageMessages&) = delete;
    PageMessages& operator=(const PageMessages&) = delete;

  private:
    static gboolean on_message(WebKitUserContentManager*, JSCValue* value,
                               WebKitScriptMessageReply* reply, gpointer self);

    WebKitWebView* view_;
    const config::AppContext& context_;
    const std::string token_;
    shell::PageSession& session_;
    BigAnswers& big_answers_;
    shell::Bridge& bridge_;
    OwnCommands own_commands_;
};

}  // namespace cobblestrand::desktop
