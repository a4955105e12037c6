/*
 * Merges two open tracks, shows beforehand what a merge would give, and undoes the latest one.
 * preview_merge and merge_tracks share look_up_pair and merge_by, so both meet the same point
 * limit and merge code, but the preview leaves the state as it was. merge_tracks takes both
 * sources out, adds the merged track and keeps the sources in pending_merge, the record undo_merge
 * needs to put them back. The reply is put together after the locked part has returned.
 */
#include "commands/merging.h"

#include "commands/point_answer.h"
#include "commands/track_point_data.h"
#include "commands/track_size_limit.h"
#include "merging/channels.h"
#include "merging/detection.h"
#include "merging/merge_type.h"
#include "merging/overlay.h"
#include "merging/sequential.h"
#include "support/json_writer.h"

namespace cobblestrand::commands::merging {

namespace {

using cobblestrand::merging::MergeType;
using error::AppError;
using history::TrackDocument;

// The answer to a merge. Only the merged track gets a summary, as the two sources are no longer
// open by then; their ids are the ones undo_merge restores.
struct MergeResult {
    model::TrackSummary merged;
    std::string primary_id;
    std::string secondary_id;

    std::string to_reply_body() const {
        std::string out;
        support::JsonWriter json(out);
        json.begin_object();
        merged.write_json_member(json, "merged");
        json.member("primary_id", primary_id);
        json.member("secondary_id", secondary_id);
        json.end_object();
        return out;
    }
};

// What a preview answers. The points and channel names are held by value, so the result outlives
// both the lock and the temporary merged track.
struct MergePreviewResult {
    std::vector<TrackPointData> primary_points;
    std::vector<TrackPointData> secondary_points;
    std::vector<TrackPointData> merged_points;
    MergeType merge_type = MergeType::Sequential;
    double overlap_ratio = 0.0;
    std::vector<std::string> primary_channels;
    std::vector<std::string> secondary_channels;
    std::vector<std::string> merged_channels;

    // The three lists as an answer of point lists, the other members after them.
    PointAnswer to_answer() && {
        // The small members are written first into an object of their own, which is joined to the
        // point lists below.
        std::string rest;
        support::JsonWriter json(rest);
        auto write_names = [&json](std::string_view key, const std::vector<std::string>& names) {
            json.key(key);
            json.begin_array();
            for (const std::string& name : names) {
                json.string(name);
            }
            json.end_array();
        };
        json.begin_object();
        cobblestrand::merging::write_merge_type_member(json, "merge_type", merge_type);
        json.member("overlap_ratio", overlap_ratio);
        write_names("primary_channels", primary_channels);
        write_names("secondary_channels", secondary_channels);
        write_names("merged_channels", merged_channels);
        json.end_object();
        PointAnswer answer;
        // Four pieces frame three lists: a piece stands before each list and the last one closes
        // the answer. The text in rest begins with a brace, which substr(1) drops, so
        // {"merge_type":...} becomes ,"merge_type":...} and its closing brace ends the outer
        // object.
        answer.pieces = {R"({"primary_points":)", R"(,"secondary_points":)", R"(,"merged_points":)",
                         "," + rest.substr(1)};
        // The lists must go in the order in which the pieces name them. They are moved out, which
        // is why to_answer can be called only on a result that is being given up.
        answer.lists.push_back(std::move(primary_points));
        answer.lists.push_back(std::move(secondary_points));
        answer.lists.push_back(std::move(merged_points));
        return answer;
    }
};

// Makes the merged track without touching the state. For an overlay the count checked is the
// primary's alone: with 1000 primary and 5000 secondary points, 1000 is compared with the limit.
Result<model::UnifiedTrack> merge_by(MergeType type, const model::UnifiedTrack& primary,
                                     const model::UnifiedTrack& secondary) {
    // Counted before the merge is made: a merge past the limit would first take as much memory
    // again as both tracks.
    const std::optional<std::size_t> points =
        type == MergeType::Overlay
            ? std::optional(primary.point_count())
            : cobblestrand::merging::sequential::merged_point_count(primary, secondary);
    // A sequential count can be absent. The limit is then skipped and the merge runs anyway, so
    // that an error it reports is the one answered.
    if (points.has_value()) {
        if (auto refusal = too_many_merged_points(*points)) {
            return fail(std::move(*refusal));
        }
    }
    auto merged = type == MergeType::Overlay
                      ? cobblestrand::merging::overlay::merge_overlay(primary, secondary)
                      : cobblestrand::merging::sequential::merge_sequential(primary, secondary);
    if (!merged.ok()) {
        return fail(AppError::edit(std::move(merged).error()));
    }
    return std::move(merged).value();
}

// Both tracks, primary first; the first id that is not open fails.
Result<std::pair<const model::UnifiedTrack*, const model::UnifiedTrack*>> look_up_pair(
    const state::AppState& state, const std::string& primary_id, const std::string& secondary_id) {
    const auto primary = state.get_track(primary_id);
    if (!primary.ok()) {
        return fail(primary.error());
    }
    const auto secondary = state.get_track(secondary_id);
    if (!secondary.ok()) {
        return fail(secondary.error());
    }
    // The pointers lead into the state, so use them only under the lock and before either document
    // is taken out. Equal ids are accepted here and give the same pointer twice.
    return std::pair{primary.value(), secondary.value()};
}

}  // namespace

Reply preview_merge(CommandContext& context, const Arguments& arguments) {
    const auto primary_id = arguments.text("primaryId");
    if (!primary_id.ok()) {
        return Reply::refusal(primary_id.error());
    }
    const auto secondary_id = arguments.text("secondaryId");
    if (!secondary_id.ok()) {
        return Reply::refusal(secondary_id.error());
    }
    // Not const, because the point lists are moved out of it into the answer at the end.
    auto result =
        context.state.with_lock([&](state::AppState& state) -> Result<MergePreviewResult> {
            const auto tracks = look_up_pair(state, primary_id.value(), secondary_id.value());
            if (!tracks.ok()) {
                return fail(tracks.error());
            }
            const auto& [primary, secondary] = tracks.value();
            const auto analysis =
                cobblestrand::merging::detection::analyze_time_overlap(*primary, *secondary);
            if (!analysis.ok()) {
                return fail(AppError::edit(analysis.error()));
            }
            // The preview uses the type the analysis proposes, and the answer names it in
            // merge_type. merge_tracks does not repeat the analysis; it takes its type from the
            // caller.
            const auto merged = merge_by(analysis.value().proposed, *primary, *secondary);
            if (!merged.ok()) {
                return fail(merged.error());
            }
            // The values follow the order of the struct's members. Several neighbours have the
            // same type, so swapping two of them would still compile and mislabel the answer.
            return MergePreviewResult{track_to_point_data(*primary),
                                      track_to_point_data(*secondary),
                                      track_to_point_data(merged.value()),
                                      analysis.value().proposed,
                                      analysis.value().overlap_ratio,
                                      cobblestrand::merging::detect_channels(*primary),
                                      cobblestrand::merging::detect_channels(*secondary),
                                      cobblestrand::merging::detect_channels(merged.value())};
        });
    if (!result.ok()) {
        return Reply::error(result.error());
    }
    return Reply::of_points(std::make_shared<PointAnswer>(std::move(result).value().to_answer()));
}

Reply merge_tracks(CommandContext& context, const Arguments& arguments) {
    const auto primary_id = arguments.text("primaryId");
    if (!primary_id.ok()) {
        return Reply::refusal(primary_id.error());
    }
    const auto secondary_id = arguments.text("secondaryId");
    if (!secondary_id.ok()) {
        return Reply::refusal(secondary_id.error());
    }
    // The raw JSON value is fetched so that a missing argument and a wrong one can be refused with
    // different texts.
    const nlohmann::json* merge_type_argument = arguments.find("mergeType");
    if (merge_type_argument == nullptr) {
        return Reply::refusal(arguments.refusal("mergeType", "is missing"));
    }
    const auto merge_type = cobblestrand::merging::merge_type_from_argument(*merge_type_argument);
    if (!merge_type.has_value()) {
        return Reply::refusal(
            arguments.refusal("mergeType", "must be \"Sequential\" or \"Overlay\""));
    }
    const auto result = context.state.with_lock([&](state::AppState& state) -> Result<MergeResult> {
        const auto tracks = look_up_pair(state, primary_id.value(), secondary_id.value());
        if (!tracks.ok()) {
            return fail(tracks.error());
        }
        // The merge is made while both sources are still open, so a failure or a passed limit
        // leaves them in place.
        auto merged = merge_by(*merge_type, *tracks.value().first, *tracks.value().second);
        if (!merged.ok()) {
            return fail(std::move(merged).error());
        }
        // One track cannot be both inputs: it would leave the state twice.
        if (primary_id.value() == secondary_id.value()) {
            // This comes after merge_by, so for equal ids an error of the merge itself is answered
            // first.
            return fail(AppError::track_not_found(secondary_id.value()));
        }
        // Both ids were found under this same lock and differ from each other, so each take has a
        // document to give. The pointers in tracks must not be used after this.
        TrackDocument primary = std::move(*state.take_document(primary_id.value()));
        TrackDocument secondary = std::move(*state.take_document(secondary_id.value()));
        const std::string merged_id =
            state.add_document(TrackDocument{std::move(merged).value(), {}});
        // The summary needs the id that add_document has just handed out.
        MergeResult answer{state.get_track(merged_id).value()->to_summary(merged_id),
                           primary_id.value(), secondary_id.value()};
        // Both source documents are kept whole, with their histories. A later merge overwrites the
        // slot, after which the earlier one can no longer be undone.
        state.pending_merge =
            state::PendingMergeUndo{primary_id.value(), std::move(primary), secondary_id.value(),
                                    std::move(secondary), merged_id};
        return answer;
    });
    if (!result.ok()) {
        return Reply::error(result.error());
    }
    return Reply::value(result.value().to_reply_body());
}

// Takes no ids, unlike undo_split: the record alone says which merged track goes and which two
// come back.
Reply undo_merge(CommandContext& context, const Arguments&) {
    const auto result = context.state.with_lock(
        [&](state::AppState& state) -> Result<std::vector<model::TrackSummary>> {
            if (!state.pending_merge.has_value()) {
                return fail(AppError::edit(std::string(kNoPendingMergeText)));
            }
            // The record is moved to a local and the slot emptied first, so the same merge cannot
            // be undone twice. The merged track is then dropped, together with edits made to it
            // since.
            state::PendingMergeUndo record = std::move(*state.pending_merge);
            state.pending_merge.reset();
            state.take_document(record.merged_id);
            state.add_document_with_id(record.primary_id, std::move(record.primary_document));
            state.add_document_with_id(record.secondary_id, std::move(record.secondary_document));
            // Both lookups rely on the documents having just been added again under their old ids.
            // The primary is listed first.
            return std::vector<model::TrackSummary>{
                state.get_track(record.primary_id).value()->to_summary(record.primary_id),
                state.get_track(record.secondary_id).value()->to_summary(record.secondary_id)};
        });
    if (!result.ok()) {
        return Reply::error(result.error());
    }
    return Reply::value(model::TrackSummary::list_to_reply_body(result.value()));
}

}  // namespace cobblestrand::commands::merging
