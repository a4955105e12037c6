// The answer to one command call, as the message bridge delivers it to the page.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "error/app_error.h"

namespace cobblestrand::commands {

struct PointAnswer;

enum class ReplyKind {
    Value,         // the call resolves with `body`, a JSON text
    CommandError,  // the call rejects with `body`, the JSON text of an AppError object
    Refusal,       // the call rejects with `body`, plain text (unknown command, bad argument)
    // The call resolves with the value of `points`; `body` holds its point columns (see
    // point_answer.h). Only a dispatcher told to answer so gives it.
    PointColumns,
};

struct Reply {
    ReplyKind kind = ReplyKind::Value;
    std::string body;
    // An answer of point lists, before the dispatcher has written it: a command body's answer
    // (kind Value, `body` empty), or the source of a PointColumns reply's JSON text.
    std::shared_ptr<const PointAnswer> points;

    static Reply value(std::string json) { return {ReplyKind::Value, std::move(json), nullptr}; }
    static Reply error(const error::AppError& error) {
        return {ReplyKind::CommandError, error.to_error_reply(), nullptr};
    }
    static Reply refusal(std::string text) {
        return {ReplyKind::Refusal, std::move(text), nullptr};
    }
    static Reply of_points(std::shared_ptr<const PointAnswer> answer) {
        return {ReplyKind::Value, {}, std::move(answer)};
    }

    bool operator==(const Reply&) const = default;
};

// Answers one call. Called exactly once per call, on whatever thread finished the command:
// the shell hands the reply to its main thread itself.
using ReplyHandle = std::function<void(Reply)>;

}  // namespace cobblestrand::commands
