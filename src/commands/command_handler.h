// What the shell needs of the command layer: one entry point per call of the page.
#pragma once

#include <cstddef>
#include <optional>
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
    virtual bool dispatch(std::string_view command, std::string arguments_json,
                          ReplyHandle reply) = 0;

    // From now on, an answer of point lists with at least `from_points` points in all is a
    // PointColumns reply; with nothing, every answer is JSON text (as it is at first). Any thread.
    virtual void answer_point_lists_as_columns(std::optional<std::size_t> from_points) {
        (void)from_points;
    }
};

}  // namespace cobblestrand::commands
