// The program in a folder of its own whose web process extension is not the one built with it, as
// an update leaves it (it replaces only the program) or a failed copy: the page shows, a dropped
// real ride is listed and drawn with its statistics, and the extension takes no big answers.
#include <stdlib.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <thread>

#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;
using namespace std::chrono_literals;

const std::string kRealRide = real_file("fit/garmin-edge-500-activity.fit");

// A copy of the program's folder: the program, resources/ and web-extensions/ with `extension`
// in it, cut to its first `extension_bytes` when given.
struct ProgramFolder {
    ProgramFolder(const std::filesystem::path& extension,
                  std::optional<std::uintmax_t> extension_bytes) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cobblestrand-folder-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw WebDriverError("cannot make a folder for the program's copy");
        }
        folder = pattern;
        const std::filesystem::path built = std::filesystem::path(COBBLESTRAND_E2E_PROGRAM);
        program = folder / built.filename();
        std::filesystem::copy_file(built, program);
        std::filesystem::copy(built.parent_path() / "resources", folder / "resources",
                              std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(folder / "web-extensions");
        const auto module = folder / "web-extensions" / "libcobblestrand_web_extension.so";
        std::filesystem::copy_file(extension, module);
        if (extension_bytes) {
            std::filesystem::resize_file(module, *extension_bytes);
        }
    }
    ~ProgramFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    ProgramFolder(const ProgramFolder&) = delete;
    ProgramFolder& operator=(const ProgramFolder&) = delete;

    std::filesystem::path folder;
    std::filesystem::path program;
};

class ProgramFolderCopy : protected ProgramFolder, public Workspace {
  protected:
    ProgramFolderCopy(const std::filesystem::path& extension,
                      std::optional<std::uintmax_t> extension_bytes = {})
        : ProgramFolder(extension, extension_bytes),
          Workspace(program.string(), {"COBBLESTRAND_TEST_PAGE_RESTART_PAUSE_MS=100"}) {}

    // Drops the real ride on the window: it is listed and shown, with its map line, its charts
    // and its statistics drawn.
    void drop_real_ride() {
        invoke("test_seam:drop_files", {{"paths", {kRealRide}}});
        wait_for_rows(1);
        EXPECT_NE(shown_stats().find("Distance"), std::string::npos);
        wait_for(
            "(() => { const canvas = " + query(track_map::kTrackLineCanvas) +
                "; if (!canvas || canvas.width === 0) return false;"
                " const data = canvas.getContext('2d').getImageData(0, 0, canvas.width,"
                " canvas.height).data;"
                " for (let at = 3; at < data.length; at += 4) if (data[at] === 255) return true;"
                " return false; })()",
            "the ride's line on the map");
        wait_for("(" + charts::in_view_drawn_function() + ")()", "the ride's charts");
    }

    Json hand_overs() const { return invoke("test_seam:answer_hand_overs")["value"]; }
};

class OtherBuildExtension : public ProgramFolderCopy {
  protected:
    OtherBuildExtension() : ProgramFolderCopy(COBBLESTRAND_OTHER_BUILD_EXTENSION_MODULE) {}
};

TEST_F(OtherBuildExtension, TakesNoBigAnswersAndTheRideIsStillDrawn) {
    // The extension is there: it keeps the message handler out of the page's frames.
    EXPECT_EQ(
        session->execute("const frame = document.createElement('iframe');"
                         " document.body.appendChild(frame);"
                         " const handlers = typeof frame.contentWindow.webkit.messageHandlers;"
                         " frame.remove(); return handlers;"),
        "undefined");
    drop_real_ride();
    save_screenshot("other-build-extension-ride");
    // Even the test seam cannot send it big answers.
    invoke("test_seam:answers_by_extension", {{"enabled", true}});
    const Json points = invoke("get_track_data", {{"trackId", "track_1"}});
    EXPECT_GT(points["value"].size(), 1'000u);
    EXPECT_EQ(hand_overs(), (Json{{"held", 0}, {"delivered", 0}, {"refused", 0}, {"columns", 0}}));
}

class DamagedExtension : public ProgramFolderCopy {
  protected:
    DamagedExtension() : ProgramFolderCopy(COBBLESTRAND_EXTENSION_MODULE, 8'000) {}

    // The page's process ends as it starts: the driver drops its session, and a new one finds
    // the window once it has its page.
    void SetUp() override {
        before_start();
        const auto deadline = started + 60s;
        for (bool launched = false; !session;) {
            try {
                session = launched ? harness.reconnect_to_program() : harness.start_program();
            } catch (const WebDriverError&) {
                if (std::chrono::steady_clock::now() > deadline) throw;
                std::this_thread::sleep_for(100ms);
            }
            launched = true;
        }
        shown_after = std::chrono::steady_clock::now() - started;
        record_notifications();
    }

    const std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    std::chrono::steady_clock::duration shown_after{};
};

TEST_F(DamagedExtension, ThePageShowsWithoutItAndADroppedRideIsDrawn) {
    EXPECT_LT(shown_after, 60s);
    wait_for("document.body.innerText.includes('No files imported')", "the empty workspace");
    drop_real_ride();
    save_screenshot("damaged-extension-ride");
    EXPECT_EQ(hand_overs()["delivered"], 0);
    EXPECT_NE(harness.program_log().find("it is loaded without the extension from now on"),
              std::string::npos)
        << harness.program_log();
    // Each time the page ended the window said so.
    EXPECT_EQ(invoke("test_seam:page_away_texts")["value"].size(), 2u);
}

}  // namespace
}  // namespace cobblestrand::e2e
