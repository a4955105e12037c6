// Calls one command of a plug-in and keeps its answer.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "shell/plugin.h"

namespace cobblestrand::commands {

// Sits in the namespace of Reply because GoogleTest finds it by argument-dependent lookup;
// elsewhere it would go unused.
inline void PrintTo(const Reply& reply, std::ostream* out) {
    // Indexed by the number of the kind, so the order here must follow ReplyKind.
    static constexpr const char* kKinds[] = {"value", "error", "refusal"};
    *out << kKinds[static_cast<int>(reply.kind)] << " " << reply.body;
}

}  // namespace cobblestrand::commands

namespace cobblestrand::shell {

inline commands::Reply call_plugin(Plugin& plugin, std::string_view command,
                                   const Json& arguments = Json::object()) {
    std::optional<commands::Reply> answer;
    // Refers to locals of this frame, so the plug-in has to answer before handle returns.
    commands::ReplyHandle reply = [&](commands::Reply r) {
        EXPECT_FALSE(answer) << "answered twice";
        answer = std::move(r);
    };
    EXPECT_TRUE(plugin.handle(command, arguments, reply)) << command;
    EXPECT_TRUE(answer) << command << " got no answer";
    return answer.value_or(commands::Reply{});
}

inline Json value_of(const commands::Reply& reply) {
    EXPECT_EQ(reply.kind, commands::ReplyKind::Value) << reply.body;
    // With exceptions off, a body that is no JSON gives a discarded value instead of throwing.
    return Json::parse(reply.body, nullptr, false);
}

}  // namespace cobblestrand::shell
