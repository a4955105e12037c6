/*
 * Keeps big replies in a map under one-time ids: `park` adds them, `take` moves them out, and a
 * new page clears the rest.
 */
#include "shell/parked_answers.h"

#include "shell/bridge_protocol.h"

namespace cobblestrand::shell {

ParkedAnswers::ParkedAnswers(PageSession& session) {
    // The session keeps this listener for good, so this object must still exist whenever a page
    // begins.
    session.on_new_page([this] { values_.clear(); });
}

std::string ParkedAnswers::park(commands::Reply value) {
    std::string id = new_bridge_token();
    values_.insert_or_assign(id, std::move(value));
    return id;
}

std::optional<commands::Reply> ParkedAnswers::take(std::string_view id) {
    const auto found = values_.find(id);
    if (found == values_.end()) {
        return std::nullopt;
    }
    commands::Reply value = std::move(found->second);
    values_.erase(found);
    return value;
}

}  // namespace cobblestrand::shell
