#include "shell/bridge.h"

#include <gtest/gtest.h>

#include "reply_capture.h"

#include <optional>
#include <vector>

namespace cobblestrand::shell {
namespace {

using commands::Reply;

class ProgramCommands final : public commands::CommandHandler {
  public:
    bool dispatch(std::string_view command, std::string arguments_json,
                  commands::ReplyHandle reply) override {
        if (command != "import_file") {
            return false;
        }
        // Kept so that a test can check that the JSON text arrived unchanged.
        received.push_back(arguments_json);
        reply(Reply::value(R"({"id":"track_1"})"));
        return true;
    }
    std::vector<std::string> received;
};

// A plug-in "store" that knows only "load".
class LoadOnly final : public Plugin {
  public:
    std::string_view key() const override { return "store"; }
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override {
        if (command != "load") return false;
        // Echoes the path as a JSON string, which shows that the arguments were parsed and passed
        // on; a missing path gives an empty string.
        reply(value_reply(arguments.value("path", "")));
        return true;
    }
};

class BridgeRouting : public ::testing::Test {
  protected:
    BridgeRouting() { bridge.add_plugin(std::make_shared<LoadOnly>()); }

    Reply call(std::string_view command, std::string arguments = "{}",
               config::CallOrigin origin = {"main", "main", true, "cobblestrand://localhost/"}) {
        std::optional<Reply> answer;
        // The callback refers to the local answer, so the reply has to arrive before invoke
        // returns.
        bridge.invoke(command, std::move(arguments), origin, [&](Reply reply) {
            EXPECT_FALSE(answer) << "answered twice";
            answer = std::move(reply);
        });
        EXPECT_TRUE(answer) << command << " got no answer";
        // Falls back to a default Reply, so a missing answer is a test failure and not a read of
        // an empty optional.
        return answer.value_or(Reply{});
    }

    // Must stay above bridge: members are initialised in the order of declaration, and bridge is
    // constructed with this object.
    ProgramCommands commands;
    Bridge bridge{config::built_in_access_list(), commands};
};

TEST_F(BridgeRouting, RoutesEachKindOfCommand) {
    const struct {
        std::string_view command;
        Reply expected;
    } cases[] = {
        {"import_file", Reply::value(R"({"id":"track_1"})")},
        {"plugin:store|load", Reply::value(R"("settings.json")")},
        {"plugin:process|exit", Reply::refusal("Command plugin:process|exit not allowed by ACL")},
        {"plugin:store|compact", Reply::refusal("Command plugin:store|compact not allowed by ACL")},
        // Granted, but no plug-in here implements it: the check passes, then nobody takes it.
        {"plugin:window|title", Reply::refusal("Command plugin:window|title not found")},
        {"plugin:store|keys", Reply::refusal("Command plugin:store|keys not found")},
        {"no_such_command", Reply::refusal("Command no_such_command not found")},
        {"Import_File", Reply::refusal("Command Import_File not found")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(call(c.command, R"({"path":"settings.json"})"), c.expected) << c.command;
    }
    // A single entry shows that import_file ran once and that Import_File was not taken for it.
    EXPECT_EQ(commands.received, std::vector<std::string>{R"({"path":"settings.json"})"});
}

TEST_F(BridgeRouting, PluginCallsOfAnotherWindowAreRefusedButProgramCommandsRun) {
    // Differs from the default origin of call() only in the first two fields, so they alone cause
    // the refusal.
    const config::CallOrigin other{"second", "second", true, "cobblestrand://localhost/"};
    EXPECT_EQ(call("plugin:store|load", R"({"path":"a"})", other),
              Reply::refusal("Command plugin:store|load not allowed by ACL"));
    EXPECT_EQ(call("import_file", "{}", other).kind, commands::ReplyKind::Value);
}

TEST_F(BridgeRouting, PluginArgumentsMustBeAnObject) {
    // The array is valid JSON and the command is granted to this origin, so it is the argument
    // check that refuses. LoadOnly looks its argument up by key and relies on getting an object.
    EXPECT_EQ(call("plugin:store|load", "[1]"),
              Reply::refusal("The arguments of plugin:store|load must be a JSON object"));
}

}  // namespace
}  // namespace cobblestrand::shell
