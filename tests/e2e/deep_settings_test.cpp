// A settings file that holds a value nested far deeper than any setting: the program starts,
// shows its page and keeps running, reads that file as empty, and writes no file larger than it.
#include <signal.h>

#include <array>
#include <filesystem>

#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

struct SettingsFile {
    const char* name;
    const char* key;  // the one the page reads as it starts
};

constexpr std::array<SettingsFile, 3> kSettingsFiles = {{
    {"settings.json", "language"},
    {"onboarding.json", "completed"},
    {"recent-files.json", "recent"},
}};

void PrintTo(const SettingsFile& file, std::ostream* out) { *out << file.name; }

class DeepSettingsFile : public Workspace, public ::testing::WithParamInterface<SettingsFile> {
  protected:
    void before_start() override {
        Workspace::before_start();
        const std::string opened(200'000, '[');
        seeded_ = std::string(R"({")") + GetParam().key + R"(":)" + opened +
                  std::string(opened.size(), ']') + "}";
        harness.seed_setting(GetParam().name, seeded_);
    }

    // The seeded file is never written larger than it was, and whatever else is written stays as
    // small as the program's own settings are.
    void expect_no_file_grew(std::string_view when) const {
        for (const auto& [name, key] : kSettingsFiles) {
            std::error_code missing;
            const auto size = std::filesystem::file_size(harness.data_folder() / name, missing);
            if (missing) {
                continue;
            }
            EXPECT_LE(size, name == std::string_view(GetParam().name) ? seeded_.size() : 4096u)
                << name << " " << when;
        }
    }
    void expect_running() const {
        const pid_t program = harness.program_pid();
        if (program > 0) {
            EXPECT_EQ(::kill(program, 0), 0) << "the program is gone";
        }
        EXPECT_TRUE(invoke("list_files").contains("value"));
    }

    std::string seeded_;
};

TEST_P(DeepSettingsFile, ThePageShowsTheProgramKeepsRunningAndNoFileGrows) {
    // The page reads every settings file as it starts: its language, the welcome's state and the
    // recent files.
    wait_for("document.body.innerText.includes('No files imported')", "the empty workspace");
    if (std::string_view(GetParam().name) == "onboarding.json") {
        // Read as empty, the onboarding state is that of a first start.
        wait_for("[..." + query_all(common::kDialogOrAlertDialog) +
                     "].some((d) => "
                     "d.innerText.includes('Welcome to Cobblestrand'))",
                 "the welcome card");
    }
    save_screenshot(std::string("deep-") + GetParam().name);
    expect_running();
    expect_no_file_grew("after the start");

    // An import saves the recent files.
    const std::string track = real_file("gpx/cerknicko-jezero.gpx");
    invoke("test_seam:drop_files", {{"paths", {track}}});
    wait_for_rows(1);
    std::string recent;
    for (int i = 0; i < 200 && recent.find("cerknicko-jezero.gpx") == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
        std::ifstream in(harness.data_folder() / "recent-files.json");
        recent.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    EXPECT_NE(recent.find("cerknicko-jezero.gpx"), std::string::npos) << recent.substr(0, 200);
    expect_running();
    expect_no_file_grew("after an import");
}

INSTANTIATE_TEST_SUITE_P(EachFile, DeepSettingsFile, ::testing::ValuesIn(kSettingsFiles),
                         [](const ::testing::TestParamInfo<SettingsFile>& info) {
                             std::string name = info.param.name;
                             for (char& c : name) {
                                 if (c == '.' || c == '-') c = '_';
                             }
                             return name;
                         });

}  // namespace
}  // namespace cobblestrand::e2e
