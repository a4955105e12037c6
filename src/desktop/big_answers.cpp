// Which answers go to the page outside the script reply, and how.
#include "desktop/big_answers.h"

#include <utility>

#include "shell/bridge_protocol.h"
#include "shell/page_scripts.h"

namespace cobblestrand::desktop {

BigAnswers::BigAnswers(shell::PageSession& session, commands::CommandHandler* commands,
                       AnswerHandOver& hand_over)
    : session_(session), commands_(commands), hand_over_(hand_over) {}

void BigAnswers::extension_ready(bool ready) {
    extension_ready_ = ready;
    update_columns();
}

void BigAnswers::allow_extension(bool allowed, std::optional<std::size_t> columns_from_points) {
    extension_allowed_ = allowed;
    columns_from_points_ = columns_from_points.value_or(columns_from_points_);
    update_columns();
}

void BigAnswers::update_columns() {
    if (commands_ != nullptr) {
        commands_->answer_point_lists_as_columns(extension_ready_ && extension_allowed_
                                                     ? std::optional(columns_from_points_)
                                                     : std::nullopt);
    }
}

void BigAnswers::answer(commands::Reply reply, std::string_view answer_id, Deliver deliver) {
    // Point columns only ever reach the page through the extension; should it have been turned
    // off since the command began, the reply carries the value's JSON text (encode_reply).
    const bool columns = reply.kind == commands::ReplyKind::PointColumns;
    const bool big = columns || (reply.kind == commands::ReplyKind::Value &&
                                 reply.body.size() >= kBigAnswerBytes);
    if (!extension_ready_ || !extension_allowed_ || !big || answer_id.empty()) {
        deliver(shell::encode_reply(reply));
        return;
    }
    hand_over_.send(
        BigAnswer{std::string(answer_id), std::move(reply)},
        [alive = std::weak_ptr<bool>(alive_), session = &session_, page = session_.current_page(),
         columns, deliver = std::move(deliver)](bool delivered, BigAnswer big) {
            // The bridge has the value already; else (the extension did not take it) it goes in
            // the reply, point columns as their JSON text.
            if (alive.expired() || session->current_page() != page) return;
            deliver(delivered
                        ? std::string(columns ? shell::kColumnsWaitReply : shell::kTextWaitReply)
                        : shell::encode_reply(big.value));
        });
}

}  // namespace cobblestrand::desktop
