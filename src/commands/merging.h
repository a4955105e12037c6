// The commands that merge two open tracks, preview a merge, and undo the last merge.
#pragma once

#include "commands/command_context.h"

namespace cobblestrand::commands::merging {

inline constexpr std::string_view kNoPendingMergeText = "No pending merge operation to undo";

Reply preview_merge(CommandContext& context, const Arguments& arguments);
Reply merge_tracks(CommandContext& context, const Arguments& arguments);
Reply undo_merge(CommandContext& context, const Arguments& arguments);

}  // namespace cobblestrand::commands::merging
