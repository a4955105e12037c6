// The one mutable state of the back end: the open tracks under their ids, and the records that
// undo the last split and the last merge. Reached only with its lock held (GuardedAppState).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "error/result.h"
#include "history/track_document.h"
#include "model/summary.h"
#include "model/track.h"

namespace cobblestrand::state {

using history::TrackDocument;

// What undo_split needs to put back the track that the last split removed.
struct PendingSplitUndo {
    std::string original_id;
    TrackDocument original_document;
    std::string part1_id;
    std::string part2_id;
};

// What undo_merge needs to put back the two tracks that the last merge removed.
struct PendingMergeUndo {
    std::string primary_id;
    TrackDocument primary_document;
    std::string secondary_id;
    TrackDocument secondary_document;
    std::string merged_id;
};

class AppState {
  public:
    // Stores a freshly read track as a new document with an empty history; returns its new id.
    std::string add_track(model::UnifiedTrack track);
    // Stores a document, history included, under a new id.
    std::string add_document(TrackDocument document);
    // Stores a document under a given id, replacing one already there; hands out no id.
    void add_document_with_id(std::string id, TrackDocument document);

    Result<const TrackDocument*> get_document(std::string_view id) const;
    Result<TrackDocument*> get_document_mut(std::string_view id);
    Result<const model::UnifiedTrack*> get_track(std::string_view id) const;

    // Removes a document and discards its history; none when the id is not open.
    std::optional<model::UnifiedTrack> remove_track(std::string_view id);
    // Takes a whole document, history included, out of the open tracks.
    std::optional<TrackDocument> take_document(std::string_view id);

    // In the order the documents were stored (a document stored again under its id, as undoing a
    // split or a merge does, counts as stored then), which is the order the page lists them in.
    std::vector<model::TrackSummary> list_summaries() const;

    std::optional<PendingSplitUndo> pending_split;
    std::optional<PendingMergeUndo> pending_merge;

    std::uint64_t next_id() const { return next_id_; }
    std::size_t document_count() const { return documents_.size(); }

  private:
    std::string hand_out_id();

    std::unordered_map<std::string, TrackDocument> documents_;
    // When each open document was stored, counted up.
    std::unordered_map<std::string, std::uint64_t> placed_;
    std::uint64_t next_id_ = 1;
    std::uint64_t next_placement_ = 0;
};

}  // namespace cobblestrand::state
