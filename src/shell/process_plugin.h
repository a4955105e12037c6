// The "process" plug-in's `restart`: the program ends and starts again.
#pragma once

#include <functional>
#include <string>

#include "error/result.h"
#include "shell/plugin.h"

namespace cobblestrand::shell {

class ProcessPlugin final : public Plugin {
  public:
    // `restart` starts the new process and ends this one, or fails with plain text and this one
    // goes on.
    explicit ProcessPlugin(std::function<Result<void, std::string>()> restart)
        : restart_(std::move(restart)) {}

    std::string_view key() const override { return "process"; }
    // restart -> null once the new process has started; refused when it could not start.
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

  private:
    std::function<Result<void, std::string>()> restart_;
};

}  // namespace cobblestrand::shell
