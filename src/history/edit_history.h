// The linear undo/redo list of one track, without a size limit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "editing/track_edit.h"
#include "error/result.h"
#include "model/track.h"

namespace cobblestrand::history {

class EditHistory {
  public:
    // Applies a new edit to the track and records it. Only when it succeeds is the redo tail
    // dropped; a refused edit leaves the track and the history as they were.
    Result<void, std::string> apply(model::UnifiedTrack& track, editing::TrackEdit edit);

    // Reverts the last applied entry; "Nothing to undo" when there is none.
    Result<void, std::string> undo(model::UnifiedTrack& track);

    // Applies the first undone entry again; "Nothing to redo" when there is none.
    Result<void, std::string> redo(model::UnifiedTrack& track);

    bool can_undo() const { return index_ > 0; }
    bool can_redo() const { return index_ < entries_.size(); }

    // Entries before the index are applied; those at and after it form the redo tail.
    const std::vector<editing::TrackEdit>& entries() const { return entries_; }
    std::size_t index() const { return index_; }

  private:
    std::vector<editing::TrackEdit> entries_;
    std::size_t index_ = 0;
};

}  // namespace cobblestrand::history
