// The page started afresh while the program runs: reloaded, or its web process ended, once or
// again and again. The back end still holds the open tracks with their edits; the window shows
// them again, and says so while it has no page.
#include <signal.h>

#include <charconv>

#include "workspace_fixture.h"
#include "x_display.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;
using namespace std::chrono_literals;

const std::string kLakeWalk = real_file("gpx/cerknicko-jezero.gpx");
const std::string kFitRun = real_file("fit/activity-small-fenix2-run.fit");

// The pause after the second quick end in a row, doubling after each further one: short, so that
// many ends take seconds.
const std::string kPauseBase = "COBBLESTRAND_TEST_PAGE_RESTART_PAUSE_MS=100";

class PageRestart : public Workspace {
  protected:
    explicit PageRestart(std::vector<std::string> environment = {kPauseBase})
        : Workspace(COBBLESTRAND_E2E_PROGRAM, std::move(environment)) {}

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
    // Ends the page's web process as the system ends one that runs out of memory; the driver
    // drops its session with the page.
    void end_page_process() {
        const std::vector<pid_t> processes = harness.web_process_pids();
        ASSERT_FALSE(processes.empty());
        for (const pid_t pid : processes)
            ::kill(pid, SIGKILL);
        for (int attempt = 0; attempt < 400; ++attempt) {
            try {
                session->execute("return 1;");
            } catch (const WebDriverError& error) {
                if (std::string_view(error.what()).find("invalid session id") !=
                    std::string_view::npos)
                    break;
            }
            std::this_thread::sleep_for(50ms);
        }
        session.reset();  // the driver has ended it already
    }
    // A new session finds the window as it is, once the page is there again.
    void reconnect() { session = harness.reconnect_to_program(); }

    // What the window shows now, kept as `name`.png: while it has no page, its message, alone and
    // centred on the window's dark background.
    void expect_page_away_message(const std::string& name) const {
        std::this_thread::sleep_for(300ms);  // the window draws it
        const auto image = XDisplay(harness.display()).capture_program_window();
        ASSERT_TRUE(image);
        save_png(*image, std::filesystem::path(COBBLESTRAND_E2E_ARTIFACTS) / (name + ".png"));
        // #0c191d everywhere but the text, whose light pixels stand around the window's middle.
        std::size_t background = 0;
        int left = image->width, right = -1, top = image->height, bottom = -1;
        for (int y = 0; y < image->height; ++y) {
            for (int x = 0; x < image->width; ++x) {
                const std::uint8_t* pixel =
                    &image->rgb[3 * (static_cast<std::size_t>(y) * image->width + x)];
                if (pixel[0] == 0x0c && pixel[1] == 0x19 && pixel[2] == 0x1d) ++background;
                if (pixel[0] + pixel[1] + pixel[2] > 3 * 128) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
            }
        }
        const double pixels = static_cast<double>(image->width) * image->height;
        EXPECT_GT(background / pixels, 0.97) << name << ".png";
        ASSERT_GE(right, left) << "no text in " << name << ".png";
        EXPECT_NEAR(left + right, image->width, 8) << name << ".png";
        EXPECT_NEAR(top + bottom, image->height, 8) << name << ".png";
        EXPECT_GT(right - left, 200) << name << ".png";
    }
    Json page_away_texts() const { return invoke("test_seam:page_away_texts")["value"]; }

    Json trimmed_rows;
};

const Json kEnglishMessage =
    Json::array({"The view stopped unexpectedly",
                 "It is starting again. Your open files and their edits are safe."});

TEST_F(PageRestart, AReloadListsEveryOpenTrackAgainWithItsEdits) {
    open_two_and_trim_the_first();
    session->execute("window.__beforeRestart = true; setTimeout(() => location.reload());");
    expect_both_tracks_back("page-restart-after-reload");
}

TEST_F(PageRestart, AnEndedWebProcessIsStartedAgainWithEveryOpenTrack) {
    open_two_and_trim_the_first();
    session->execute("window.__beforeRestart = true;");
    end_page_process();
    reconnect();
    expect_both_tracks_back("page-restart-after-crash");
    const std::string log = harness.program_log();
    EXPECT_NE(log.find("the web view's process ended unexpectedly"), std::string::npos);
    EXPECT_EQ(log.find("it is loaded again in"), std::string::npos) << "a pause after one end";
    EXPECT_EQ(page_away_texts(), Json::array({kEnglishMessage}));
}

// A page that runs out of memory again and again: each time it is loaded again, after a pause
// that grows from the second end on, and the window says meanwhile that the files are safe.
TEST_F(PageRestart, SevenEndsInARowEachBringThePageBackWithEveryOpenTrack) {
    open_two_and_trim_the_first();
    auto last_end = std::chrono::steady_clock::now();
    for (int end = 1; end <= 7; ++end) {
        if (end > 1) {
            std::this_thread::sleep_until(last_end + 5s);
        }
        session->execute("window.__beforeRestart = true;");
        last_end = std::chrono::steady_clock::now();
        end_page_process();
        if (end == 7) {
            expect_page_away_message("page-away-message");
        }
        reconnect();
        wait_for_rows(2);
    }
    expect_both_tracks_back("page-restart-after-seven-ends");
    EXPECT_LT(std::chrono::steady_clock::now() - last_end, 60s);
    EXPECT_EQ(page_away_texts(), Json(std::vector<Json>(7, kEnglishMessage)));
    // No pause after the first end; from the second on, one that doubles.
    std::string pauses;
    const std::string log = harness.program_log();
    constexpr std::string_view kPause = "it is loaded again in ";
    for (std::size_t at = log.find(kPause); at != std::string::npos; at = log.find(kPause, at + 1))
        pauses += log.substr(at + kPause.size(), log.find('\n', at) - at - kPause.size()) + ", ";
    EXPECT_EQ(pauses, "0.1 s, 0.2 s, 0.4 s, 0.8 s, 1.6 s, 3.2 s, ");
}

// The message is in the language of the page: the system's, until one is stored in the page's
// settings, as the settings dialog stores it. (With the shipped pauses: a second for the
// screenshot.)
class PageRestartOnAGermanSystem : public PageRestart {
  protected:
    PageRestartOnAGermanSystem() : PageRestart({"LC_MESSAGES=de_DE.UTF-8"}) {}
};

TEST_F(PageRestartOnAGermanSystem, TheWindowSaysSoInThePagesLanguage) {
    end_page_process();
    reconnect();
    const Json store = invoke("plugin:store|load", {{"path", "settings.json"}})["value"];
    invoke("plugin:store|set", {{"rid", store}, {"key", "language"}, {"value", "fr"}});
    invoke("plugin:store|save", {{"rid", store}});
    end_page_process();
    expect_page_away_message("page-away-message-fr");
    reconnect();
    EXPECT_EQ(page_away_texts(),
              Json::array({Json::array({"Die Ansicht wurde unerwartet beendet",
                                        "Sie startet neu. Deine geöffneten Dateien und ihre "
                                        "Änderungen sind sicher."}),
                           Json::array({"L’affichage s’est arrêté de façon inattendue",
                                        "Il redémarre. Vos fichiers ouverts et leurs "
                                        "modifications sont en sécurité."})}));
}

}  // namespace
}  // namespace cobblestrand::e2e
