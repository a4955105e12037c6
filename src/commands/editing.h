// The commands that change one open track through its edit history, look for spikes in it, or
// split it in two.
#pragma once

#include "commands/command_context.h"

namespace cobblestrand::commands::editing {

inline constexpr std::string_view kCropOrderText = "start_index must be <= end_index";
// Also the answer to a second undo_split in a row, because the first one uses up the record.
inline constexpr std::string_view kNoPendingSplitText = "No pending split operation to undo";
inline constexpr std::string_view kSplitIdsMismatchText =
    "Split undo IDs do not match pending split";

// The edits from here to redo_edit answer an EditResult on success. An argument that is missing or
// unreadable gives a refusal, and an edit the history turns down gives an error.
Reply trim_track(CommandContext& context, const Arguments& arguments);
Reply crop_track(CommandContext& context, const Arguments& arguments);
Reply remove_points(CommandContext& context, const Arguments& arguments);
Reply update_metadata(CommandContext& context, const Arguments& arguments);
Reply shift_timestamps(CommandContext& context, const Arguments& arguments);
Reply undo_edit(CommandContext& context, const Arguments& arguments);
Reply redo_edit(CommandContext& context, const Arguments& arguments);
Reply get_undo_redo_state(CommandContext& context, const Arguments& arguments);
Reply detect_spikes(CommandContext& context, const Arguments& arguments);
// The original stops being open and its id is free of a track until undo_split; callers go on with
// the two ids in the answer.
Reply split_track(CommandContext& context, const Arguments& arguments);
Reply undo_split(CommandContext& context, const Arguments& arguments);

}  // namespace cobblestrand::commands::editing
