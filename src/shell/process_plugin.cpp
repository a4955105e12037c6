#include "shell/process_plugin.h"

namespace cobblestrand::shell {

bool ProcessPlugin::handle(std::string_view command, const Json&, commands::ReplyHandle& reply) {
    if (command != "restart") {
        return false;
    }
    // The page learns only after the attempt whether the program goes on, so that a restart that
    // could not start says so instead of leaving "Installing update..." on screen.
    auto restarted = restart_();
    reply(restarted.ok() ? value_reply(nullptr)
                         : commands::Reply::refusal(std::move(restarted).error()));
    return true;
}

}  // namespace cobblestrand::shell
