// Which answers are parked, and how a parked one is taken.
#include "desktop/big_answers.h"

#include <utility>

#include "shell/bridge_protocol.h"
#include "shell/json.h"

namespace cobblestrand::desktop {

BigAnswers::BigAnswers(shell::PageSession& session, commands::CommandHandler* commands,
                       AnswerHandOver& hand_over)
    : commands_(commands), hand_over_(hand_over), parked_(session) {}

void BigAnswers::use_extension(bool enabled, std::optional<std::size_t> columns_from_points) {
    by_extension_ = enabled;
    columns_from_points_ = columns_from_points.value_or(columns_from_points_);
    if (commands_ != nullptr) {
        commands_->answer_point_lists_as_columns(by_extension_ ? std::optional(columns_from_points_)
                                                               : std::nullopt);
    }
}

std::string BigAnswers::reply_text(commands::Reply reply) {
    // Point columns only ever reach the page through the extension; should it have been turned
    // off since the command began, the reply carries the value's JSON text (encode_reply).
    if (by_extension_ && reply.kind == commands::ReplyKind::PointColumns) {
        return "c" + parked_.park(std::move(reply));
    }
    if (by_extension_ && reply.kind == commands::ReplyKind::Value &&
        reply.body.size() >= shell::kParkedAnswerBytes) {
        return "b" + parked_.park(std::move(reply));
    }
    return shell::encode_reply(reply);
}

bool BigAnswers::take(std::string_view arguments_json, commands::ReplyHandle answer) {
    const shell::Json arguments = shell::Json::parse(arguments_json, nullptr, false);
    const auto id = arguments.find("id");
    std::optional<commands::Reply> value;
    if (id != arguments.end() && id->is_string()) {
        value = parked_.take(id->get_ref<const std::string&>());
    }
    if (!value) {
        return false;
    }
    hand_over_.send(BigAnswer{id->get<std::string>(), std::move(*value)},
                    [answer = std::move(answer)](bool delivered, BigAnswer big) {
                        // The page has the value already; else (the extension did not take it)
                        // it goes in the reply, point columns as their JSON text (encode_reply).
                        // A page that has changed meanwhile gets neither.
                        answer(delivered ? commands::Reply::value("null") : std::move(big.value));
                    });
    return true;
}

}  // namespace cobblestrand::desktop
