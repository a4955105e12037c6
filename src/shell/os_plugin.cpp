/*
 * Answers "platform" with a fixed text and "locale" with what the lookup given at construction
 * finds, or null when it finds nothing.
 */
#include "shell/os_plugin.h"

namespace cobblestrand::shell {

bool OsPlugin::handle(std::string_view command, const Json&, commands::ReplyHandle& reply) {
    if (command == "platform") {
        reply(value_reply("linux"));
        return true;
    }
    if (command == "locale") {
        const auto tag = locale_();
        reply(tag ? value_reply(*tag) : value_reply(nullptr));
        return true;
    }
    return false;
}

}  // namespace cobblestrand::shell
