// The messages between the page's bridge script and the shell.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "commands/reply.h"
#include "error/result.h"

namespace cobblestrand::shell {

// {"token": "...", "cmd": "...", "args": {...}, "answer": "..."} as the bridge script posts it.
struct PageMessage {
    std::string token;
    std::string command;
    std::string arguments_json;  // the argument object as JSON text
    // The id under which the page waits for a big answer to this call (page_scripts.h): up to
    // kMaxAnswerIdLength hexadecimal digits; empty when the message names none.
    std::string answer_id;
};

inline constexpr std::size_t kMaxAnswerIdLength = 64;

Result<PageMessage, std::string> parse_page_message(std::string_view text);

// The answer as the bridge script reads it: "v" + JSON (resolve with the value), "e" + JSON
// (reject with the error object), "r" + text (reject with the text).
std::string encode_reply(const commands::Reply& reply);

// A fresh secret that only the bridge script of our own top frame knows: 32 hexadecimal digits.
std::string new_bridge_token();

// Compares in time independent of where the texts differ.
bool tokens_equal(std::string_view a, std::string_view b);

}  // namespace cobblestrand::shell
