// What an edit command answers: the track's new summary and the state of its undo history.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "history/track_document.h"
#include "model/summary.h"

namespace cobblestrand::support {
class JsonWriter;
}

namespace cobblestrand::commands {

struct UndoRedoState {
    bool can_undo = false;
    bool can_redo = false;
    std::optional<std::string> undo_description;
    std::optional<std::string> redo_description;

    void write_json(support::JsonWriter& json) const;
    void write_json_member(support::JsonWriter& json, std::string_view key) const;
    std::string to_reply_body() const;
};

struct EditResult {
    model::TrackSummary summary;
    UndoRedoState undo_redo;

    std::string to_reply_body() const;
};

}  // namespace cobblestrand::commands

namespace cobblestrand::commands::editing {

UndoRedoState build_undo_redo_state(const history::TrackDocument& document);
EditResult build_edit_result(const history::TrackDocument& document, std::string_view track_id);

}  // namespace cobblestrand::commands::editing
