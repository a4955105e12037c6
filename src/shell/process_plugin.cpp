#include "shell/process_plugin.h"

namespace cobblestrand::shell {

bool ProcessPlugin::handle(std::string_view command, const Json&, commands::ReplyHandle& reply) {
    if (command != "restart") {
        return false;
    }
    reply(value_reply(nullptr));
    restart_();
    return true;
}

}  // namespace cobblestrand::shell
