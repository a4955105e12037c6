// The page started afresh while the program runs: reloaded, or its web process ended. The back
// end still holds the open tracks with their edits; the window shows them again.
#include <signal.h>

#include <charconv>

#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

const std::string kLakeWalk = real_file("gpx/cerknicko-jezero.gpx");
const std::string kFitRun = real_file("fit/activity-small-fenix2-run.fit");

class PageRestart : public Workspace {
  protected:
    // The trimmed lake walk's statistics and its toolbar's undo label.
    void open_two_and_trim_the_first() {
        queue_dialog_answers(Json::array({Json::array({kLakeWalk, kFitRun})}));
        click_button("Import GPX or FIT Files");
        wait_for_rows(2);
        shown_stats();
        const Json trimmed =
            invoke("trim_track", {{"trackId", "track_1"}, {"cutIndex", 100}, {"fromStart", true}});
        ASSERT_TRUE(trimmed.contains("value")) << trimmed;
        trimmed_rows = file_rows();
        // The row of the trimmed walk shows its new distance once the list has its summary.
        trimmed_rows[0] = trimmed["value"]["summary"]["name"].get<std::string>() +
                          "\nAug 5, 2010 - " +
                          format_km(trimmed["value"]["summary"]["distance_meters"].get<double>());
    }
    static std::string format_km(double meters) {
        char text[32];
        const auto end =
            std::to_chars(text, text + sizeof text, meters / 1000.0, std::chars_format::fixed, 1)
                .ptr;
        return std::string(text, end) + " km";
    }
    // After a restart: both rows again, in their order, none selected, the notice said once; the
    // trimmed walk shows its trim and offers to undo it.
    void expect_both_tracks_back(const std::string& screenshot) {
        wait_for_page_again();
        wait_for_rows(2);
        EXPECT_EQ(file_rows(), trimmed_rows);
        EXPECT_EQ(
            session->execute("return " + query_all(file_list::kSelectedRowButton) + ".length;"), 0);
        EXPECT_NE(page_text().find("Select a file from the sidebar"), std::string::npos);
        notification("The view was restored");
        save_screenshot(screenshot);

        click_found(query_all(file_list::kRowButton) + "[0]", "the walk's row");
        const std::string stats = shown_stats();
        const std::string walk_row = trimmed_rows[0];
        EXPECT_EQ(stats.substr(0, stats.find("\nDuration")),
                  "Distance\n" + walk_row.substr(walk_row.rfind(" - ") + 3));
        wait_for(query(toolbar::enabled_button("Undo")), "Undo offered for the trim");
    }
    void wait_for_page_again() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < deadline) {
            try {
                if (session->execute(
                        "return document.readyState === 'complete' && !!window.__COBBLESTRAND_BRIDGE__ && "
                        "!window.__beforeRestart;") == true) {
                    break;
                }
            } catch (const WebDriverError&) {
                // The page is on its way.
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        harness.wait_for_page(*session);
        record_notifications();
    }
    Json trimmed_rows;
};

TEST_F(PageRestart, AReloadListsEveryOpenTrackAgainWithItsEdits) {
    open_two_and_trim_the_first();
    session->execute("window.__beforeRestart = true; setTimeout(() => location.reload());");
    expect_both_tracks_back("page-restart-after-reload");
}

TEST_F(PageRestart, AnEndedWebProcessIsStartedAgainWithEveryOpenTrack) {
    open_two_and_trim_the_first();
    session->execute("window.__beforeRestart = true;");
    const std::vector<pid_t> processes = harness.web_process_pids();
    ASSERT_FALSE(processes.empty());
    for (const pid_t pid : processes)
        ::kill(pid, SIGKILL);
    // The driver drops its session with the page; a new one finds the window as it is.
    for (int attempt = 0; attempt < 400; ++attempt) {
        try {
            session->execute("return 1;");
        } catch (const WebDriverError& error) {
            if (std::string_view(error.what()).find("invalid session id") != std::string_view::npos)
                break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    session.reset();  // the driver has ended it already
    session = harness.reconnect_to_program();
    expect_both_tracks_back("page-restart-after-crash");
    EXPECT_NE(harness.program_log().find("the web view's process ended unexpectedly"),
              std::string::npos);
}

}  // namespace
}  // namespace cobblestrand::e2e
