// Listing and closing open tracks.
#pragma once

#include "commands/command_context.h"

namespace cobblestrand::commands::files {

Reply list_files(CommandContext& context, const Arguments& arguments);
Reply close_file(CommandContext& context, const Arguments& arguments);

}  // namespace cobblestrand::commands::files
