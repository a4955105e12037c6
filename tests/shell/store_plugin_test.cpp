/*
 * Drives the store plug-in with the commands a page sends and checks its answers, the shared store
 * behind them and the file on disk. A load turns a file name into a handle, later commands name
 * the store by that handle, and a second plug-in closes handles in the same table. Loads and edits
 * answer during the call. Save and reload are queued for a file worker, which the tests play
 * themselves by emptying the queue, so they decide when file work happens.
 */
#include "shell/store_plugin.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <optional>

#include "reply_capture.h"
#include "test_support/temp_folder.h"

namespace cobblestrand::shell {
namespace {

using commands::Reply;

// The plug-in refers to the registry, the handle table and the task queue, so it is declared after
// them: it is built once they exist and destroyed before they are.
class StoreCommands : public ::testing::Test {
  protected:
    // For commands that should succeed: value_of fails the test on an error or refusal. Cases that
    // expect a refusal use call_plugin and compare the whole reply.
    Json call(std::string_view command, const Json& arguments) {
        return value_of(call_plugin(plugin, command, arguments));
    }
    // A save or reload: handed to the file worker, answered once the worker has run.
    std::optional<Reply> call_file_work(std::string_view command, const Json& arguments) {
        std::optional<Reply> answer;
        commands::ReplyHandle reply = [&answer](Reply r) { answer = std::move(r); };
        EXPECT_TRUE(plugin.handle(command, arguments, reply));
        // Checked before the queue runs; afterwards an early answer would look the same as one
        // from the worker.
        EXPECT_FALSE(answer) << command << " answered on the calling thread";
        run_file_work();
        return answer;
    }
    void run_file_work() {
        // The task stays at the front while it runs. Adding to the end of a deque leaves
        // references to its elements valid, so a task may queue another, and the loop then runs
        // that one too.
        for (; !file_work.empty(); file_work.pop_front()) {
            file_work.front()();
        }
    }

    testing::TempFolder folder;
    // The registry gets a function for the data folder, not a path, and the function can report a
    // failure.
    storage::StoreRegistry registry{
        [this]() -> Result<std::filesystem::path, std::string> { return folder.path(); }};
    // Shared by both plug-ins, which is what lets one close a handle that the other gave out.
    ResourceTable resources;
    std::deque<std::function<void()>> file_work;
    // Tasks are only stored here; nothing runs until run_file_work.
    StorePlugin plugin{registry, resources, [this](std::function<void()> task) {
                           file_work.push_back(std::move(task));
                       }};
    ResourcesPlugin resources_plugin{resources};
};

TEST_F(StoreCommands, ThePageReadsAndWritesTheSharedStore) {
    folder.write("settings.json", R"({"analyticsConsent":"denied"})");
    // Loading a name that is already open gives the same handle again, and get_store finds it too.
    // For a name not yet loaded, get_store answers null and opens nothing.
    const Json rid = call("load", {{"path", "settings.json"}});
    EXPECT_EQ(call("load", {{"path", "settings.json"}}), rid);
    EXPECT_EQ(call("get_store", {{"path", "settings.json"}}), rid);
    EXPECT_EQ(call("get_store", {{"path", "onboarding.json"}}), nullptr);

    // The answer is a pair of the value and whether the key exists. A missing key gives [null,
    // false], which keeps it apart from a key whose value is null.
    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "analyticsConsent"}}),
              Json::array({"denied", true}));
    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "language"}}), Json::array({nullptr, false}));
    EXPECT_EQ(call("set", {{"rid", rid}, {"key", "language"}, {"value", "de"}}), nullptr);
    EXPECT_EQ(call("has", {{"rid", rid}, {"key", "language"}}), true);
    EXPECT_EQ(call("keys", {{"rid", rid}}), Json::array({"analyticsConsent", "language"}));
    EXPECT_EQ(call("entries", {{"rid", rid}}),
              Json::parse(R"([["analyticsConsent","denied"],["language","de"]])"));
    EXPECT_EQ(call("length", {{"rid", rid}}), 2);
    EXPECT_EQ(call_file_work("save", {{"rid", rid}}), Reply::value("null"));
    // Both sides are parsed, so the spacing of the saved file does not matter.
    EXPECT_EQ(Json::parse(folder.read("settings.json")),
              Json::parse(R"({"analyticsConsent":"denied","language":"de"})"));

    // The settings import opens the same store through the registry.
    registry.open("settings.json").value()->set("completed", true);
    // The plug-in sees a value set through the registry at once: both work on one store, not on
    // copies.
    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "completed"}}), Json::array({true, true}));

    // Answers whether there was something to delete, so the second call for the same key gives
    // false.
    EXPECT_EQ(call("delete", {{"rid", rid}, {"key", "completed"}}), true);
    EXPECT_EQ(call("delete", {{"rid", rid}, {"key", "completed"}}), false);
    EXPECT_EQ(call("reset", {{"rid", rid}}), nullptr);
    EXPECT_EQ(call("length", {{"rid", rid}}), 0);
}

TEST_F(StoreCommands, ClosingAHandleKeepsTheStore) {
    const Json rid = call("load", {{"path", "recent-files.json"}});
    call("set", {{"rid", rid}, {"key", "recent"}, {"value", Json::array()}});
    EXPECT_EQ(value_of(call_plugin(resources_plugin, "close", {{"rid", rid}})), nullptr);
    // The closed handle is dead for both plug-ins, and closing it a second time is refused as
    // well.
    EXPECT_EQ(call_plugin(plugin, "get", {{"rid", rid}, {"key", "recent"}}),
              Reply::refusal("The handle " + rid.dump() + " is not in use"));
    EXPECT_EQ(call_plugin(resources_plugin, "close", {{"rid", rid}}),
              Reply::refusal("The handle " + rid.dump() + " is not in use"));

    const Json reopened = call("load", {{"path", "recent-files.json"}});
    // The new handle has another number, so one that the page kept from before cannot reach the
    // store by accident. Nothing was saved, so the value read next comes from the store still in
    // memory.
    EXPECT_NE(reopened, rid);
    EXPECT_EQ(call("get", {{"rid", reopened}, {"key", "recent"}}),
              Json::array({Json::array(), true}));
}

TEST_F(StoreCommands, RefusesNamesOutsideTheDataFolderAndBadArguments) {
    // A parent folder, an absolute path, a subfolder, the parent itself and an empty name: each
    // would lead somewhere other than a file directly in the data folder.
    for (const char* name : {"../settings.json", "/etc/passwd", "sub/settings.json", "..", ""}) {
        const Reply answer = call_plugin(plugin, "load", {{"path", name}});
        EXPECT_EQ(answer.kind, commands::ReplyKind::Refusal) << name;
        EXPECT_NE(answer.body.find("bare file names"), std::string::npos) << answer.body;
    }
    EXPECT_EQ(call_plugin(plugin, "load", Json::object()),
              Reply::refusal("Command plugin:store|load needs the argument path"));
    // A number written as text is refused, not converted.
    EXPECT_EQ(
        call_plugin(plugin, "get", {{"rid", "1"}, {"key", "x"}}),
        Reply::refusal(
            "Command plugin:store|get: the argument rid must be a whole number of 0 or more"));
    const Json rid = call("load", {{"path", "settings.json"}});
    EXPECT_EQ(call_plugin(plugin, "set", {{"rid", rid}, {"key", "language"}}),
              Reply::refusal("Command plugin:store|set needs the argument value"));
    commands::ReplyHandle unused = [](Reply) {};
    // For an unknown command handle returns false. call_plugin expects true, so it cannot be used
    // here.
    EXPECT_FALSE(plugin.handle("compact", Json::object(), unused));
}

// A value that the next start would read back as an empty file is refused before it is kept.
TEST_F(StoreCommands, AValueNestedDeeperThanTheFileKeepsIsRefused) {
    // Starts with one empty array and wraps it depth - 1 times: nested(3) is [[[]]].
    const auto nested = [](int depth) {
        Json value = Json::array();
        for (int level = 1; level < depth; ++level) {
            value = Json::array({std::move(value)});
        }
        return value;
    };
    const Json rid = call("load", {{"path", "settings.json"}});
    const Json at_limit = nested(storage::kMaxSettingNesting);
    EXPECT_EQ(call("set", {{"rid", rid}, {"key", "kept"}, {"value", at_limit}}), nullptr);
    // One level too many, 65, and a depth that the bridge itself would still let through, since it
    // accepts 998 levels inside args.
    for (const int depth : {storage::kMaxSettingNesting + 1, 900}) {
        const Json arguments = {{"rid", rid}, {"key", "deep"}, {"value", nested(depth)}};
        EXPECT_EQ(call_plugin(plugin, "set", arguments),
                  Reply::refusal("The value of deep nests deeper than the 64 levels that a "
                                 "settings file keeps"))
            << depth;
    }
    // A refused value leaves no trace: the key deep was not created.
    EXPECT_EQ(call("keys", {{"rid", rid}}), Json::array({"kept"}));

    EXPECT_EQ(call_file_work("save", {{"rid", rid}}), Reply::value("null"));
    // Loaded straight from the file, because the registry would hand back the store in memory and
    // prove nothing about what was written.
    auto reread = storage::Store::load(folder / "settings.json");
    ASSERT_TRUE(reread.ok());
    EXPECT_EQ(reread.value()->get("kept"), at_limit);
}

TEST_F(StoreCommands, ASaveFailureReachesThePage) {
    // A plain file stands where the data folder should be, so opening anything below it fails,
    // already at load.
    folder.write("data", "a file");
    storage::StoreRegistry blocked(
        [this]() -> Result<std::filesystem::path, std::string> { return folder / "data"; });
    // Needs no file worker, as load answers during the call.
    StorePlugin blocked_plugin(blocked, resources, nullptr);
    const Reply load = call_plugin(blocked_plugin, "load", {{"path", "settings.json"}});
    EXPECT_EQ(load, Reply::refusal("Not a directory (os error 20)"));
}

TEST_F(StoreCommands, SaveAndReloadRunOnTheFileWorkerInTheOrderCalled) {
    const Json rid = call("load", {{"path", "settings.json"}});
    call("set", {{"rid", rid}, {"key", "language"}, {"value", "de"}});
    std::vector<Reply> answers;
    commands::ReplyHandle reply = [&answers](Reply r) { answers.push_back(std::move(r)); };
    // Both are queued before either runs. The save has to go first: it creates the file that the
    // reload then reads, and language is still "de" afterwards.
    plugin.handle("save", {{"rid", rid}}, reply);
    plugin.handle("reload", {{"rid", rid}}, reply);
    EXPECT_TRUE(answers.empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "settings.json"));  // not on this thread

    run_file_work();
    EXPECT_EQ(answers, (std::vector{Reply::value("null"), Reply::value("null")}));
    EXPECT_EQ(Json::parse(folder.read("settings.json")), Json({{"language", "de"}}));
    EXPECT_EQ(call("get", {{"rid", rid}, {"key", "language"}}), Json::array({"de", true}));

    // A failure comes back from the worker too.
    std::filesystem::remove(folder / "settings.json");
    // A folder under the store's file name makes both writing and reading fail. The file had to be
    // removed first, or no folder could take its name.
    std::filesystem::create_directories(folder / "settings.json" / "child");
    EXPECT_EQ(call_file_work("save", {{"rid", rid}}).value_or(Reply{}).kind,
              commands::ReplyKind::Refusal);
    EXPECT_EQ(call_file_work("reload", {{"rid", rid}}),
              Reply::refusal("Is a directory (os error 21)"));
    // An unknown handle is refused during the call, before anything is queued, as the empty queue
    // below confirms.
    EXPECT_EQ(call_plugin(plugin, "save", {{"rid", 99}}),
              Reply::refusal("The handle 99 is not in use"));
    EXPECT_TRUE(file_work.empty());
}

}  // namespace
}  // namespace cobblestrand::shell
