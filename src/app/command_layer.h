// The handler of the program's own commands, with the settings import wired in.
#pragma once

#include <functional>
#include <memory>

#include "commands/command_handler.h"

namespace cobblestrand::app {

std::unique_ptr<commands::CommandHandler> create_command_handler(
    std::function<commands::Reply()> migrate_direct_data);

}  // namespace cobblestrand::app
