// One open track with its edit history.
#pragma once

#include <optional>
#include <string>

#include "history/edit_history.h"
#include "model/track.h"

namespace cobblestrand::history {

struct TrackDocument {
    model::UnifiedTrack track{};
    EditHistory history{};  // every document starts with an empty one

    // The label of the entry that an undo would revert, or none.
    std::optional<std::string> undo_description() const;
    // The label of the entry that a redo would apply again, or none.
    std::optional<std::string> redo_description() const;
};

}  // namespace cobblestrand::history
