/*
 * Writes an open track to a file and answers the path with a list of warnings. export_file reads
 * the arguments and finds the track; export_track gathers the warnings, encodes the track and
 * replaces the file's content. Warnings do not stop an export, but a failure to encode or write
 * does, and then the error is answered without them.
 */
#include "commands/export.h"

#include "parser/format_dispatch.h"
#include "parser/path_parts.h"
#include "parser/validation.h"
#include "support/file_io.h"
#include "support/json_writer.h"

namespace cobblestrand::commands::exporting {

namespace {

// The track's own extensions are tested first, as that is cheap. The search through the points
// stops at the first hit, so only a track without extensions is read to its end.
bool has_custom_extensions(const model::UnifiedTrack& track) {
    if (!track.track_extensions.empty()) {
        return true;
    }
    for (const model::TrackSegment& segment : track.segments) {
        for (const model::TrackPoint& point : segment.points) {
            if (!point.unknown_extensions.empty()) {
                return true;
            }
        }
    }
    return false;
}

Result<ExportResult> export_track(const model::UnifiedTrack& track,
                                  const std::string& output_path) {
    ExportResult result{output_path, parser::validation::validate_strava_compatibility(track)};
    // The loss warnings depend on the output path's extension and follow those of the
    // compatibility check. An empty description counts as none, since nothing would be lost.
    if (parser::extension_matches(output_path, "fit")) {
        if (track.metadata.description.has_value() && !track.metadata.description->empty()) {
            result.strava_warnings.emplace_back(kFitDropsDescriptionText);
        }
        if (has_custom_extensions(track)) {
            result.strava_warnings.emplace_back(kFitDropsExtensionsText);
        }
    }
    // The whole file is encoded in memory before the target is touched, so a track that cannot be
    // encoded leaves an existing file as it was.
    auto bytes = parser::write_file(track, output_path);
    if (!bytes.ok()) {
        return fail(std::move(bytes).error());
    }
    if (auto written = support::replace_file_content(output_path, bytes.value()); !written.ok()) {
        return fail(error::AppError::io(std::move(written).error()));
    }
    return result;
}

}  // namespace

std::string ExportResult::to_reply_body() const {
    std::string out;
    support::JsonWriter json(out);
    json.begin_object();
    json.member("path", path);
    json.key("strava_warnings");
    json.begin_array();
    for (const std::string& warning : strava_warnings) {
        json.string(warning);
    }
    json.end_array();
    json.end_object();
    return out;
}

Reply export_file(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    const auto output_path = arguments.text("outputPath");
    if (!output_path.ok()) {
        return Reply::refusal(output_path.error());
    }
    // The file is written under the lock, so the track cannot change while it is encoded.
    const auto result =
        context.state.with_lock([&](state::AppState& state) -> Result<ExportResult> {
            const auto track = state.get_track(track_id.value());
            if (!track.ok()) {
                return fail(track.error());
            }
            return export_track(*track.value(), output_path.value());
        });
    if (!result.ok()) {
        return Reply::error(result.error());
    }
    return Reply::value(result.value().to_reply_body());
}

}  // namespace cobblestrand::commands::exporting
