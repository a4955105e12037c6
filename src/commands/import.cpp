/*
 * Reads a track file, parses it and adds it to the open tracks, answering its summary. A failed
 * read or parse, or too many points, is answered before the state is touched.
 */
#include "commands/import.h"

#include "commands/track_size_limit.h"
#include "parser/format_dispatch.h"
#include "support/file_io.h"

namespace cobblestrand::commands::import {

Reply import_file(CommandContext& context, const Arguments& arguments) {
    const auto path = arguments.text("path");
    if (!path.ok()) {
        return Reply::refusal(path.error());
    }
    // Reading and parsing happen outside the lock, so other tracks stay responsive meanwhile.
    auto bytes = support::read_whole_file(path.value());
    if (!bytes.ok()) {
        return Reply::error(error::AppError::io(std::move(bytes).error()));
    }
    auto track = parser::parse_file(bytes.value(), path.value());
    // Lets go of the raw file content, which would otherwise stay in memory beside the parsed
    // track until the command ends.
    bytes = std::string();
    if (!track.ok()) {
        return Reply::error(track.error());
    }
    if (auto refusal = too_many_points(track.value().point_count())) {
        return Reply::error(std::move(*refusal));
    }
    // Adding and summarising share one lock, so no other command can close the track in between.
    const auto summary = context.state.with_lock([&](state::AppState& state) {
        const std::string id = state.add_track(std::move(track).value());
        return state.get_track(id).value()->to_summary(id);
    });
    return Reply::value(summary.to_reply_body());
}

}  // namespace cobblestrand::commands::import
