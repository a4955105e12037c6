/*
 * Answers the page's request for a base folder: the directory code selects a lookup function, and
 * a given path is appended to the folder it returns.
 */
#include "shell/path_plugin.h"

#include "shell/plugin_arguments.h"
#include "support/number_text.h"

namespace cobblestrand::shell {

bool PathPlugin::handle(std::string_view command, const Json& arguments,
                        commands::ReplyHandle& reply) {
    if (command != "resolve_directory") {
        return false;
    }
    const PluginArguments args("plugin:path|resolve_directory", arguments);
    auto code = args.unsigned_integer("directory");
    auto relative = args.optional_text("path");
    if (!code.ok() || !relative.ok()) {
        reply(commands::Reply::refusal(!code.ok() ? code.error() : relative.error()));
        return true;
    }
    // For an unknown code, `nullptr` becomes an empty function, which the test below turns into a
    // refusal; a lookup that was never set ends there too. The expression yields a temporary,
    // which the reference keeps alive until the method returns.
    const auto& lookup = code.value() == kDocumentDirectory   ? directories_.documents
                         : code.value() == kResourceDirectory ? directories_.resources
                                                              : nullptr;
    if (!lookup) {
        std::string text = "Unknown base directory ";
        support::append_integer(text, code.value());
        reply(commands::Reply::refusal(std::move(text)));
        return true;
    }
    auto folder = lookup();
    if (!folder.ok()) {
        reply(commands::Reply::refusal(folder.error()));
        return true;
    }
    // An absent or null path gives the folder itself.
    const std::filesystem::path resolved =
        relative.value() ? folder.value() / *relative.value() : folder.value();
    reply(value_reply(resolved.string()));
    return true;
}

}  // namespace cobblestrand::shell
