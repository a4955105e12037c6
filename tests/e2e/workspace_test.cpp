// The workspace as a user meets it: importing real files by the dialog and by dropping them,
// the file list with its statistics, closing and reopening, exporting and reading back.
#include <fstream>
#include <iterator>

#include "track_files.h"
#include "workspace_fixture.h"
#include "x_display.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

const std::string kGpxRide = real_file("gpx/cerknicko-jezero.gpx");
const std::string kUntimedGpx = real_file("gpx/cerknicko-without-times.gpx");
const std::string kFitRun = real_file("fit/garmin-fenix-5-run.fit");

class WorkspaceFlow : public Workspace {
  protected:
    std::string stats() const {
        return wait_for(query(workspace::kStatsBar) + "?.innerText.trim()", "the statistics");
    }
    Json dialog_requests() const { return invoke("test_seam:dialog_requests")["value"]; }
};

TEST_F(WorkspaceFlow, ImportsByTheDialogAndByADropAndShowsEachTracksStatistics) {
    wait_for("document.body.innerText.includes('Drop GPX or FIT files here')", "the empty state");
    EXPECT_NE(page_text().find("No files imported"), std::string::npos);
    save_screenshot("workspace-empty");

    queue_dialog_answers(Json::array({Json::array({kGpxRide, kFitRun})}));
    click_button("Import GPX or FIT Files");
    wait_for_rows(2);
    const Json open = dialog_requests().back();
    EXPECT_EQ(open["multiple"], true);
    EXPECT_EQ(open["filters"],
              Json::parse(R"([{"name":"GPX and FIT files","extensions":["gpx","fit"]}])"));

    // The last file of the batch is the one shown.
    EXPECT_EQ(stats(), "Distance\n161 m\nDuration\n00:57\nElevation\n6 m\nActivity\nRun");
    EXPECT_EQ(title(), "Run");
    EXPECT_EQ(file_rows(),
              Json::array({"ACTIVE LOG #8\nAug 5, 2010 - 4.6 km", "Run\nJun 11, 2017 - 161 m"}));

    // A drop: only the track file of it is imported, and it becomes the selected one.
    invoke("test_seam:drop_files", {{"paths", {kUntimedGpx, real_file("MANIFEST.md")}}});
    wait_for_rows(3);
    wait_for(query_all(file_list::kRowButton) + "[2].dataset.active === 'true'",
             "the dropped file selected");
    // Only a few of its points have a time.
    EXPECT_EQ(stats(), "Distance\n4.6 km\nDuration\n00:57\nElevation\n260 m\nActivity\nUnknown");
    EXPECT_EQ(notifications(), Json::array());
    save_screenshot("workspace-three-files");

    // Ctrl+B folds the sidebar to its rail and opens it again.
    session->press_keys({std::string(kControlKey), "b"});
    wait_for(query(file_list::kFoldedSidebar), "the folded sidebar");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // its 200 ms transition
    save_screenshot("workspace-sidebar-rail");
    session->press_keys({std::string(kControlKey), "b"});
    wait_for(query(file_list::kOpenSidebar), "the open sidebar");

    // F1 is taken by the page, whatever has the focus.
    session->execute(R"JS(
        window.f1 = null;
        document.addEventListener('keydown', (event) => {
          if (event.key === 'F1') setTimeout(() => { window.f1 = event.defaultPrevented; });
        }, { capture: true });
    )JS");
    session->press_keys({std::string(kF1Key)});
    EXPECT_EQ(wait_for("window.f1 !== null && String(window.f1)", "the F1 key"), "true");
}

TEST_F(WorkspaceFlow, ClosesAFileAndReopensItFromTheRecentList) {
    queue_dialog_answers(Json::array({Json::array({kGpxRide})}));
    click_button("Import GPX or FIT Files");
    wait_for_rows(1);
    stats();
    const std::string name = title();

    close_file_row(name);
    wait_for("document.body.innerText.includes('Drop GPX or FIT files here')",
             "the empty state again");
    wait_for("document.body.innerText.includes('Recent files')", "the recent list");
    save_screenshot("workspace-recent-files");

    queue_dialog_answers(Json::array({Json::array({kGpxRide})}));
    click_button(name);
    wait_for_rows(1);
    const Json reopen = dialog_requests().back();
    EXPECT_EQ(reopen["multiple"], false);
    EXPECT_EQ(reopen["defaultPath"], kGpxRide);
    EXPECT_EQ(reopen["title"], "Select the file again to open it");
    EXPECT_EQ(title(), name);

    // Stored for the next start: the newest first, the path once.
    std::ifstream stored(harness.data_folder() / "recent-files.json");
    const Json recent = Json::parse(stored)["recent"];
    ASSERT_EQ(recent.size(), 1u) << recent;
    EXPECT_EQ(recent[0]["path"], kGpxRide);
    EXPECT_EQ(recent[0]["name"], name);
}

TEST_F(WorkspaceFlow, ExportsBothFormatsWithTheirWarningsAndReadsThemBack) {
    queue_dialog_answers(Json::array({Json::array({kUntimedGpx, kGpxRide})}));
    click_button("Import GPX or FIT Files");
    wait_for_rows(2);
    const std::string ride_stats = stats();

    // The timed ride as FIT, beside the Documents folder's default.
    const std::string fit_out = (harness.documents_folder() / "ride.fit").string();
    queue_dialog_answers(Json::array({Json::array({fit_out})}));
    click_button("Export");
    click_button("FIT (.fit)");
    wait_for(query(notice::kNotification), "the export's notification");
    EXPECT_EQ(notifications(), Json::array({"File exported successfully"}));
    const Json save = dialog_requests().back();
    EXPECT_EQ(save["kind"], "save");
    EXPECT_EQ(save["defaultPath"], real_file("gpx") + "/" + title() + "_cobblestrand.fit");
    EXPECT_EQ(save["filters"], Json::parse(R"([{"name":"FIT","extensions":["fit"]}])"));
    click_notification_button("Open in Finder");
    const Json asked = opened();
    ASSERT_FALSE(asked.empty()) << "the file was never handed to the opener";
    EXPECT_EQ(asked.back(), (Json{{"reveal", {fit_out}}}));

    // The untimed track as GPX: written, with one warning per untimed point.
    session->click(file_list::row_button_at(1));
    wait_for(query_all(file_list::kRowButton) + "[0].dataset.active === 'true'",
             "the untimed track");
    stats();
    const std::string gpx_out = (harness.documents_folder() / "untimed.gpx").string();
    queue_dialog_answers(Json::array({Json::array({gpx_out})}));
    click_button("Export");
    click_button("GPX (.gpx)");
    // Its text and, however many warnings, its size within the window's, read at once (it may still
    // be sliding in).
    const Json shown = wait_for(
        "(() => { const toast = [..." + query_all(notice::kNotification) +
            "].find((t) => t.innerText.includes('warnings'));"
            " if (!toast) return null; const r = toast.getBoundingClientRect();"
            " return { text: toast.innerText, height: r.height, window: innerHeight }; })()",
        "the warnings");
    ASSERT_TRUE(shown.is_object());
    const std::string warning = shown.value("text", "");
    EXPECT_NE(warning.find("File exported with warnings"), std::string::npos);
    EXPECT_NE(
        warning.find(
            "Segment 2, point 1: missing timestamp (Strava requires timestamps), Segment 2, point 2:"),
        std::string::npos);
    EXPECT_EQ(warning.find("Open in Finder"), std::string::npos);
    save_screenshot("workspace-export-warnings");
    EXPECT_LT(shown.value("height", 1e9), shown.value("window", 0.0) / 2) << shown.dump();

    // Both read back as tracks of their own.
    queue_dialog_answers(Json::array({Json::array({fit_out, gpx_out})}));
    click_button("Import");
    wait_for_rows(4);
    session->click(file_list::row_button_at(3));
    wait_for(query_all(file_list::kRowButton) + "[2].dataset.active === 'true'", "the FIT file");
    const std::string fit_stats = stats();
    // Same distance and duration as the ride it was written from.
    EXPECT_EQ(fit_stats.substr(0, fit_stats.find("Elevation")),
              ride_stats.substr(0, ride_stats.find("Elevation")))
        << file_rows();
}

// A name typed without an extension: the dialog comes back with the format's extension added, and
// its question whether to replace a file is about the file then written.
TEST_F(WorkspaceFlow, ANameTypedWithoutAnExtensionGoesBackToTheDialogWithTheFormats) {
    queue_dialog_answers(Json::array({Json::array({kGpxRide})}));
    click_button("Import GPX or FIT Files");
    wait_for_rows(1);
    stats();
    const std::filesystem::path typed = harness.documents_folder() / "lake";
    const std::filesystem::path written = harness.documents_folder() / "lake.gpx";
    const std::size_t asked_before = dialog_requests().size();
    queue_dialog_answers(
        Json::array({Json::array({typed.string()}), Json::array({written.string()})}));
    click_button("Export");
    click_button("GPX (.gpx)");
    EXPECT_EQ(notification("export"), "File exported successfully\nOpen in Finder");
    const Json asked = dialog_requests();
    ASSERT_EQ(asked.size(), asked_before + 2);
    EXPECT_EQ(asked.back()["kind"], "save");
    EXPECT_EQ(asked.back()["defaultPath"], written.string());
    EXPECT_EQ(asked.back()["filters"], Json::parse(R"([{"name":"GPX","extensions":["gpx"]}])"));
    EXPECT_FALSE(std::filesystem::exists(typed));
    std::ifstream file(written);
    const std::string gpx((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_NE(gpx.find("<name>ACTIVE LOG #8</name>"), std::string::npos);
}

// The same in the shell's own save dialog, as a user meets it: the name typed without an
// extension comes back with it, and the dialog asks before replacing the file of that name; a
// "no" to that leaves the file as it was.
TEST_F(WorkspaceFlow, TheSaveDialogAsksBeforeReplacingTheFileOfTheNameWithTheExtensionAdded) {
    // The dialog opens in the folder of the file the track came from.
    const std::filesystem::path ride = harness.documents_folder() / "cerknicko-jezero.gpx";
    std::filesystem::copy_file(kGpxRide, ride);
    queue_dialog_answers(Json::array({Json::array({ride.string()})}));
    click_button("Import GPX or FIT Files");
    wait_for_rows(1);
    stats();
    const std::filesystem::path existing = harness.documents_folder() / "lake.gpx";
    std::ofstream(existing) << "an earlier export";
    const auto contents = [&] {
        std::ifstream file(existing);
        return std::string((std::istreambuf_iterator<char>(file)),
                           std::istreambuf_iterator<char>());
    };
    const XDisplay screen(harness.display());
    const auto wait_for_windows = [&](int count, std::string_view what) {
        for (int attempt = 0; attempt < 200 && screen.window_count() != count; ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_EQ(screen.window_count(), count) << what;
        // The dialog takes keys once it has drawn itself.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    };
    const std::size_t asked_before = dialog_requests().size();

    click_button("Export");
    click_button("GPX (.gpx)");
    wait_for_windows(2, "the save dialog");
    screen.press_keys_in_top_window({"Control_L+a", "l", "a", "k", "e", "Return"});
    // The dialog again, with the extension added to the name.
    for (int attempt = 0; attempt < 200 && dialog_requests().size() < asked_before + 2; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const Json asked = dialog_requests();
    ASSERT_EQ(asked.size(), asked_before + 2) << asked;
    EXPECT_EQ(asked.back()["defaultPath"], existing.string());
    EXPECT_EQ(asked.back()["confirmsOverwrite"], true);
    wait_for_windows(2, "the save dialog again");
    screen.press_keys_in_top_window({"Return"});
    wait_for_windows(3, "the question whether to replace lake.gpx");
    // No: back in the dialog, the file untouched.
    screen.press_keys_in_top_window({"Escape"});
    wait_for_windows(2, "the save dialog after the question");
    EXPECT_EQ(contents(), "an earlier export");

    // Yes, the question's default.
    screen.press_keys_in_top_window({"Return"});
    wait_for_windows(3, "the question again");
    screen.press_keys_in_top_window({"Return"});
    EXPECT_EQ(notification("export"), "File exported successfully\nOpen in Finder");
    EXPECT_EQ(screen.window_count(), 1);
    EXPECT_NE(contents().find("<name>ACTIVE LOG #8</name>"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(harness.documents_folder() / "lake"));
}

TEST_F(WorkspaceFlow, AFileThatCannotBeImportedSaysWhy) {
    const std::string missing = (harness.scratch() / "gone.gpx").string();
    queue_dialog_answers(
        Json::array({Json::array({real_file("fit/activity-unexpected-eof.fit"), missing})}));
    click_button("Import GPX or FIT Files");
    wait_for(query_all(notice::kNotification) + ".length === 2", "two notifications");
    // The newest on top.
    EXPECT_EQ(
        notifications(),
        Json::array(
            {"Failed to import file | The file is unavailable or access has expired. Use Import "
             "to select it again.",
             "Failed to import file | Truncated FIT file: missing data or checksum"}));
    EXPECT_EQ(file_rows(), Json::array());
    save_screenshot("workspace-import-failed");
}

// A file may name its track with anything, megabytes of it: the window shows the name shortened
// at once, and the recent list keeps the short form; the track keeps its whole name.
TEST_F(WorkspaceFlow, AHugeTrackNameIsShownAndRememberedShortened) {
    const std::filesystem::path file = harness.scratch() / "long-name.gpx";
    const std::string name(30'000'000, 'N');
    std::ofstream(file)
        << "<?xml version=\"1.0\"?><gpx version=\"1.1\" xmlns=\"http://www.topografix.com/GPX/1/1\">"
           "<trk><name>"
        << name
        << "</name><trkseg>"
           "<trkpt lat=\"46.0\" lon=\"14.0\"><time>2024-05-01T10:00:00Z</time></trkpt>"
           "<trkpt lat=\"46.001\" lon=\"14.001\"><time>2024-05-01T10:01:00Z</time></trkpt>"
           "</trkseg></trk></gpx>";
    const auto started = std::chrono::steady_clock::now();
    queue_dialog_answers(Json::array({Json::array({file.string(), kGpxRide})}));
    click_button("Import GPX or FIT Files");
    wait_for_rows(2);
    shown_stats();
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15));
    const std::string row = file_rows()[0];
    EXPECT_LT(row.size(), 400u);
    EXPECT_EQ(row.substr(0, 10), "NNNNNNNNNN");

    // The recent list has both, the long one shortened, and does not grow at the next import.
    wait_for("document.body.innerText.includes('Recent files')", "the recent list");
    const auto recent_size = [this] {
        return std::filesystem::file_size(harness.data_folder() / "recent-files.json");
    };
    EXPECT_LT(recent_size(), 4'000u);
    queue_dialog_answers(Json::array({Json::array({kUntimedGpx})}));
    click_button("Import");
    wait_for_rows(3);
    EXPECT_LT(recent_size(), 4'000u);

    // Its name in a GPX export is the whole name.
    const Json exported =
        invoke("export_file",
               {{"trackId", "track_1"}, {"outputPath", (harness.scratch() / "out.gpx").string()}});
    ASSERT_TRUE(exported.contains("value")) << exported.dump().substr(0, 300);
    std::ifstream written(harness.scratch() / "out.gpx");
    const std::string text((std::istreambuf_iterator<char>(written)),
                           std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("<name>" + name + "</name>"), std::string::npos);
    save_screenshot("workspace-huge-track-name");
}

// A key held down repeats its press about 25 times a second after a short delay; each shortcut
// acts once for the whole hold, and again at the next press.
TEST_F(WorkspaceFlow, AHeldShortcutTogglesOnce) {
    wait_for(query(file_list::kSidebar), "the sidebar");
    // Every change of the sidebar's state and of the help sheet's, as the page shows them.
    session->execute(R"JS(
        const [sidebar, openHelpSheet] = arguments;
        const shown = () => document.querySelector(sidebar).dataset.state + ' ' +
          (document.querySelector(openHelpSheet) ? 'help' : 'no help');
        window.states = [shown()];
        new MutationObserver(() => { if (shown() !== states.at(-1)) states.push(shown()); })
          .observe(document.body, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-state'] });
        window.repeats = 0;
        window.addEventListener('keydown', (event) => { if (event.repeat) repeats += 1; }, true);
    )JS",
                     Json::array({file_list::kSidebar, help::kOpenSheet}));
    const XDisplay screen(harness.display());
    screen.hold_keys_in_program_window({"Control_L", "b"}, 1500);
    wait_for(query(file_list::kSidebar) + ".dataset.state === 'collapsed'", "the folded sidebar");
    screen.hold_keys_in_program_window({"F1"}, 1500);
    wait_for(query(help::kOpenSheet), "the help sheet");
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    EXPECT_GT(session->execute("return repeats;").get<int>(), 10)
        << "the keys were not held long enough to repeat";
    EXPECT_EQ(session->execute("return states;"),
              Json::array({"expanded no help", "collapsed no help", "collapsed help"}));
    save_screenshot("workspace-held-shortcuts");

    screen.hold_keys_in_program_window({"F1"}, 50);
    screen.hold_keys_in_program_window({"Control_L", "b"}, 50);
    wait_for("states.length === 5 && states", "the next presses");
    EXPECT_EQ(session->execute("return states.slice(3);"),
              Json::array({"collapsed no help", "expanded no help"}));
}

// The lake walk with one point of the middle of a segment thrown off the earth, as a receiver or a
// file may throw it: the sidebar and the statistics read the length of the walk without the point,
// which the map and the charts show, not thousands of kilometres nor no distance at all.
TEST_F(WorkspaceFlow, AWalkWithAPointOffTheEarthReadsTheLengthOfTheWalkWithoutIt) {
    constexpr std::size_t kThrownPoint = 150;
    const std::filesystem::path without = harness.scratch() / "lake-walk-without-the-point.gpx";
    write_without_point(kGpxRide, without, kThrownPoint);
    Json paths = Json::array({without.string()});
    for (const auto& [attribute, value] :
         {std::pair{"lat", "91"}, std::pair{"lon", "1e20"}, std::pair{"lat", "NaN"}}) {
        const std::filesystem::path path =
            harness.scratch() / ("lake-walk-at-" + std::string(attribute) + "-" + value + ".gpx");
        write_with_point_moved(kGpxRide, path, kThrownPoint, attribute, value);
        paths.push_back(path.string());
    }
    queue_dialog_answers(Json::array({paths}));
    click_button("Import GPX or FIT Files");
    wait_for_rows(paths.size());

    const Json rows = file_rows();
    EXPECT_EQ(rows[0], "ACTIVE LOG #8\nAug 5, 2010 - 4.6 km");
    for (std::size_t row = 1; row < rows.size(); ++row)
        EXPECT_EQ(rows[row], rows[0]) << paths[row];
    for (std::size_t row = 0; row < paths.size(); ++row) {
        session->click(file_list::row_button_at(static_cast<int>(row) + 1));
        wait_for(query(file_list::row_button_at(static_cast<int>(row) + 1)) +
                     "?.dataset.active === 'true'",
                 "the walk selected");
        const std::string shown = shown_stats();
        EXPECT_EQ(shown.substr(0, shown.find("\nElevation")),
                  "Distance\n4.6 km\nDuration\n01:59:50")
            << paths[row];
    }
    save_screenshot("workspace-walk-with-a-point-at-lat-nan");
}

// In the smallest window a batch of ten rides fills more than the sidebar's list shows: the last
// one, which is selected, is scrolled into the list, above the footer with its buttons.
TEST_F(WorkspaceFlow, TheSelectedNewRowIsInViewAfterAnImport) {
    session->set_window_size(800, 600);
    wait_for("innerWidth === 800 && innerHeight === 600", "the smallest window");
    const auto selected_row_in_list = [this] {
        return session->execute(
            R"JS(
            const [selectedRow, list, footer] =
              [...arguments].map((selector) => document.querySelector(selector).getBoundingClientRect());
            return selectedRow.top >= list.top && selectedRow.bottom <= list.bottom && selectedRow.bottom <= footer.top;
        )JS",
            Json::array({file_list::kSelectedRowButton, file_list::kList, file_list::kFooter}));
    };
    const std::vector<std::string> rides = {"gpx/Mojstrovka.gpx",
                                            "gpx/cerknicko-jezero.gpx",
                                            "gpx/cerknicko-without-times.gpx",
                                            "gpx/track_with_speed.gpx",
                                            "gpx/unicode.gpx",
                                            "gpx/gpx1.1_with_extensions.gpx",
                                            "fit/garmin-fenix-5-run.fit",
                                            "fit/garmin-edge-500-activity.fit",
                                            "fit/activity-small-fenix2-run.fit",
                                            "fit/sample-activity.fit"};
    Json paths = Json::array();
    for (const std::string& ride : rides)
        paths.push_back(real_file(ride));
    queue_dialog_answers(Json::array({paths}));
    click_button("Import GPX or FIT Files");
    wait_for_rows(rides.size());
    shown_stats();
    EXPECT_GT(session
                  ->execute("const list = " + query(file_list::kList) +
                            ";"
                            "return list.scrollHeight - list.clientHeight;")
                  .get<int>(),
              100)
        << "the rows fit the list without scrolling";
    EXPECT_EQ(
        session->execute("return " + query_all(file_list::kRowButton) + "[9].dataset.active;"),
        "true");
    EXPECT_EQ(selected_row_in_list(), true);
    save_screenshot("workspace-import-selected-row");

    // Back at the top, one more ride: the list scrolls down to it again.
    session->execute(query(file_list::kList) + ".scrollTop = 0;");
    queue_dialog_answers(Json::array({Json::array({kGpxRide})}));
    click_button("Import");
    wait_for_rows(rides.size() + 1);
    shown_stats();
    EXPECT_EQ(selected_row_in_list(), true);
}

}  // namespace
}  // namespace cobblestrand::e2e
