/*
 * Looks up an open track under the state lock, copies its points there, and wraps the copy as a
 * point answer once the lock is released, so no point text is written while the state is held.
 */
#include "commands/track_data.h"

#include "commands/point_answer.h"
#include "commands/track_point_data.h"

namespace cobblestrand::commands::track_data {

Reply get_track_data(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    // The return type is spelled out because the lambda returns a failure on one path and a point
    // list on the other.
    auto points =
        context.state.with_lock([&](state::AppState& state) -> Result<std::vector<TrackPointData>> {
            const auto track = state.get_track(track_id.value());
            if (!track.ok()) {
                return fail(track.error());
            }
            return track_to_point_data(*track.value());
        });
    if (!points.ok()) {
        return Reply::error(points.error());
    }
    return Reply::of_points(
        std::make_shared<PointAnswer>(PointAnswer::of_list(std::move(points).value())));
}

}  // namespace cobblestrand::commands::track_data
