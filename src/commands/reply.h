// The answer to one command call, as the message bridge delivers it to the page.
#pragma once

#include <functional>
#include <string>

#include "error/app_error.h"

namespace cobblestrand::commands {

enum class ReplyKind {
    Value,         // the call resolves with `body`, a JSON text
    CommandError,  // the call rejects with `body`, the JSON text of an AppError object
    Refusal,       // the call rejects with `body`, plain text (unknown command, bad argument)
};

struct Reply {
    ReplyKind kind = ReplyKind::Value;
    std::string body;

    static Reply value(std::string json) { return {ReplyKind::Value, std::move(json)}; }
    static Reply error(const error::AppError& error) { return {ReplyKind::CommandError, error.to_error_reply()}; }
    static Reply refusal(std::string text) { return {ReplyKind::Refusal, std::move(text)}; }

    bool operator==(const Reply&) const = default;
};

// Answers one call. Called exactly once per call, on whatever thread finished the command:
// the shell hands the reply to its main thread itself.
using ReplyHandle = std::function<void(Reply)>;

}  // namespace cobblestrand::commands
