// Every point of an open track, for the map and the charts.
#pragma once

#include "commands/command_context.h"

namespace cobblestrand::commands::track_data {

Reply get_track_data(CommandContext& context, const Arguments& arguments);

}  // namespace cobblestrand::commands::track_data
