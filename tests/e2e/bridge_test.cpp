// The message bridge end to end: commands, plug-ins, dialogs, drops and reloads.
#include <filesystem>
#include <fstream>

#include "program_fixture.h"

namespace cobblestrand::e2e {
namespace {

TEST_F(Program, InvokeResolvesRejectsAndRefuses) {
    // The table pins which check answers first. A command outside the access list gets the ACL
    // refusal, and only a granted one reaches the lookup that can answer "not found". Names match
    // by exact case, so the capitalised spelling of a known command is not found.
    const struct {
        std::string_view command;
        Json arguments;
        Json expected;
    } cases[] = {
        {"self_updates_enabled", Json::object(), value(true)},
        {"get_track_data",
         {{"trackId", "track_404"}},
         {{"rejected", {{"TrackNotFound", "track_404"}}}}},
        {"plugin:process|exit", Json::object(),
         refused("Command plugin:process|exit not allowed by ACL")},
        {"plugin:os|hostname", Json::object(),
         refused("Command plugin:os|hostname not allowed by ACL")},
        // Granted by the access list, but no plug-in of this program implements it.
        {"plugin:window|title", Json::object(), refused("Command plugin:window|title not found")},
        {"no_such_command", Json::object(), refused("Command no_such_command not found")},
        {"Self_Updates_Enabled", Json::object(), refused("Command Self_Updates_Enabled not found")},
        {"plugin:os|platform", Json::object(), value("linux")},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the streamed
    // command tells which row failed.
    for (const auto& c : cases) {
        EXPECT_EQ(invoke(c.command, c.arguments), c.expected) << c.command;
    }

    const Json demo = invoke("plugin:path|resolve_directory",
                             {{"directory", 11}, {"path", "resources/demo-track.gpx"}});
    // The assertion has to stop the test here: reading a missing key from a const Json is
    // undefined, so "value" must be known to exist before the next line.
    ASSERT_TRUE(demo.contains("value")) << demo;
    EXPECT_TRUE(std::filesystem::is_regular_file(demo["value"].get<std::string>())) << demo;

    // Only a bridge that cannot carry the call rejects with an Error.
    const Json broken = session->execute_async(R"JS(
        const done = arguments[0];
        window.__COBBLESTRAND_BRIDGE__.invoke('self_updates_enabled', { big: 1n })
          .then(() => done('resolved'), (failure) => done(failure instanceof Error ? 'Error' : typeof failure));
    )JS");
    // The script passes `1n`, a BigInt, for which JSON has no form. It reports "resolved" if the
    // call went through and the typeof of the failure if that was no Error object, so a mismatch
    // shows which of the two happened.
    EXPECT_EQ(broken, "Error");
}

TEST_F(Program, TrackCommandsRunBehindTheBridge) {
    const Json demo = invoke("plugin:path|resolve_directory",
                             {{"directory", 11}, {"path", "resources/demo-track.gpx"}});
    ASSERT_TRUE(demo.contains("value")) << demo;
    const Json summary = invoke("import_file", {{"path", demo["value"]}});
    ASSERT_TRUE(summary.contains("value")) << summary;
    // The calls below spell out track_1 instead of reading the id from the summary, so they depend
    // on this check holding.
    EXPECT_EQ(summary["value"]["id"], "track_1");
    EXPECT_EQ(summary["value"]["source_path"], demo["value"]);
    EXPECT_GT(summary["value"]["point_count"].get<int>(), 10);

    const Json points = invoke("get_track_data", {{"trackId", "track_1"}});
    ASSERT_TRUE(points.contains("value")) << points;
    // The summary's count must equal the number of points actually delivered, which is stricter
    // than the lower bound above.
    EXPECT_EQ(points["value"].size(), summary["value"]["point_count"].get<std::size_t>());
    // Rejections come in two shapes. A command's own failure is an object keyed by its kind, as
    // here, while the unusable cutIndex below is answered with a plain string.
    EXPECT_EQ(invoke("undo_edit", {{"trackId", "track_1"}}),
              (Json{{"rejected", {{"EditError", "Nothing to undo"}}}}));
    const Json refusal =
        invoke("trim_track", {{"trackId", "track_1"}, {"cutIndex", -1}, {"fromStart", true}});
    // The order matters: contains() guards the const lookup, and is_string() guards the
    // get<std::string>() below, which throws on another type.
    ASSERT_TRUE(refusal.contains("rejected") && refusal["rejected"].is_string()) << refusal;
    EXPECT_NE(refusal["rejected"].get<std::string>().find("cutIndex"), std::string::npos)
        << refusal;
}

TEST_F(Program, TheStoreKeepsSettingsInTheDataFolder) {
    // The rid is the handle that set, save and get take in place of the path.
    const Json rid = invoke("plugin:store|load", {{"path", "settings.json"}})["value"];
    EXPECT_EQ(invoke("plugin:store|set", {{"rid", rid}, {"key", "language"}, {"value", "de"}}),
              value(nullptr));
    EXPECT_EQ(invoke("plugin:store|save", {{"rid", rid}}), value(nullptr));
    // The file is read from disk, past the bridge, to show that save really wrote it. With
    // exceptions off, a missing or malformed file parses to a discarded value, which equals
    // nothing and so fails the comparison instead of throwing.
    std::ifstream file(harness.data_folder() / "settings.json");
    EXPECT_EQ(Json::parse(file, nullptr, false), (Json{{"language", "de"}}));
    // Loading a path that is already open answers the same rid, so its users share one store.
    EXPECT_EQ(invoke("plugin:store|load", {{"path", "settings.json"}}), value(rid));

    // A path that climbs out of the data folder is rejected; only the type of the reason is
    // checked, not its wording.
    const Json escape = invoke("plugin:store|load", {{"path", "../escape.json"}});
    ASSERT_TRUE(escape.contains("rejected")) << escape;
    EXPECT_TRUE(escape["rejected"].is_string());
}

TEST_F(Program, DialogsAnswerTheFrontEndsCalls) {
    // Answers are used up in order, one per dialog: two files for the first open, null as a cancel
    // for the second, one path for the save. They must be queued before the calls that need them.
    invoke("test_seam:queue_dialog_answers",
           {{"answers", Json::array({Json::array({"/rides/a.gpx", "/rides/b.fit"}), nullptr,
                                     Json::array({"/rides/out.gpx"})})}});
    const Json filters =
        Json::array({{{"name", "GPX and FIT files"}, {"extensions", {"gpx", "fit"}}}});
    EXPECT_EQ(
        invoke("plugin:dialog|open", {{"options", {{"multiple", true}, {"filters", filters}}}}),
        value(Json::array({"/rides/a.gpx", "/rides/b.fit"})));
    // Cancelling is an ordinary result, a null value, not a rejection.
    EXPECT_EQ(invoke("plugin:dialog|open", {{"options", {{"multiple", false}}}}), value(nullptr));
    // The queued answer is an array of one path, but a save hands the page the bare string.
    EXPECT_EQ(
        invoke("plugin:dialog|save", {{"options", {{"defaultPath", "/rides/a_cobblestrand.gpx"}}}}),
        value("/rides/out.gpx"));

    // Requests are recorded in call order, so index 0 is the first open and index 2 the save.
    const Json requests = invoke("test_seam:dialog_requests")["value"];
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0]["filters"], filters);
    EXPECT_EQ(requests[2]["kind"], "save");
    EXPECT_EQ(requests[2]["defaultPath"], "/rides/a_cobblestrand.gpx");
    // The page's call says nothing about overwriting; the program adds this to the request itself.
    EXPECT_EQ(requests[2]["confirmsOverwrite"], true);
}

TEST_F(Program, SettingsImportUsesTheFolderPickerAndTheSharedStore) {
    // A cancelled folder picker ends the import with null, which callers can tell from the number
    // a completed import answers.
    invoke("test_seam:queue_dialog_answers", {{"answers", Json::array({nullptr})}});
    EXPECT_EQ(invoke("migrate_direct_data"), value(nullptr));

    const std::filesystem::path old_folder = harness.scratch() / "old-installation";
    std::filesystem::create_directories(old_folder);
    // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
    // closed before the import reads it.
    std::ofstream(old_folder / "settings.json")
        << R"({"language":"fr","analyticsConsent":"granted"})";
    std::ofstream(old_folder / "onboarding.json") << R"({"completed":true})";
    // The page holds the settings store open while the import writes to it.
    const Json rid = invoke("plugin:store|load", {{"path", "settings.json"}})["value"];
    invoke("test_seam:queue_dialog_answers",
           {{"answers", Json::array({Json::array({old_folder.string()})})}});
    EXPECT_EQ(invoke("migrate_direct_data"), value(2));
    // The answer pairs the value with whether the key exists: ["fr", true] here, [null, false] for
    // an absent key. Reading through the rid opened before the import shows that the open store
    // sees the imported value.
    EXPECT_EQ(invoke("plugin:store|get", {{"rid", rid}, {"key", "language"}}),
              value(Json::array({"fr", true})));
    // The old file does hold a consent, "granted", yet the import must not carry it over.
    EXPECT_EQ(invoke("plugin:store|get", {{"rid", rid}, {"key", "analyticsConsent"}}),
              value(Json::array({nullptr, false})));
    EXPECT_EQ(invoke("test_seam:dialog_requests")["value"].back()["kind"], "folder");

    // Unlike a cancel, choosing a folder without usable settings is a rejection.
    std::filesystem::create_directories(harness.scratch() / "empty");
    invoke("test_seam:queue_dialog_answers",
           {{"answers", Json::array({Json::array({(harness.scratch() / "empty").string()})})}});
    EXPECT_EQ(
        invoke("migrate_direct_data"),
        (Json{{"rejected",
               {{"IoError", "No supported Cobblestrand settings found in the selected folder"}}}}));
}

// Listens to the four drag-and-drop events; the messages collect in window.dropEvents.
constexpr std::string_view kListenToDrops = R"JS(
    const done = arguments[0];
    const bridge = window.__COBBLESTRAND_BRIDGE__;
    window.dropEvents = [];
    const names = ['cobblestrand:drag-enter', 'cobblestrand:drag-over', 'cobblestrand:drag-drop', 'cobblestrand:drag-leave'];
    Promise.all(names.map((event) => bridge.invoke('plugin:event|listen', {
      event, handler: bridge.channel((message) => window.dropEvents.push(message)) })))
      .then((ids) => done(ids), (failure) => done(String(failure)));
)JS";

TEST_F(Program, DroppedFilesReachThePageWithTheirPaths) {
    // Promise.all keeps the order of the names, so ids[2] belongs to the drag-drop listener
    // whatever order the registrations finish in.
    const Json ids = session->execute_async(kListenToDrops);
    ASSERT_TRUE(ids.is_array()) << ids;
    // The .txt path is included to show that paths reach the page unfiltered by file type.
    invoke("test_seam:drop_files", {{"paths", {"/rides/a.gpx", "/rides/notes.txt"}}});
    const Json events = session->execute_async(
        "const done = arguments[0]; setTimeout(() => done(window.dropEvents), 200);");
    // Four events are listened to but three arrive, because a completed drop sends no drag-leave.
    // The fixed wait before this also gives a surplus message time to show up.
    ASSERT_EQ(events.size(), 3u) << events;
    EXPECT_EQ(events[0]["event"], "cobblestrand:drag-enter");
    EXPECT_EQ(events[0]["payload"]["paths"], Json::array({"/rides/a.gpx", "/rides/notes.txt"}));
    EXPECT_EQ(events[1]["event"], "cobblestrand:drag-over");
    EXPECT_EQ(events[2]["event"], "cobblestrand:drag-drop");
    EXPECT_EQ(events[2]["payload"]["paths"], Json::array({"/rides/a.gpx", "/rides/notes.txt"}));
    EXPECT_EQ(events[2]["id"], ids[2]);

    EXPECT_EQ(
        invoke("plugin:event|unlisten", {{"event", "cobblestrand:drag-drop"}, {"eventId", ids[2]}}),
        value(nullptr));
    // Replacing the array is enough, since the handlers look up window.dropEvents on each message
    // instead of holding the old array.
    session->execute("window.dropEvents = [];");
    invoke("test_seam:drop_files", {{"paths", {"/rides/b.gpx"}}});
    const Json after = session->execute_async(
        "const done = arguments[0]; setTimeout(() => done(window.dropEvents), 200);");
    EXPECT_EQ(after.size(), 2u) << after;  // enter and over only
}

TEST_F(Program, AReloadedPageGetsNothingMeantForTheOldOne) {
    EXPECT_EQ(invoke("claim_analytics_launch"), value(true));
    // These listeners are deliberately never removed, so the program still has them registered
    // when the page reloads.
    session->execute_async(kListenToDrops);
    // A call that is still waiting for the user when the page goes.
    invoke("test_seam:queue_dialog_answers", {{"answers", Json::array({"hold"})}});
    // Plain execute returns without waiting for the invoke promise; execute_async would block on
    // the held dialog.
    session->execute("window.__COBBLESTRAND_BRIDGE__.invoke('migrate_direct_data', {});");

    session->refresh();
    // The bridge object belongs to the page, so the script below can run only once the new page is
    // ready.
    harness.wait_for_page(*session);
    // The new page's channels start at the same ids as the old page's did.
    session->execute(R"JS(
        window.received = [];
        for (let i = 0; i < 4; i++) window.__COBBLESTRAND_BRIDGE__.channel((message) => window.received.push(message));
    )JS");
    // Released only after the new channels exist: a late reply sent to an old id would now land in
    // one of them and be recorded. The drop that follows tests the old page's event listeners in
    // the same way.
    invoke("test_seam:release_dialog", {{"answer", nullptr}});
    invoke("test_seam:drop_files", {{"paths", {"/rides/a.gpx"}}});
    EXPECT_EQ(session->execute_async(
                  "const done = arguments[0]; setTimeout(() => done(window.received), 200);"),
              Json::array());
    // The claim made before the reload still counts, so it belongs to the running program and not
    // to the page.
    EXPECT_EQ(invoke("claim_analytics_launch"), value(false));
    // A working call shows that the empty list above does not come from a dead bridge.
    EXPECT_EQ(invoke("self_updates_enabled"), value(true));
}

}  // namespace
}  // namespace cobblestrand::e2e
