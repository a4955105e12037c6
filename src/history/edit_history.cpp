#include "history/edit_history.h"

namespace cobblestrand::history {

Result<void, std::string> EditHistory::apply(model::UnifiedTrack& track, editing::TrackEdit edit) {
    if (auto applied = edit.edit(track); !applied.ok()) {
        return applied;
    }
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(index_), entries_.end());
    entries_.push_back(std::move(edit));
    index_ = entries_.size();
    return {};
}

Result<void, std::string> EditHistory::undo(model::UnifiedTrack& track) {
    if (!can_undo()) {
        return fail(std::string("Nothing to undo"));
    }
    entries_[index_ - 1].undo(track);
    --index_;
    return {};
}

Result<void, std::string> EditHistory::redo(model::UnifiedTrack& track) {
    if (!can_redo()) {
        return fail(std::string("Nothing to redo"));
    }
    // The history is linear, so the track is as it was when the entry was first applied, and
    // the edits that can fail, a shift or a start time, passed then and pass now.
    if (auto applied = entries_[index_].edit(track); !applied.ok()) {
        return applied;
    }
    ++index_;
    return {};
}

}  // namespace cobblestrand::history
