// Reading a track file into the open tracks.
#pragma once

#include "commands/command_context.h"

namespace cobblestrand::commands::import {

Reply import_file(CommandContext& context, const Arguments& arguments);

}  // namespace cobblestrand::commands::import
