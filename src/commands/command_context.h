// What a command body is given besides its arguments.
#pragma once

#include <functional>

#include "commands/arguments.h"
#include "commands/reply.h"
#include "state/guarded_app_state.h"

namespace cobblestrand::commands {

struct CommandContext {
    state::GuardedAppState& state;
    // The settings import, provided by the shell (it needs the folder picker and the stores).
    const std::function<Reply()>& migrate_direct_data;
};

using CommandBody = Reply (*)(CommandContext& context, const Arguments& arguments);

// A body's result: its reply text, or the AppError it answers.
inline Reply to_reply(Result<std::string> outcome) {
    return outcome.ok() ? Reply::value(std::move(outcome).value()) : Reply::error(outcome.error());
}

}  // namespace cobblestrand::commands
