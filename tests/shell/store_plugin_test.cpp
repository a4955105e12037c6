#include "shell/store_plugin.h"

#include <gtest/gtest.h>

#include "reply_capture.h"
#include "test_support/temp_folder.h"

namespace cobblestrand::shell {
namespace {

using commands::Reply;

class StoreCommands : public ::testing::Test {
  protected:
    Json call(std::string_view command, const Json& arguments) {
        return value_of(call_plugin(plugin, command, arguments));
    }

    testing::TempFolder folder;
    storage::StoreRegistry registry{
        [this]() -> Result<std::filesystem::path, std::string> { return folder.path(); }};
    ResourceTable resources;
    StorePlugin plugin{registry, resources};
    ResourcesPlugin resources_plugin{resources};
};

TEST_F(StoreCommands, ThePageReadsAndWritesTheSharedStore) {
    folder.write("settings.json", R"({"analyticsConsent":"denied"})");
    const Json rid = call("load", {{"path", "settings.json"}});
    EXPECT_EQ(call("load", {{"path", "settings.json"}}), rid);
    EXPECT_EQ(call("get_store", {{"path", "settings.json"}}), rid);
    EXPECT_EQ(call("get_store", {{"path", "onboarding.json"}}), nullptr);

    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "analyticsConsent"}}),
              Json::array({"denied", true}));
    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "language"}}), Json::array({nullptr, false}));
    EXPECT_EQ(call("set", {{"rid", rid}, {"key", "language"}, {"value", "de"}}), nullptr);
    EXPECT_EQ(call("has", {{"rid", rid}, {"key", "language"}}), true);
    EXPECT_EQ(call("keys", {{"rid", rid}}), Json::array({"analyticsConsent", "language"}));
    EXPECT_EQ(call("entries", {{"rid", rid}}),
              Json::parse(R"([["analyticsConsent","denied"],["language","de"]])"));
    EXPECT_EQ(call("length", {{"rid", rid}}), 2);
    EXPECT_EQ(call("save", {{"rid", rid}}), nullptr);
    EXPECT_EQ(Json::parse(folder.read("settings.json")),
              Json::parse(R"({"analyticsConsent":"denied","language":"de"})"));

    // The settings import opens the same store through the registry.
    registry.open("settings.json").value()->set("completed", true);
    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "completed"}}), Json::array({true, true}));

    EXPECT_EQ(call("delete", {{"rid", rid}, {"key", "completed"}}), true);
    EXPECT_EQ(call("delete", {{"rid", rid}, {"key", "completed"}}), false);
    EXPECT_EQ(call("reset", {{"rid", rid}}), nullptr);
    EXPECT_EQ(call("length", {{"rid", rid}}), 0);
}

TEST_F(StoreCommands, ClosingAHandleKeepsTheStore) {
    const Json rid = call("load", {{"path", "recent-files.json"}});
    call("set", {{"rid", rid}, {"key", "recent"}, {"value", Json::array()}});
    EXPECT_EQ(value_of(call_plugin(resources_plugin, "close", {{"rid", rid}})), nullptr);
    EXPECT_EQ(call_plugin(plugin, "get", {{"rid", rid}, {"key", "recent"}}),
              Reply::refusal("The handle " + rid.dump() + " is not in use"));
    EXPECT_EQ(call_plugin(resources_plugin, "close", {{"rid", rid}}),
              Reply::refusal("The handle " + rid.dump() + " is not in use"));

    const Json reopened = call("load", {{"path", "recent-files.json"}});
    EXPECT_NE(reopened, rid);
    EXPECT_EQ(call("get", {{"rid", reopened}, {"key", "recent"}}),
              Json::array({Json::array(), true}));
}

TEST_F(StoreCommands, RefusesNamesOutsideTheDataFolderAndBadArguments) {
    for (const char* name : {"../settings.json", "/etc/passwd", "sub/settings.json", "..", ""}) {
        const Reply answer = call_plugin(plugin, "load", {{"path", name}});
        EXPECT_EQ(answer.kind, commands::ReplyKind::Refusal) << name;
        EXPECT_NE(answer.body.find("bare file names"), std::string::npos) << answer.body;
    }
    EXPECT_EQ(call_plugin(plugin, "load", Json::object()),
              Reply::refusal("Command plugin:store|load needs the argument path"));
    EXPECT_EQ(
        call_plugin(plugin, "get", {{"rid", "1"}, {"key", "x"}}),
        Reply::refusal(
            "Command plugin:store|get: the argument rid must be a whole number of 0 or more"));
    const Json rid = call("load", {{"path", "settings.json"}});
    EXPECT_EQ(call_plugin(plugin, "set", {{"rid", rid}, {"key", "language"}}),
              Reply::refusal("Command plugin:store|set needs the argument value"));
    commands::ReplyHandle unused = [](Reply) {};
    EXPECT_FALSE(plugin.handle("compact", Json::object(), unused));
}

TEST_F(StoreCommands, ASaveFailureReachesThePage) {
    folder.write("data", "a file");
    storage::StoreRegistry blocked(
        [this]() -> Result<std::filesystem::path, std::string> { return folder / "data"; });
    StorePlugin blocked_plugin(blocked, resources);
    const Reply load = call_plugin(blocked_plugin, "load", {{"path", "settings.json"}});
    EXPECT_EQ(load, Reply::refusal("Not a directory (os error 20)"));
}

}  // namespace
}  // namespace cobblestrand::shell
