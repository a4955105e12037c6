// The "process" plug-in's `restart`: the program ends and starts again.
#pragma once

#include <functional>

#include "shell/plugin.h"

namespace cobblestrand::shell {

class ProcessPlugin final : public Plugin {
  public:
    explicit ProcessPlugin(std::function<void()> restart) : restart_(std::move(restart)) {}

    std::string_view key() const override { return "process"; }
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

  private:
    std::function<void()> restart_;
};

}  // namespace cobblestrand::shell
