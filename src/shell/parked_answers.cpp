#include "shell/parked_answers.h"

#include "shell/bridge_protocol.h"

namespace cobblestrand::shell {

ParkedAnswers::ParkedAnswers(PageSession& session) {
    session.on_new_page([this] { bodies_.clear(); });
}

std::string ParkedAnswers::park(std::string body) {
    std::string id = new_bridge_token();
    bodies_.insert_or_assign(id, std::move(body));
    return id;
}

std::optional<std::string> ParkedAnswers::take(std::string_view id) {
    const auto found = bodies_.find(id);
    if (found == bodies_.end()) {
        return std::nullopt;
    }
    std::string body = std::move(found->second);
    bodies_.erase(found);
    return body;
}

}  // namespace cobblestrand::shell
