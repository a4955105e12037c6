/*
 * Drives five shell plugins by command name and JSON arguments and compares their replies. The
 * system behind them is replaced by lambdas or by two recording backends, so a test sets the
 * outcome first and then looks at both the reply and what reached the backend. Where the moment of
 * the reply matters, the test calls handle with its own reply handle instead of using call_plugin.
 * For a command a plugin does not have, handle returns false.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "reply_capture.h"
#include "shell/dialog_plugin.h"
#include "shell/opener_plugin.h"
#include "shell/os_plugin.h"
#include "shell/path_plugin.h"
#include "shell/process_plugin.h"

namespace cobblestrand::shell {
namespace {

using commands::Reply;

TEST(PathPlugin, ResolvesDocumentsAndTheResourceFolder) {
    // Directory 6 is answered by the first function and directory 11 by the second. The second
    // fails here, and its text must come through unchanged as the refusal.
    PathPlugin plugin({[]() -> Result<std::filesystem::path, std::string> {
                           return std::filesystem::path("/home/u/Documents");
                       },
                       []() -> Result<std::filesystem::path, std::string> {
                           return fail(std::string("no resources"));
                       }});
    EXPECT_EQ(value_of(call_plugin(plugin, "resolve_directory", {{"directory", 6}})),
              "/home/u/Documents");
    EXPECT_EQ(call_plugin(plugin, "resolve_directory",
                          {{"directory", 11}, {"path", "resources/demo-track.gpx"}}),
              Reply::refusal("no resources"));
    EXPECT_EQ(call_plugin(plugin, "resolve_directory", {{"directory", 3}}),
              Reply::refusal("Unknown base directory 3"));
    // A number sent as a string is refused, not converted. Comparing just the kind leaves the
    // wording of that refusal open.
    EXPECT_EQ(call_plugin(plugin, "resolve_directory", {{"directory", "6"}}).kind,
              commands::ReplyKind::Refusal);

    // The first function can stay empty because this plugin is asked for directory 11 alone. The
    // path argument is appended to the folder: /opt/cobblestrand and resources/demo-track.gpx give
    // one joined path.
    PathPlugin with_resources({nullptr, []() -> Result<std::filesystem::path, std::string> {
                                   return std::filesystem::path("/opt/cobblestrand");
                               }});
    EXPECT_EQ(value_of(call_plugin(with_resources, "resolve_directory",
                                   {{"directory", 11}, {"path", "resources/demo-track.gpx"}})),
              "/opt/cobblestrand/resources/demo-track.gpx");
    commands::ReplyHandle unused = [](Reply) {};
    EXPECT_FALSE(with_resources.handle("join", Json::object(), unused));
}

TEST(OsPlugin, AnswersThePlatformAndTheLocale) {
    OsPlugin german([] { return std::optional<std::string>("de-DE"); });
    OsPlugin none([] { return std::optional<std::string>(); });
    EXPECT_EQ(value_of(call_plugin(german, "platform")), "linux");
    EXPECT_EQ(value_of(call_plugin(german, "locale")), "de-DE");
    // An unknown locale is a successful answer of null, not a refusal.
    EXPECT_EQ(value_of(call_plugin(none, "locale")), nullptr);
    commands::ReplyHandle unused = [](Reply) {};
    EXPECT_FALSE(german.handle("hostname", Json::object(), unused));
}

// Notes what the plugin passes on. Opening succeeds at once, while reveal keeps its callback, so a
// test can look at the state between the request and the answer.
class RecordingOpener final : public OpenerBackend {
  public:
    Result<void, std::string> open_url(const std::string& url) override {
        opened.push_back(url);
        return {};
    }
    // Answers when the test says so, as the file manager does.
    void reveal(const std::vector<std::string>& paths, Done done) override {
        // Holds the paths of the latest call, whereas opened grows with each address.
        revealed = paths;
        reveal_done = std::move(done);
    }
    std::vector<std::string> opened;
    std::vector<std::string> revealed;
    // Empty until reveal is called, which lets a test tell whether a request got as far as the
    // backend.
    Done reveal_done;
};

TEST(OpenerPlugin, OpensOnlyAddressesWithinItsScope) {
    RecordingOpener backend;
    OpenerPlugin plugin(config::built_in_access_list(), backend);
    EXPECT_EQ(value_of(call_plugin(plugin, "open_url",
                                   {{"url", "https://www.openstreetmap.org/copyright"}})),
              nullptr);
    EXPECT_EQ(value_of(call_plugin(plugin, "open_url", {{"url", "mailto:a@example.org"}})),
              nullptr);
    EXPECT_EQ(call_plugin(plugin, "open_url", {{"url", "ftp://example.org/x"}}),
              Reply::refusal("Not allowed to open url ftp://example.org/x"));
    EXPECT_EQ(call_plugin(plugin, "open_url", {{"url", "file:///etc/passwd"}}),
              Reply::refusal("Not allowed to open url file:///etc/passwd"));
    // Four addresses were asked for and two arrived, in order: a refused address must not reach
    // the backend at all.
    EXPECT_EQ(backend.opened, (std::vector<std::string>{"https://www.openstreetmap.org/copyright",
                                                        "mailto:a@example.org"}));
}

TEST(OpenerPlugin, RevealAnswersWhenTheFileManagerHas) {
    RecordingOpener backend;
    OpenerPlugin plugin(config::built_in_access_list(), backend);
    // Runs the same request to both ends: success must become the value null, and failure a
    // refusal with the backend's text.
    for (const auto& outcome : {Result<void, std::string>(),
                                Result<void, std::string>(fail(std::string("no file manager")))}) {
        std::vector<Reply> answers;
        commands::ReplyHandle reply = [&answers](Reply r) { answers.push_back(std::move(r)); };
        ASSERT_TRUE(plugin.handle("reveal_item_in_dir", {{"paths", {"/home/u/a.gpx"}}}, reply));
        EXPECT_EQ(backend.revealed, std::vector<std::string>{"/home/u/a.gpx"});
        EXPECT_TRUE(answers.empty()) << "answered before the file manager did";
        ASSERT_TRUE(backend.reveal_done);
        // Moves the callback out before calling it, so the member is empty again. The check at the
        // start of the next round and the one at the end of the test both depend on that.
        std::exchange(backend.reveal_done, nullptr)(outcome);
        EXPECT_EQ(answers, std::vector{outcome.ok() ? Reply::value("null")
                                                    : Reply::refusal("no file manager")});
    }
    // A single string where a list of paths belongs is refused. The callback that is still empty
    // afterwards shows that the backend was not asked.
    EXPECT_EQ(call_plugin(plugin, "reveal_item_in_dir", {{"paths", "/home/u/a.gpx"}}).kind,
              commands::ReplyKind::Refusal);
    EXPECT_FALSE(backend.reveal_done);
}

// Calls done from inside show, so the reply has arrived by the time call_plugin returns. A test
// therefore has to set answer before it makes the call.
class AnsweringDialogs final : public DialogBackend {
  public:
    void show(const FileDialogRequest& request,
              std::function<void(std::optional<std::vector<std::string>>)> done) override {
        requests.push_back(request);
        done(answer);
    }
    std::optional<std::vector<std::string>> answer;
    std::vector<FileDialogRequest> requests;
};

TEST(DialogPlugin, ReadsTheOptionsAndShapesTheAnswer) {
    AnsweringDialogs backend;
    DialogPlugin plugin(backend);
    const Json import_options = {
        {"options",
         {{"multiple", true},
          {"title", "Select the file again to open it"},
          {"defaultPath", "/rides/a.gpx"},
          {"filters", {{{"name", "GPX and FIT files"}, {"extensions", {"gpx", "fit"}}}}}}}};
    backend.answer = std::vector<std::string>{"/rides/a.gpx", "/rides/b.fit"};
    EXPECT_EQ(value_of(call_plugin(plugin, "open", import_options)),
              Json::array({"/rides/a.gpx", "/rides/b.fit"}));
    // This reference points into the vector that show appends to, so it may be read only until the
    // next dialog call, which can move the elements.
    const FileDialogRequest& request = backend.requests.back();
    EXPECT_EQ(request.kind, FileDialogRequest::Kind::Open);
    EXPECT_TRUE(request.multiple);
    EXPECT_EQ(request.title, "Select the file again to open it");
    EXPECT_EQ(request.default_path, "/rides/a.gpx");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].extensions, (std::vector<std::string>{"gpx", "fit"}));

    backend.answer = std::vector<std::string>{"/rides/a.gpx"};
    // With multiple false the reply is a bare string, not a list of one. The save dialog below
    // answers in the same form.
    EXPECT_EQ(value_of(call_plugin(plugin, "open", {{"options", {{"multiple", false}}}})),
              "/rides/a.gpx");
    // The default path differs from the backend's answer on purpose: the reply must be the path
    // chosen in the dialog, not the suggestion sent with the request.
    EXPECT_EQ(value_of(call_plugin(plugin, "save",
                                   {{"options", {{"defaultPath", "/rides/a_cobblestrand.gpx"}}}})),
              "/rides/a.gpx");
    EXPECT_EQ(backend.requests.back().kind, FileDialogRequest::Kind::Save);

    // No answer and an empty list both come out as null, whether one or several files were asked
    // for. The save call also shows that the options may be left out.
    backend.answer = std::nullopt;
    EXPECT_EQ(value_of(call_plugin(plugin, "open", {{"options", {{"multiple", true}}}})), nullptr);
    backend.answer = std::vector<std::string>{};
    EXPECT_EQ(value_of(call_plugin(plugin, "save", Json::object())), nullptr);

    // A filter that has a name but no extensions is refused.
    EXPECT_EQ(call_plugin(plugin, "open", {{"options", {{"filters", {{{"name", "GPX"}}}}}}}).kind,
              commands::ReplyKind::Refusal);
    EXPECT_EQ(
        call_plugin(plugin, "open", {{"options", {{"multiple", "yes"}}}}),
        Reply::refusal("Command plugin:dialog|open: the argument multiple must be true or false"));
    commands::ReplyHandle unused = [](Reply) {};
    EXPECT_FALSE(plugin.handle("ask", Json::object(), unused));
}

TEST(ProcessPlugin, AnswersWhetherTheRestartStarted) {
    struct Case {
        const char* what;
        Result<void, std::string> restarted;
        Reply expected;
    };
    const Case cases[] = {
        {"a new process started", {}, value_reply(nullptr)},
        {"none could start", fail(std::string("Cobblestrand could not start again: denied")),
         Reply::refusal("Cobblestrand could not start again: denied")},
    };
    for (const Case& c : cases) {
        // Records both callbacks in one list, so the comparison below checks their order and also
        // that each ran exactly once. A second answer would make the list too long.
        std::vector<std::string> happened;
        ProcessPlugin plugin([&] {
            happened.push_back("restart");
            return c.restarted;
        });
        commands::ReplyHandle reply = [&](Reply r) {
            happened.push_back("answer");
            EXPECT_EQ(r, c.expected) << c.what;
        };
        EXPECT_TRUE(plugin.handle("restart", Json::object(), reply));
        // Answered only once it is known whether the program goes on.
        EXPECT_EQ(happened, (std::vector<std::string>{"restart", "answer"})) << c.what;
    }
    ProcessPlugin plugin([]() -> Result<void, std::string> { return {}; });
    commands::ReplyHandle unused = [](Reply) {};
    EXPECT_FALSE(plugin.handle("exit", Json::object(), unused));
}

}  // namespace
}  // namespace cobblestrand::shell
