/*
 * Builds what an edit command answers and writes it as JSON. The build functions read a document's
 * track and history into plain result structs, so writing the reply later needs no document.
 * EditResult nests the undo state under its own key, while UndoRedoState can also be a whole
 * answer by itself.
 */
#include "commands/edit_result.h"

#include "support/json_writer.h"

namespace cobblestrand::commands {

void UndoRedoState::write_json(support::JsonWriter& json) const {
    json.begin_object();
    json.member("can_undo", can_undo);
    json.member("can_redo", can_redo);
    json.member("undo_description", undo_description);
    json.member("redo_description", redo_description);
    json.end_object();
}

// The key must come directly before the object it names, so call this only while the caller has an
// object open in the writer.
void UndoRedoState::write_json_member(support::JsonWriter& json, std::string_view key) const {
    json.key(key);
    write_json(json);
}

std::string UndoRedoState::to_reply_body() const { return support::json_text_of(*this); }

std::string EditResult::to_reply_body() const {
    std::string out;
    support::JsonWriter json(out);
    json.begin_object();
    summary.write_json_member(json, "summary");
    undo_redo.write_json_member(json, "undo_redo");
    json.end_object();
    return out;
}

}  // namespace cobblestrand::commands

namespace cobblestrand::commands::editing {

UndoRedoState build_undo_redo_state(const history::TrackDocument& document) {
    return UndoRedoState{document.history.can_undo(), document.history.can_redo(),
                         document.undo_description(), document.redo_description()};
}

EditResult build_edit_result(const history::TrackDocument& document, std::string_view track_id) {
    return EditResult{document.track.to_summary(track_id), build_undo_redo_state(document)};
}

}  // namespace cobblestrand::commands::editing
