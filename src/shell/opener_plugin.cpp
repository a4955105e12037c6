/*
 * Carries out two commands of the page and answers null on success or a refusal with the reason.
 * open_url must pass the opener's scope before the backend sees the address, and is answered
 * before handle returns; reveal_item_in_dir may be answered later, when the backend calls back.
 */
#include "shell/opener_plugin.h"

#include "shell/plugin_arguments.h"

namespace cobblestrand::shell {

std::optional<std::string> opener_scope_refusal(const config::AccessList& list,
                                                std::string_view url) {
    // Without an entry named "opener" each address is refused. No value means allowed; a value is
    // the text of the refusal.
    const auto scope = list.global_scopes.find("opener");
    if (scope != list.global_scopes.end() && config::scope_allows(scope->second, url)) {
        return std::nullopt;
    }
    return "Not allowed to open url " + std::string(url);
}

namespace {

void answer(const commands::ReplyHandle& reply, const Result<void, std::string>& done) {
    reply(done.ok() ? value_reply(nullptr) : commands::Reply::refusal(done.error()));
}

}  // namespace

bool OpenerPlugin::handle(std::string_view command, const Json& arguments,
                          commands::ReplyHandle& reply) {
    if (command == "open_url") {
        auto url = PluginArguments("plugin:opener|open_url", arguments).text("url");
        if (!url.ok()) {
            answer(reply, fail(url.error()));
        } else if (auto refusal = opener_scope_refusal(list_, url.value())) {
            answer(reply, fail(std::move(*refusal)));
        } else {
            answer(reply, backend_.open_url(url.value()));
        }
        return true;
    }
    if (command == "reveal_item_in_dir") {
        auto paths = PluginArguments("plugin:opener|reveal_item_in_dir", arguments).texts("paths");
        if (!paths.ok()) {
            answer(reply, fail(paths.error()));
        } else {
            // The reply is captured by copy, as `done` may run after handle has returned and its
            // reference is gone.
            backend_.reveal(paths.value(),
                            [reply](Result<void, std::string> done) { answer(reply, done); });
        }
        return true;
    }
    return false;
}

}  // namespace cobblestrand::shell
