/*
 * Runs the edit commands on one open track, and splits a track or undoes the split. Each command
 * reads its arguments first and answers Reply::refusal at the first bad one; work on the shared
 * AppState then runs inside with_lock, and a failure there becomes Reply::error. Edits, undo and
 * redo go through change_document, so they change the track by way of its history and answer an
 * EditResult. split_track instead swaps the document for two new ones and leaves a record in
 * pending_split, which undo_split needs to bring the original back.
 */
#include "commands/editing.h"

#include "commands/edit_result.h"
#include "editing/spike.h"
#include "editing/split.h"
#include "editing/track_edit.h"
#include "support/json_writer.h"

namespace cobblestrand::commands::editing {

namespace {

using error::AppError;
using history::TrackDocument;

// Looks the document up under the lock, lets `step` change it through its history, and answers
// the document's EditResult. A refused step changes nothing and answers its message.
template <typename Step>
Reply change_document(CommandContext& context, const std::string& track_id, Step step) {
    const auto result = context.state.with_lock([&](state::AppState& state) -> Result<EditResult> {
        auto document = state.get_document_mut(track_id);
        if (!document.ok()) {
            return fail(std::move(document).error());
        }
        // A refused step is wrapped as an edit error here, while a failed lookup above keeps the
        // error it came with.
        if (auto changed = step(*document.value()); !changed.ok()) {
            return fail(AppError::edit(std::move(changed).error()));
        }
        // Built after the step and under the same lock, so the summary and the undo state describe
        // the track as this change left it.
        return build_edit_result(*document.value(), track_id);
    });
    if (!result.ok()) {
        return Reply::error(result.error());
    }
    return Reply::value(result.value().to_reply_body());
}

// The step captures the edit by reference, which holds because change_document runs it before
// returning. It also moves the edit away, so the step must not run more than once.
Reply apply_edit(CommandContext& context, const std::string& track_id,
                 cobblestrand::editing::TrackEdit edit) {
    return change_document(context, track_id, [&edit](TrackDocument& document) {
        return document.history.apply(document.track, std::move(edit));
    });
}

// The match is exact and case-sensitive: "start_time" gives StartTime, while "Start_Time" gives
// nullopt, which update_metadata turns into an error.
std::optional<cobblestrand::editing::MetadataField> metadata_field_named(std::string_view name) {
    using cobblestrand::editing::MetadataField;
    if (name == "name") {
        return MetadataField::Name;
    }
    if (name == "activity_type") {
        return MetadataField::ActivityType;
    }
    if (name == "description") {
        return MetadataField::Description;
    }
    if (name == "start_time") {
        return MetadataField::StartTime;
    }
    return std::nullopt;
}

// The answer to a split. The summaries are made with the new ids of the parts, and original_id is
// the id under which undo_split puts the track back.
struct SplitResult {
    model::TrackSummary part1;
    model::TrackSummary part2;
    std::string original_id;

    std::string to_reply_body() const {
        std::string out;
        support::JsonWriter json(out);
        json.begin_object();
        part1.write_json_member(json, "part1");
        part2.write_json_member(json, "part2");
        json.member("original_id", original_id);
        json.end_object();
        return out;
    }
};

}  // namespace

Reply trim_track(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    const auto cut_index = arguments.unsigned_integer("cutIndex");
    if (!cut_index.ok()) {
        return Reply::refusal(cut_index.error());
    }
    const auto from_start = arguments.boolean("fromStart");
    if (!from_start.ok()) {
        return Reply::refusal(from_start.error());
    }
    // The flag chooses the edit type and the same cut index goes into either. The index is not
    // compared with the track here, because the track is not looked up until change_document holds
    // the lock.
    if (from_start.value()) {
        cobblestrand::editing::TrimStart edit;
        edit.cut_index = cut_index.value();
        return apply_edit(context, track_id.value(), std::move(edit));
    }
    cobblestrand::editing::TrimEnd edit;
    edit.cut_index = cut_index.value();
    return apply_edit(context, track_id.value(), std::move(edit));
}

Reply crop_track(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    const auto start_index = arguments.unsigned_integer("startIndex");
    if (!start_index.ok()) {
        return Reply::refusal(start_index.error());
    }
    const auto end_index = arguments.unsigned_integer("endIndex");
    if (!end_index.ok()) {
        return Reply::refusal(end_index.error());
    }
    // Equal indices pass, so 5 and 5 goes on to the history, while 6 and 5 stops here before the
    // lock is taken. The answer is an error and not a refusal, since each argument was readable by
    // itself.
    if (start_index.value() > end_index.value()) {
        return Reply::error(AppError::edit(std::string(kCropOrderText)));
    }
    cobblestrand::editing::Crop edit;
    edit.start_index = start_index.value();
    edit.end_index = end_index.value();
    return apply_edit(context, track_id.value(), std::move(edit));
}

Reply remove_points(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    // Not const, so that the list can be moved into the edit below. The indices go on in the order
    // received; this command neither sorts them nor drops duplicates.
    auto indices = arguments.unsigned_list("indices");
    if (!indices.ok()) {
        return Reply::refusal(indices.error());
    }
    cobblestrand::editing::RemovePoints edit;
    edit.indices = std::move(indices).value();
    return apply_edit(context, track_id.value(), std::move(edit));
}

Reply update_metadata(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    const auto field_name = arguments.text("field");
    if (!field_name.ok()) {
        return Reply::refusal(field_name.error());
    }
    // Read with optional_text, unlike the other two arguments, and what it yields goes into
    // new_value without a look at its content.
    auto value = arguments.optional_text("value");
    if (!value.ok()) {
        return Reply::refusal(value.error());
    }
    // The name is looked up once the arguments have all been read, so a bad value is refused
    // before an unknown field is reported. A field of "title" is answered with "Unknown metadata
    // field: title".
    const auto field = metadata_field_named(field_name.value());
    if (!field.has_value()) {
        return Reply::error(AppError::edit("Unknown metadata field: " + field_name.value()));
    }
    cobblestrand::editing::UpdateMetadata edit;
    edit.field = *field;
    edit.new_value = std::move(value).value();
    return apply_edit(context, track_id.value(), std::move(edit));
}

Reply shift_timestamps(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    // Read as signed, so a negative offset such as -3600 reaches the edit just as 3600 does.
    const auto offset = arguments.signed_integer("offsetSeconds");
    if (!offset.ok()) {
        return Reply::refusal(offset.error());
    }
    cobblestrand::editing::ShiftTimestamps edit;
    edit.offset_seconds = offset.value();
    return apply_edit(context, track_id.value(), std::move(edit));
}

// Goes through change_document like an edit does, so the reply already carries the new can_undo
// and can_redo and the caller need not ask for them separately.
Reply undo_edit(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    return change_document(context, track_id.value(), [](TrackDocument& document) {
        return document.history.undo(document.track);
    });
}

Reply redo_edit(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    return change_document(context, track_id.value(), [](TrackDocument& document) {
        return document.history.redo(document.track);
    });
}

Reply get_undo_redo_state(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    // A read without a history step. The UndoRedoState holds its own flags and strings, so it can
    // be written out after the lock is gone.
    const auto state = context.state.with_lock([&](state::AppState& app) -> Result<UndoRedoState> {
        const auto document = app.get_document(track_id.value());
        if (!document.ok()) {
            return fail(document.error());
        }
        return build_undo_redo_state(*document.value());
    });
    if (!state.ok()) {
        return Reply::error(state.error());
    }
    return Reply::value(state.value().to_reply_body());
}

Reply detect_spikes(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    const auto max_speed = arguments.number("maxSpeedMs");
    if (!max_speed.ok()) {
        return Reply::refusal(max_speed.error());
    }
    // The candidates are only listed: no edit is applied and the history gets no entry. Detection
    // runs under the lock because it works on the track inside the state, not on a separate copy.
    const auto spikes = context.state.with_lock(
        [&](state::AppState& state)
            -> Result<std::vector<cobblestrand::editing::spike::SpikeCandidate>> {
            const auto track = state.get_track(track_id.value());
            if (!track.ok()) {
                return fail(track.error());
            }
            return cobblestrand::editing::spike::detect_spikes(*track.value(), max_speed.value());
        });
    if (!spikes.ok()) {
        return Reply::error(spikes.error());
    }
    return Reply::value(
        cobblestrand::editing::spike::SpikeCandidate::list_to_reply_body(spikes.value()));
}

Reply split_track(CommandContext& context, const Arguments& arguments) {
    const auto track_id = arguments.text("trackId");
    if (!track_id.ok()) {
        return Reply::refusal(track_id.error());
    }
    const auto split_index = arguments.unsigned_integer("splitIndex");
    if (!split_index.ok()) {
        return Reply::refusal(split_index.error());
    }
    const auto result = context.state.with_lock([&](state::AppState& state) -> Result<SplitResult> {
        const auto track = state.get_track(track_id.value());
        if (!track.ok()) {
            return fail(track.error());
        }
        // Both parts are made while the original is still in place, so a refused split index
        // leaves the state as it was.
        auto parts = cobblestrand::editing::split::split_track(*track.value(), split_index.value());
        if (!parts.ok()) {
            return fail(AppError::edit(std::move(parts).error()));
        }
        // The result is dereferenced unchecked because get_track found this id under the same
        // lock. From here on the pointer in track must not be used, since its document has left
        // the state.
        TrackDocument original = std::move(*state.take_document(track_id.value()));
        // Each part starts with an empty history. Undoing edits on a part therefore cannot reach
        // back past the split; that takes undo_split.
        const std::string part1_id =
            state.add_document(TrackDocument{std::move(parts.value().part1), {}});
        const std::string part2_id =
            state.add_document(TrackDocument{std::move(parts.value().part2), {}});
        // The summaries have to wait until both documents are added, because add_document is what
        // hands out their ids.
        SplitResult split{state.get_track(part1_id).value()->to_summary(part1_id),
                          state.get_track(part2_id).value()->to_summary(part2_id),
                          track_id.value()};
        // There is one slot for this record. After splitting one track and then another, only the
        // second split can be undone. The original is kept as a whole document, so its edit
        // history survives along with its points.
        state.pending_split =
            state::PendingSplitUndo{track_id.value(), std::move(original), part1_id, part2_id};
        return split;
    });
    if (!result.ok()) {
        return Reply::error(result.error());
    }
    return Reply::value(result.value().to_reply_body());
}

Reply undo_split(CommandContext& context, const Arguments& arguments) {
    const auto part1_id = arguments.text("part1Id");
    if (!part1_id.ok()) {
        return Reply::refusal(part1_id.error());
    }
    const auto part2_id = arguments.text("part2Id");
    if (!part2_id.ok()) {
        return Reply::refusal(part2_id.error());
    }
    const auto result = context.state.with_lock([&](state::AppState& state) -> Result<EditResult> {
        if (!state.pending_split.has_value()) {
            return fail(AppError::edit(std::string(kNoPendingSplitText)));
        }
        const state::PendingSplitUndo& pending = *state.pending_split;
        // The two ids are accepted in either order. For parts "a" and "b", both a, b and b, a
        // match, while a, a fails both tests because each part must be named once.
        const bool same_order =
            part1_id.value() == pending.part1_id && part2_id.value() == pending.part2_id;
        const bool swapped =
            part1_id.value() == pending.part2_id && part2_id.value() == pending.part1_id;
        if (!same_order && !swapped) {
            return fail(AppError::edit(std::string(kSplitIdsMismatchText)));
        }
        // The record is moved into a local before the slot is cleared, since the reset destroys
        // what the slot holds and ends the life of the pending reference. With the slot empty, a
        // second undo is answered with kNoPendingSplitText.
        state::PendingSplitUndo record = std::move(*state.pending_split);
        state.pending_split.reset();
        // The parts taken out are not kept, so edits made to them since the split are lost with
        // them.
        state.take_document(record.part1_id);
        state.take_document(record.part2_id);
        // The original returns under its old id with the history it had before the split. It must
        // be added before the lookup below, which relies on finding it.
        state.add_document_with_id(record.original_id, std::move(record.original_document));
        return build_edit_result(*state.get_document(record.original_id).value(),
                                 record.original_id);
    });
    if (!result.ok()) {
        return Reply::error(result.error());
    }
    return Reply::value(result.value().to_reply_body());
}

}  // namespace cobblestrand::commands::editing
