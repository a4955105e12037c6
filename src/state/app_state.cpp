/*
 * Holds the open documents in two maps with the same keys, one for the content and one for the
 * place in the list. Storing goes through add_document_with_id and removal through take_document,
 * which change both maps together; list_summaries relies on that when it looks up each place.
 */
#include "state/app_state.h"

#include <algorithm>
#include <utility>

#include "support/number_text.h"

namespace cobblestrand::state {

// Gives "track_1", then "track_2" and so on. The counter never goes back, so a removed track's id
// stays free for an undo to use again.
std::string AppState::hand_out_id() {
    std::string id = "track_";
    support::append_integer(id, next_id_);
    ++next_id_;
    return id;
}

std::string AppState::add_track(model::UnifiedTrack track) {
    return add_document(TrackDocument{std::move(track), {}});
}

std::string AppState::add_document(TrackDocument document) {
    std::string id = hand_out_id();
    add_document_with_id(id, std::move(document));
    return id;
}

void AppState::add_document_with_id(std::string id, TrackDocument document) {
    // Must come before the next line, which moves the id away. If track_1 and track_2 hold places
    // 0 and 1, storing track_1 again gives it 2 and lists it after track_2.
    placed_[id] = next_placement_++;
    documents_.insert_or_assign(std::move(id), std::move(document));
}

Result<const TrackDocument*> AppState::get_document(std::string_view id) const {
    const auto found = documents_.find(std::string(id));
    if (found == documents_.end()) {
        return fail(error::AppError::track_not_found(std::string(id)));
    }
    return &found->second;
}

Result<TrackDocument*> AppState::get_document_mut(std::string_view id) {
    const auto found = documents_.find(std::string(id));
    if (found == documents_.end()) {
        return fail(error::AppError::track_not_found(std::string(id)));
    }
    // The pointer leads into the map. Adding other documents does not move it, but removing this
    // one leaves it dangling.
    return &found->second;
}

Result<const model::UnifiedTrack*> AppState::get_track(std::string_view id) const {
    auto document = get_document(id);
    if (!document.ok()) {
        return fail(std::move(document).error());
    }
    return &document.value()->track;
}

std::optional<model::UnifiedTrack> AppState::remove_track(std::string_view id) {
    auto document = take_document(id);
    if (!document.has_value()) {
        return std::nullopt;
    }
    return std::move(document->track);
}

std::optional<TrackDocument> AppState::take_document(std::string_view id) {
    const auto found = documents_.find(std::string(id));
    if (found == documents_.end()) {
        return std::nullopt;
    }
    TrackDocument document = std::move(found->second);
    // The key is read from the entry itself, so this has to precede erasing that entry.
    placed_.erase(found->first);
    documents_.erase(found);
    return document;
}

std::vector<model::TrackSummary> AppState::list_summaries() const {
    std::vector<std::pair<std::uint64_t, const std::string*>> ids;
    ids.reserve(documents_.size());
    for (const auto& [id, document] : documents_) {
        ids.emplace_back(placed_.at(id), &id);
    }
    // Places are unique, so the order never falls back on comparing the pointers.
    std::sort(ids.begin(), ids.end());
    std::vector<model::TrackSummary> summaries;
    summaries.reserve(ids.size());
    for (const auto& [placement, id] : ids) {
        summaries.push_back(documents_.at(*id).track.to_summary(*id));
    }
    return summaries;
}

}  // namespace cobblestrand::state
