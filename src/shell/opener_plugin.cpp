#include "shell/opener_plugin.h"

#include "shell/plugin_arguments.h"

namespace cobblestrand::shell {

std::optional<std::string> opener_scope_refusal(const config::AccessList& list,
                                                std::string_view url) {
    const auto scope = list.global_scopes.find("opener");
    if (scope != list.global_scopes.end() && config::scope_allows(scope->second, url)) {
        return std::nullopt;
    }
    return "Not allowed to open url " + std::string(url);
}

bool OpenerPlugin::handle(std::string_view command, const Json& arguments,
                          commands::ReplyHandle& reply) {
    Result<void, std::string> done;
    if (command == "open_url") {
        auto url = PluginArguments("plugin:opener|open_url", arguments).text("url");
        if (!url.ok()) {
            done = fail(url.error());
        } else if (auto refusal = opener_scope_refusal(list_, url.value())) {
            done = fail(std::move(*refusal));
        } else {
            done = backend_.open_url(url.value());
        }
    } else if (command == "reveal_item_in_dir") {
        auto paths = PluginArguments("plugin:opener|reveal_item_in_dir", arguments).texts("paths");
        done = paths.ok() ? backend_.reveal(paths.value())
                          : Result<void, std::string>(fail(paths.error()));
    } else {
        return false;
    }
    reply(done.ok() ? value_reply(nullptr) : commands::Reply::refusal(done.error()));
    return true;
}

}  // namespace cobblestrand::shell
