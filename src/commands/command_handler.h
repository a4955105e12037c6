// What the shell needs of the command layer: one entry point per call of the page.
#pragma once

#include <string>
#include <string_view>

#include "commands/reply.h"

namespace cobblestrand::commands {

class CommandHandler {
public:
    virtual ~CommandHandler() = default;

    // Takes one call on the shell's main thread and returns at once. Returns false, without
    // calling `reply`, when `command` names no command; otherwise `reply` is called exactly once,
    // possibly later and from a worker thread. `arguments_json` is the JSON text of the call's
    // argument object.
    virtual bool dispatch(std::string_view command, std::string arguments_json, ReplyHandle reply) = 0;
};

}  // namespace cobblestrand::commands
