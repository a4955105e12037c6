// A shell plug-in: a named group of commands that the page calls as "plugin:<key>|<command>".
#pragma once

#include <string_view>

#include "commands/reply.h"
#include "shell/json.h"

namespace cobblestrand::shell {

class Plugin {
  public:
    virtual ~Plugin() = default;

    virtual std::string_view key() const = 0;

    // Takes one call on the main thread. Returns false, leaving `reply` untouched, when the
    // plug-in has no such command; otherwise `reply` is answered exactly once, now or later: a
    // value, or plain text when the call fails.
    virtual bool handle(std::string_view command, const Json& arguments,
                        commands::ReplyHandle& reply) = 0;
};

}  // namespace cobblestrand::shell
