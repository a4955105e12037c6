/*
 * Translates between the bridge script's messages and the shell's own types, and makes and
 * compares the token that a message carries. Parsing checks the form of a message only: the token
 * is handed on in the result for the caller to compare. Replies go back as one string whose first
 * letter tells the script how to settle the call.
 */
#include "shell/bridge_protocol.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "commands/point_answer.h"
#include "shell/json.h"
#include "support/json_nesting.h"

namespace cobblestrand::shell {

namespace {

// Printing the arguments back recurses once per level, on the main thread and before the sender
// is known, so deeper text is refused before parsing; the page's own messages nest a few levels.
constexpr int kMaxMessageNesting = 1000;

// Upper-case digits are refused too, as is an empty id, which PageMessage uses to mean that there
// is none.
bool is_answer_id(std::string_view id) {
    return !id.empty() && id.size() <= kMaxAnswerIdLength &&
           std::all_of(id.begin(), id.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace

Result<PageMessage, std::string> parse_page_message(std::string_view text) {
    if (support::json_nests_deeper_than(text, kMaxMessageNesting)) {
        return fail(std::string("The message of the page is nested too deeply"));
    }
    // Malformed text gives a discarded value instead of an exception, and the object check below
    // turns it away.
    const Json message = Json::parse(text, nullptr, false);
    if (!message.is_object()) {
        return fail(std::string("The message of the page is not a JSON object"));
    }
    const auto token = message.find("token");
    const auto command = message.find("cmd");
    const auto arguments = message.find("args");
    if (token == message.end() || !token->is_string() || command == message.end() ||
        !command->is_string()) {
        return fail(std::string("The message of the page names no command"));
    }
    // Arguments may be left out, but a present value must be an object; even null is refused.
    if (arguments != message.end() && !arguments->is_object()) {
        return fail("The arguments of " + command->get<std::string>() + " must be a JSON object");
    }
    const auto answer = message.find("answer");
    std::string answer_id;
    // A missing id leaves `answer_id` empty, while a present but malformed one fails the whole
    // message, so empty can only mean that the page named none.
    if (answer != message.end()) {
        if (!answer->is_string() || !is_answer_id(answer->get_ref<const std::string&>())) {
            return fail(std::string("The message of the page names no answer it can wait for"));
        }
        answer_id = answer->get<std::string>();
    }
    // Missing arguments become an empty object, so `arguments_json` holds an object in every
    // successful result.
    return PageMessage{token->get<std::string>(), command->get<std::string>(),
                       arguments == message.end() ? std::string("{}") : to_json_text(*arguments),
                       std::move(answer_id)};
}

std::string encode_reply(const commands::Reply& reply) {
    switch (reply.kind) {
        case commands::ReplyKind::Value:
            return "v" + reply.body;
        case commands::ReplyKind::
            PointColumns:  // columns go to the page through the extension only
            return "v" + reply.points->json();
        case commands::ReplyKind::CommandError:
            return "e" + reply.body;
        case commands::ReplyKind::Refusal:
            break;
    }
    // Refusals leave the switch and end here; a body "no" is sent as "rno".
    return "r" + reply.body;
}

std::string new_bridge_token() {
    std::array<std::uint8_t, 16> bytes{};
    std::size_t filled = 0;
    // One call may deliver fewer bytes than asked for, so each round asks for the rest, and a call
    // interrupted by a signal is repeated.
    while (filled < bytes.size()) {
        const ssize_t count = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (count < 0) {
            if (errno == EINTR) continue;
            // Without the kernel's random source nothing here can be kept secret.
            std::abort();
        }
        filled += static_cast<std::size_t>(count);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string token;
    for (const std::uint8_t byte : bytes) {
        // The high half comes first: byte 0xa7 becomes "a7", and 16 bytes give 32 digits.
        token.push_back(kDigits[byte >> 4]);
        token.push_back(kDigits[byte & 0x0f]);
    }
    return token;
}

bool tokens_equal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    // Differing bits gather here and the loop never stops early, so the time taken does not show
    // how many leading characters match. Only a difference in length returns at once.
    unsigned char difference = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    }
    return difference == 0;
}

}  // namespace cobblestrand::shell
