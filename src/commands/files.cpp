/*
 * Lists the open tracks as summaries and closes one by its id, touching the shared state only
 * under its lock.
 */
#include "commands/files.h"

namespace cobblestrand::commands::files {

Reply list_files(CommandContext& context, const Arguments&) {
    const auto summaries =
        context.state.with_lock([](state::AppState& state) { return state.list_summaries(); });
    return Reply::value(model::TrackSummary::list_to_reply_body(summaries));
}

Reply close_file(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    // The closed track is freed after the lock is released.
    const auto closed = context.state.with_lock(
        [&](state::AppState& state) { return state.remove_track(track_id.value()); });
    // The answer is a JSON null whatever remove_track returned, as its result is not looked at.
    return Reply::value("null");
}

}  // namespace cobblestrand::commands::files
