/*
 * Drives the command dispatcher through CommandCaller, sending a command name with JSON text and
 * checking the kind and body of the reply. The tests go from name matching, through argument
 * refusals, to commands that run on other threads. Most build a caller of their own, so track ids
 * and open tracks do not carry over between them. The launch claim is the exception: it is an
 * object outside the caller, which two callers can share or keep apart.
 */
#include "commands/dispatcher.h"

#include <gtest/gtest.h>

#include <future>

#include <nlohmann/json.hpp>
#include <set>
#include <thread>

#include "test_support/command_caller.h"
#include "test_support/temp_folder.h"

namespace cobblestrand::commands {
namespace {

using testing::CommandCaller;

// Two points ten seconds apart, a small valid track for the parallel imports.
constexpr std::string_view kGpx =
    R"(<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>)"
    R"(<trkpt lat="46.5" lon="13.9"><time>2024-05-01T10:00:00Z</time></trkpt>)"
    R"(<trkpt lat="46.6" lon="13.9"><time>2024-05-01T10:00:10Z</time></trkpt>)"
    R"(</trkseg></trk></gpx>)";

TEST(Dispatcher, MatchesTheTwentyTwoNamesExactly) {
    const char* names[] = {"claim_analytics_launch",
                           "self_updates_enabled",
                           "migrate_direct_data",
                           "import_file",
                           "export_file",
                           "list_files",
                           "close_file",
                           "get_track_data",
                           "trim_track",
                           "crop_track",
                           "split_track",
                           "detect_spikes",
                           "remove_points",
                           "update_metadata",
                           "shift_timestamps",
                           "undo_edit",
                           "redo_edit",
                           "get_undo_redo_state",
                           "undo_split",
                           "preview_merge",
                           "merge_tracks",
                           "undo_merge"};
    for (const char* name : names) {
        EXPECT_TRUE(Dispatcher::is_command(name)) << name;
    }
    CommandCaller caller;
    using namespace std::string_view_literals;
    // Near misses in case, trailing space, spelling and length must fall through. The sv suffix
    // keeps the final NUL as an eleventh character; a plain C string would end before it and match
    // list_files.
    for (const std::string_view name :
         {"List_files"sv, "list_files "sv, "listFiles"sv, ""sv, "list"sv, "list_files\0"sv}) {
        EXPECT_EQ(caller.call(name), Reply::refusal("not taken")) << name;
    }
    // The exact name still works on the same caller after the misses, and none of them opened a
    // track.
    EXPECT_EQ(caller.value("list_files"), "[]");
}

TEST(Dispatcher, AnswersTheImmediateCommandsAtOnce) {
    // Declared before the callers that use it, so it outlives them.
    AnalyticsLaunchClaim run;
    CommandCaller caller(run);
    EXPECT_EQ(caller.value("claim_analytics_launch"), "true");
    EXPECT_EQ(caller.value("claim_analytics_launch", R"({"ignored":1})"), "false");
    EXPECT_EQ(caller.value("self_updates_enabled"), "true");
    // Malformed argument text does not matter to this command, while list_files refuses it in a
    // later test.
    EXPECT_EQ(caller.value("self_updates_enabled", "not even json"), "true");
    // The claim belongs to the run, not to one dispatcher (a page reload keeps it).
    CommandCaller another(run);
    EXPECT_EQ(another.value("claim_analytics_launch"), "false");
}

TEST(Dispatcher, EachRunHasItsOwnLaunchToClaim) {
    AnalyticsLaunchClaim first_run;
    AnalyticsLaunchClaim second_run;
    CommandCaller first(first_run);
    CommandCaller second(second_run);
    // Interleaved, so that a claim shared behind the dispatchers' backs shows as a second "true"
    // missing or a "false" too early.
    EXPECT_EQ(first.value("claim_analytics_launch"), "true");
    EXPECT_EQ(second.value("claim_analytics_launch"), "true");
    EXPECT_EQ(first.value("claim_analytics_launch"), "false");
    EXPECT_EQ(second.value("claim_analytics_launch"), "false");
    // A caller of its own stands for a run of its own.
    CommandCaller third;
    // Built without a claim, this caller must still answer true once and then false, untouched by
    // the two runs above.
    EXPECT_EQ(third.value("claim_analytics_launch"), "true");
    EXPECT_EQ(third.value("claim_analytics_launch"), "false");
}

TEST(Dispatcher, RefusesBadArgumentsAsPlainTextNamingCommandAndKey) {
    CommandCaller caller;
    // The rows cover missing keys, wrong JSON types, a negative and a fractional index, and an
    // offset one past the largest signed 64-bit value. The last column is the key that the refusal
    // has to name.
    const struct {
        const char* command;
        const char* arguments;
        const char* key;
    } cases[] = {
        {"close_file", "{}", "trackId"},
        {"trim_track", R"({"trackId":"track_1","cutIndex":-1,"fromStart":true})", "cutIndex"},
        {"trim_track", R"({"trackId":"track_1","cutIndex":2.5,"fromStart":true})", "cutIndex"},
        {"trim_track", R"({"trackId":"track_1","cutIndex":2})", "fromStart"},
        {"shift_timestamps", R"({"trackId":"track_1","offsetSeconds":9223372036854775808})",
         "offsetSeconds"},
        {"remove_points", R"({"trackId":"track_1","indices":[1,"2"]})", "indices"},
        {"update_metadata", R"({"trackId":"track_1","field":"name","value":3})", "value"},
        {"merge_tracks", R"({"primaryId":"a","secondaryId":"b"})", "mergeType"},
        {"merge_tracks", R"({"primaryId":"a","secondaryId":"b","mergeType":"overlay"})",
         "mergeType"},
        {"merge_tracks", R"({"primaryId":"a","secondaryId":"b","mergeType":{"Overlay":1}})",
         "mergeType"},
        {"import_file", R"({"path":null})", "path"},
    };
    for (const auto& c : cases) {
        const Reply reply = caller.call(c.command, c.arguments);
        // The kind separates a failure to decode from a CommandError raised by the command itself.
        // No track is open here, so a row that slipped through decoding would show up as the wrong
        // kind.
        EXPECT_EQ(reply.kind, ReplyKind::Refusal) << c.command << " " << c.arguments;
        EXPECT_NE(reply.body.find(c.command), std::string::npos) << reply.body;
        EXPECT_NE(reply.body.find(c.key), std::string::npos) << reply.body;
    }
    EXPECT_EQ(caller.call("list_files", "{not json").kind, ReplyKind::Refusal);
    // Unfinished nesting 100000 levels deep has to come back as an ordinary refusal, not exhaust
    // the stack.
    EXPECT_EQ(caller.call("close_file", std::string(100000, '[')).kind, ReplyKind::Refusal);
}

TEST(Dispatcher, AcceptsEveryFormOfTheMergeTypeAndIntegersAsNumbers) {
    CommandCaller caller;
    for (const char* merge_type :
         {R"("Sequential")", R"("Overlay")", R"({"Sequential":null})", R"({"Overlay":null})"}) {
        const Reply reply = caller.call(
            "merge_tracks",
            std::string(R"({"primaryId":"a","secondaryId":"b","mergeType":)") + merge_type + "}");
        // Track a does not exist, so reaching this error proves that the merge type was decoded.
        // It also fixes the lookup order: the primary id is reported, not b.
        EXPECT_EQ(reply, Reply::error(error::AppError::track_not_found("a"))) << merge_type;
    }
    EXPECT_EQ(caller.call("detect_spikes", R"({"trackId":"nope","maxSpeedMs":20})"),
              Reply::error(error::AppError::track_not_found("nope")));
}

TEST(Dispatcher, ImportsInParallelUnderDistinctIds) {
    testing::TempFolder folder;
    const std::string path = folder.write("ride.gpx", kGpx);
    CommandCaller caller;
    constexpr int kImports = 24;
    // Declared after folder, path and caller, so it is destroyed before them. A future from
    // std::async waits for its task on destruction, which keeps the captured references valid even
    // when the ASSERT below leaves the test early.
    std::vector<std::future<Reply>> replies;
    for (int i = 0; i < kImports; ++i) {
        // The async policy gives each import a thread of its own; the default policy could defer
        // them and run them one after another inside get.
        replies.push_back(std::async(std::launch::async, [&] {
            return caller.call("import_file", R"({"path":")" + path + R"("})");
        }));
    }
    std::set<std::string> ids;
    for (auto& reply : replies) {
        const Reply answer = reply.get();
        ASSERT_EQ(answer.kind, ReplyKind::Value) << answer.body;
        // The set drops duplicates, so two imports sharing an id would leave fewer than 24
        // entries.
        ids.insert(nlohmann::json::parse(answer.body)["id"].get<std::string>());
    }
    EXPECT_EQ(ids.size(), static_cast<std::size_t>(kImports));
    // Both ends of the numbering must occur, so the count starts at 1 and 24 imports reach 24.
    EXPECT_TRUE(ids.count("track_1") && ids.count("track_24"));
}

TEST(Dispatcher, RunsTheSettingsImportItIsGivenOnAWorker) {
    const auto main_thread = std::this_thread::get_id();
    std::thread::id import_thread;
    CommandCaller caller([&] {
        import_thread = std::this_thread::get_id();
        return Reply::value("2");
    });
    EXPECT_EQ(caller.value("migrate_direct_data"), "2");
    // A default thread id also differs from the main thread's, so this check relies on the answer
    // 2 above to prove that the callback ran.
    EXPECT_NE(import_thread, main_thread);
    // A caller given no settings import refuses the command.
    EXPECT_EQ(CommandCaller().call("migrate_direct_data").kind, ReplyKind::Refusal);
}

}  // namespace
}  // namespace cobblestrand::commands
