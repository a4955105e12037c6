/*
 * Finds the undo and redo labels on either side of the history index, after checking that such an
 * entry exists.
 */
#include "history/track_document.h"

namespace cobblestrand::history {

std::optional<std::string> TrackDocument::undo_description() const {
    if (!history.can_undo()) {
        return std::nullopt;
    }
    return history.entries()[history.index() - 1].label();
}

std::optional<std::string> TrackDocument::redo_description() const {
    if (!history.can_redo()) {
        return std::nullopt;
    }
    // With index 2, undo describes entry 1 and redo entry 2.
    return history.entries()[history.index()].label();
}

}  // namespace cobblestrand::history
