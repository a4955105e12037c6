// What opens over the workspace, in each of the four languages: the settings dialog, also with
// its alert, in the smallest window (800 x 600) and the one the program opens with (1200 x 800);
// the welcome card, the help sheet, the metadata panel, the export menu, the merge panel and a
// notice in the smallest. Each stands inside the window, and every text and control in it can be
// brought into view the way a user can, by scrolling what scrolls.
#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

const std::string kLakeRide = real_file("gpx/cerknicko-jezero.gpx");
const std::string kFitRun = real_file("fit/garmin-fenix-5-run.fit");

// For the element that the selector finds: its box in the window (left, top, right, bottom) and
// what of it cannot be reached. Each text and control is brought into view, and counts as out of
// reach when that scrolled something a user cannot scroll, or when it then does not stand whole
// inside the window and on top there.
constexpr std::string_view kReach = R"JS(
    const [selector, textsAndControls] = arguments;
    const root = document.querySelector(selector);
    if (!root) return null;
    const boxOf = (element) => {
      const box = element.getBoundingClientRect();
      return [box.left, box.top, box.right, box.bottom].map(Math.round);
    };
    const userScrolls = (element) => /auto|scroll/.test(getComputedStyle(element).overflowY + getComputedStyle(element).overflowX);
    const outOfReach = [];
    for (const part of root.querySelectorAll(textsAndControls)) {
      if (part.getClientRects().length === 0) continue;
      const ancestors = [];
      for (let element = part.parentElement; element; element = element.parentElement)
        ancestors.push([element, element.scrollTop, element.scrollLeft]);
      part.scrollIntoView({ block: 'nearest', inline: 'nearest' });
      let why = null;
      for (const [element, top, left] of ancestors) {
        if ((element.scrollTop !== top || element.scrollLeft !== left) && !userScrolls(element)) {
          why = 'scrolled a ' + element.tagName + ' that does not scroll';
          element.scrollTop = top;
          element.scrollLeft = left;
        }
      }
      // Half a pixel of slack: boxes fall between pixels.
      const box = part.getBoundingClientRect();
      const onTop = document.elementFromPoint(box.left + box.width / 2, box.top + Math.min(box.height / 2, 8));
      if (box.left < -0.5 || box.top < -0.5 || box.right > innerWidth + 0.5 || box.bottom > innerHeight + 0.5)
        why ??= 'outside the window';
      else if (!onTop || !(part.contains(onTop) || onTop.contains(part)))
        why ??= 'under ' + (onTop ? onTop.tagName + ' ' + (onTop.innerText || '').trim().slice(0, 30) : 'nothing');
      if (why !== null)
        outOfReach.push((part.innerText || part.getAttribute('aria-label') || part.tagName).trim().slice(0, 40) +
                        ' at ' + JSON.stringify(boxOf(part)) + ': ' + why);
    }
    return { box: boxOf(root), outOfReach };
)JS";

class WindowFit : public Workspace, public ::testing::WithParamInterface<std::string> {
  protected:
    void before_start() override {
        Workspace::before_start();
        harness.seed_setting("settings.json", R"({"language": ")" + GetParam() + R"("})");
    }

    void size_window(int width, int height) {
        session->set_window_size(width, height);
        wait_for("innerWidth === " + std::to_string(width) +
                     " && innerHeight === " + std::to_string(height),
                 "the window's size");
        window_ = {width, height};
    }

    // Once what the selector finds has come to rest: a box measured while it slides in is off.
    // Each look waits for frames to be drawn, which is what moves an animation on.
    void wait_until_still(std::string_view selector) const {
        const std::string box =
            "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() =>"
            " done(JSON.stringify(document.querySelector(" +
            quoted(selector) + ")?.getBoundingClientRect()))));";
        std::string before;
        for (int still = 0, looks = 0; still < 3 && looks < 100; ++looks) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const std::string now = session->execute_async(box);
            still = now == before ? still + 1 : 0;
            before = now;
        }
    }

    // Checks the element that the selector finds, as `what`, and keeps a screenshot of it.
    void expect_in_reach(const std::string& what, std::string_view selector) const {
        wait_until_still(selector);
        const std::string name = GetParam() + " " + what + " at " + std::to_string(window_.first) +
                                 " x " + std::to_string(window_.second);
        const Json found = session->execute(std::string(kReach),
                                            Json::array({selector, common::kTextsAndControls}));
        ASSERT_FALSE(found.is_null()) << name << ": nothing found by " << selector;
        const Json& box = found["box"];
        EXPECT_TRUE(box[0] >= 0 && box[1] >= 0 && box[2] <= window_.first &&
                    box[3] <= window_.second)
            << name << " stands at " << box << ", outside the window";
        EXPECT_EQ(found["outOfReach"], Json::array()) << name;
        save_screenshot("fit-" + GetParam() + "-" + what + "-" + std::to_string(window_.first));
    }

    // The sidebar's footer buttons, by place: the labels are in the language under test.
    void press_footer_button(int index) const {
        session->execute(query_all(file_list::kFooterButton) + "[" + std::to_string(index) +
                         "].click();");
    }
    void open_settings() const {
        press_footer_button(2);
        wait_for(query(settings::kTitle), "the settings dialog");
    }
    void close_with_escape(std::string_view gone) const {
        session->press_keys({std::string(kEscapeKey)});
        wait_for("!document.querySelector(" + quoted(gone) + ")", "it closed");
    }

    std::pair<int, int> window_{1200, 800};
};

constexpr std::pair<int, int> kWindowSizes[] = {{800, 600}, {1200, 800}};

TEST_P(WindowFit, TheSettingsDialogWithAndWithoutItsAlert) {
    for (const auto& [width, height] : kWindowSizes) {
        size_window(width, height);
        open_settings();
        expect_in_reach("settings", common::kDialog);
        close_with_escape(common::kDialog);
    }

    // The alert shows once saving the consent has failed: the settings file has become a folder.
    std::filesystem::remove(harness.data_folder() / "settings.json");
    std::filesystem::create_directory(harness.data_folder() / "settings.json");
    for (const auto& [width, height] : kWindowSizes) {
        size_window(width, height);
        open_settings();
        wait_for("(() => { const box = " + query(settings::kAnalyticsSwitch) +
                     "; return box && !box.disabled; })()",
                 "the analytics switch");
        session->click(settings::kAnalyticsSwitch);
        wait_for(query(common::kAlertInDialog), "the consent alert");
        expect_in_reach("settings-alert", common::kDialog);
        close_with_escape(common::kDialog);
    }
}

TEST_P(WindowFit, TheCardsSheetsPanelsAndNoticesInTheSmallestWindow) {
    size_window(800, 600);
    session->press_keys({std::string(kF1Key)});
    wait_for(query(help::kSheet), "the help sheet");
    expect_in_reach("help", help::kSheet);
    // Its first button replays the welcome.
    session->execute(query(help::kSheetButton) + ".click();");
    wait_for(query(onboarding::kWelcomeCard), "the welcome card");
    expect_in_reach("welcome", onboarding::kWelcomeCard);
    session->execute(query_all(onboarding::kWelcomeCardButton) + "[1].click();");
    wait_for("!" + query(onboarding::kWelcomeCard), "the welcome card closed");

    queue_dialog_answers(Json::array({Json::array({kLakeRide, kFitRun})}));
    press_footer_button(0);
    wait_for_rows(2);
    shown_stats();
    session->click(metadata_panel::kOpener);
    wait_for(query(metadata_panel::kPanel), "the metadata panel");
    expect_in_reach("metadata", common::kPopoverContent);
    close_with_escape(metadata_panel::kPanel);

    session->click(workspace::kExportButton);
    wait_for(query(common::kMenu), "the export menu");
    expect_in_reach("export", common::kMenu);
    close_with_escape(common::kMenu);

    session->click(toolbar::tool_button("merge"));
    session->click(file_list::row_button_at(1));
    wait_for(query(merge::kSummary), "the merge preview");
    expect_in_reach("merge", merge::kPanel);

    // The notice of a file that is gone, with its long description.
    queue_dialog_answers(Json::array({Json::array({(harness.scratch() / "gone.gpx").string()})}));
    press_footer_button(0);
    wait_for(query(notice::kWithDescription), "the notice");
    expect_in_reach("notice", notice::kNotification);
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowFit, ::testing::Values("en", "de", "fr", "es"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace cobblestrand::e2e
