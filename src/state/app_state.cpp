#include "state/app_state.h"

#include "support/number_text.h"

namespace cobblestrand::state {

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
    documents_.insert_or_assign(id, std::move(document));
    return id;
}

void AppState::add_document_with_id(std::string id, TrackDocument document) {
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
    documents_.erase(found);
    return document;
}

std::vector<model::TrackSummary> AppState::list_summaries() const {
    std::vector<model::TrackSummary> summaries;
    summaries.reserve(documents_.size());
    for (const auto& [id, document] : documents_) {
        summaries.push_back(document.track.to_summary(id));
    }
    return summaries;
}

}  // namespace cobblestrand::state
