// The first start as a new user sees it: the welcome card, the guided tour on the demo track that
// ships with the program, the end card, and the help sheet that replays it all.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

class Onboarding : public Workspace {
  protected:
    // A first start: no settings at all.
    void before_start() override {}

    std::string tour_title() const {
        return wait_for(query(onboarding::kTourStepTitle) + "?.innerText", "a step of the tour");
    }
    // Waits for the step and for its popover to stand still after moving in.
    void wait_for_step(std::string_view title) const {
        wait_for(query(onboarding::kTourStepTitle) + "?.innerText === " + quoted(title), title);
        std::string before;
        for (int still = 0; still < 3;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const std::string now =
                session->execute("return JSON.stringify(" + query(onboarding::kTourPopover) +
                                 "?.getBoundingClientRect());");
            still = now == before ? still + 1 : 0;
            before = now;
        }
    }
    // Next (or Done), pressed again until the tour has moved on: the library ignores a press while
    // a step is still moving in, which a busy machine stretches past the popover's standing still.
    // A press taken changes the title before the move ends, so a repeated press skips no step.
    void next_until(std::string_view moved_on, std::string_view what) const {
        const std::string script = "return !!(" + std::string(moved_on) + ");";
        for (int attempt = 0; attempt < 20; ++attempt) {
            try {
                session->click(onboarding::kTourNextButton);
            } catch (const WebDriverError&) {
                // The popover went away meanwhile.
            }
            for (int poll = 0; poll < 20; ++poll) {
                if (session->execute(script).get<bool>()) return;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        }
        ADD_FAILURE() << "the tour did not move on to " << what << "\npage: " << page_text();
    }
    void next_step(std::string_view title) const {
        next_until(query(onboarding::kTourStepTitle) + "?.innerText === " + quoted(title), title);
        wait_for_step(title);
    }
    std::string highlighted() const {
        return session->execute(
            "const e = " + query(onboarding::kTourHighlighted) +
            ";"
            "return e?.getAttribute('data-tour') ?? e?.getAttribute('data-tour-tool') ?? e?.id ?? '';");
    }
    // Anything of the tour library still on the page.
    int tour_leftovers() const {
        return session->execute(
            "return " + query_all(onboarding::kTourParts) +
            ".length + [...document.body.classList].filter((c) => c.startsWith('driver-')).length;");
    }
    // Whether onboarding.json says the welcome has been seen, given a moment to be written.
    bool onboarding_completed() const {
        for (int attempt = 0; attempt < 100; ++attempt) {
            std::ifstream in(harness.data_folder() / "onboarding.json");
            const Json stored = Json::parse(std::istreambuf_iterator<char>(in), {}, nullptr, false);
            if (stored.is_object() && stored.value("completed", false)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }
    void wait_for_dialog(std::string_view title) const {
        wait_for("[..." + query_all(common::kDialogOrAlertDialog) +
                     "].some((d) => d.innerText.includes(" + quoted(title) + "))",
                 std::string("the dialog ") + std::string(title));
    }
};

TEST_F(Onboarding, AFirstStartWalksThroughTheTourOnTheDemoTrackAndStartsFresh) {
    wait_for_dialog("Welcome to Cobblestrand");
    save_screenshot("onboarding-welcome");
    click_button("Start Tour");

    // The demo track is opened and selected, its map drawn, and the first step points at the map.
    wait_for_step("Your Track on the Map");
    EXPECT_EQ(file_rows().size(), 1U);
    EXPECT_NE(file_rows()[0].get<std::string>().find("Demo ride"), std::string::npos)
        << file_rows();
    EXPECT_EQ(highlighted(), "map-area");
    EXPECT_EQ(session->execute("return " + query(onboarding::kTourProgress) + ".innerText;"),
              "1 / 6");
    // Nothing was added to the recent files.
    EXPECT_EQ(page_text().find("Recent files"), std::string::npos) << page_text();
    save_screenshot("onboarding-tour-1-map");

    next_step("Data Charts");
    EXPECT_EQ(highlighted(), "charts-area");
    save_screenshot("onboarding-tour-2-charts");

    next_step("Editing Tools");
    EXPECT_EQ(highlighted(), "editing-toolbar");
    save_screenshot("onboarding-tour-3-toolbar");

    next_step("Try It: Detect GPS Spikes");
    EXPECT_EQ(highlighted(), "spike-detection");
    // This step has no Next: choosing the tool moves the tour on.
    EXPECT_EQ(session->execute("return " + query(onboarding::kTourNextButton) +
                               "?.offsetParent ?? null;"),
              nullptr);
    save_screenshot("onboarding-tour-4-spike");
    session->click(toolbar::button("Detect GPS spikes"));
    wait_for_step("Export Your Track");
    EXPECT_EQ(highlighted(), "export-button");
    EXPECT_NE(page_text().find("GPS Spike Detection"), std::string::npos);
    save_screenshot("onboarding-tour-5-export");

    next_step("You're All Set!");
    save_screenshot("onboarding-tour-6-finish");
    next_until("[..." + query_all(common::kDialogOrAlertDialog) +
                   "].some((d) => d.innerText.includes('Tour Complete!'))",
               "the end card");

    wait_for_dialog("Tour Complete!");
    EXPECT_EQ(tour_leftovers(), 0);
    // The tour put its tool away.
    EXPECT_EQ(page_text().find("GPS Spike Detection"), std::string::npos);
    save_screenshot("onboarding-end-card");
    click_button("Start Fresh");
    wait_for("document.body.innerText.includes('Drop GPX or FIT files here')",
             "the empty workspace");
    EXPECT_TRUE(file_rows().empty()) << file_rows();
    EXPECT_TRUE(onboarding_completed());
}

TEST_F(Onboarding,
       SkippedAtFirstTheHelpSheetReplaysItItsBadgesOpenTheirCardsAndTheDemoTrackShowsItsSpikes) {
    wait_for_dialog("Welcome to Cobblestrand");
    click_button("Skip");
    wait_for("!" + query(common::kDialog), "the welcome card gone");
    EXPECT_TRUE(onboarding_completed());

    session->press_keys({std::string(kF1Key)});
    wait_for_dialog("Help & Tools Guide");
    const Json cards = session->execute("return [..." + query_all(help::kCardTitle) +
                                        "].map((h) => h.innerText);");
    // A card for each of the seven tools and one for export.
    EXPECT_EQ(cards.size(), 8U) << cards;
    save_screenshot("onboarding-help-sheet");
    click_button("Replay walkthrough");
    wait_for_dialog("Welcome to Cobblestrand");
    click_button("Start Tour");
    wait_for_step("Your Track on the Map");
    session->press_keys({std::string(kEscapeKey)});
    wait_for_dialog("Tour Complete!");
    click_button("Keep Demo Data");
    wait_for("!" + query(common::kDialogOrAlertDialog), "the end card gone");
    EXPECT_EQ(tour_leftovers(), 0);

    // A tool's help badge, shown under the pointer, opens the sheet at that tool's card.
    const Json badge =
        wait_for(query(toolbar::tool_help_badge("crop")), "the crop tool's help badge");
    const Json tool = session->execute(
        "const r = " + query(toolbar::tool("crop")) +
        ".getBoundingClientRect();"
        "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];");
    session->pointer_actions(
        Json::array({{{"type", "pointerMove"}, {"x", tool[0]}, {"y", tool[1]}, {"duration", 0}}}));
    session->click_element(badge);
    wait_for_dialog("Help & Tools Guide");
    wait_for("(() => { const card = " + query(help::tool_card("crop")) +
                 "?.getBoundingClientRect();"
                 " const sheet = " +
                 query(help::kSheet) +
                 ".getBoundingClientRect();"
                 " return card && Math.abs(card.top - sheet.top) < 120; })()",
             "the crop card at the top of the sheet");
    save_screenshot("onboarding-help-badge");
    session->press_keys({std::string(kF1Key)});
    wait_for("!" + query(help::kSheet), "the help sheet closed by F1");

    // The demo ride's glitch is found at the spike tool's first setting, inside the track, so
    // removing it leaves the ride's ends where they were.
    session->click(toolbar::button("Detect GPS spikes"));
    click_button("Detect Spikes");
    const Json indices = wait_for(
        "(() => { const rows = [..." + query_all(tools::kSpikeCandidateCheckbox) +
            "];"
            " return rows.length ? rows.map((r) => Number(r.getAttribute('aria-label').slice(1))) : null; })()",
        "the spike candidates");
    ASSERT_TRUE(indices.is_array());
    const Json files = invoke("list_files")["value"];
    ASSERT_EQ(files.size(), 1U) << files;
    const int last = files[0]["point_count"].get<int>() - 1;
    EXPECT_EQ(files[0]["segment_count"], 1);
    for (const Json& index : indices) {
        EXPECT_GT(index.get<int>(), 0);
        EXPECT_LT(index.get<int>(), last);
    }
    save_screenshot("onboarding-demo-spikes");
}

}  // namespace
}  // namespace cobblestrand::e2e
