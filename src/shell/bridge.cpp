/*
 * Routes a call from the page to whoever answers it. The access list is asked first, then the form
 * of the command decides between a registered plug-in and the command handler. Each route reports
 * an unknown command by returning false or finding no plug-in, and that becomes a refusal.
 */
#include "shell/bridge.h"

namespace cobblestrand::shell {

Bridge::Bridge(const config::AccessList& access_list, commands::CommandHandler& commands)
    : access_list_(access_list), commands_(commands) {}

void Bridge::add_plugin(std::shared_ptr<Plugin> plugin) {
    // The key is copied out before the pointer is moved from. A second plug-in with the same key
    // replaces the first.
    const std::string key(plugin->key());
    plugins_[key] = std::move(plugin);
}

void Bridge::invoke(std::string_view command, std::string arguments_json,
                    const config::CallOrigin& origin, commands::ReplyHandle reply) {
    if (!config::permits(access_list_, command, origin)) {
        reply(commands::Reply::refusal(config::not_allowed_text(command)));
        return;
    }
    if (config::is_plugin_command(command)) {
        invoke_plugin(command, arguments_json, reply);
        return;
    }
    // `dispatch` takes the handle by move, so a copy is kept to answer with when it finds no such
    // command.
    auto reply_for_refusal = reply;
    if (!commands_.dispatch(command, std::move(arguments_json), std::move(reply))) {
        reply_for_refusal(commands::Reply::refusal(config::not_found_text(command)));
    }
}

void Bridge::invoke_plugin(std::string_view command_key, const std::string& arguments_json,
                           commands::ReplyHandle& reply) {
    const std::string_view name = command_key.substr(std::string_view("plugin:").size());
    const std::size_t separator = name.find('|');
    // "plugin:dialog|open" leaves the name "dialog|open" with the separator at 6: plug-in
    // "dialog", command "open". A name without a separator counts as an unknown plug-in.
    const auto plugin = separator == std::string_view::npos
                            ? plugins_.end()
                            : plugins_.find(name.substr(0, separator));
    if (plugin == plugins_.end()) {
        reply(commands::Reply::refusal(config::not_found_text(command_key)));
        return;
    }
    // With exceptions off, malformed text gives a discarded value, which is no object and so gets
    // the same refusal.
    const Json arguments = Json::parse(arguments_json, nullptr, false);
    if (!arguments.is_object()) {
        reply(commands::Reply::refusal("The arguments of " + std::string(command_key) +
                                       " must be a JSON object"));
        return;
    }
    if (!plugin->second->handle(name.substr(separator + 1), arguments, reply)) {
        reply(commands::Reply::refusal(config::not_found_text(command_key)));
    }
}

}  // namespace cobblestrand::shell
