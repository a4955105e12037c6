// The settings dialog in the real window: the language switched at once and kept, the analytics
// consent stored on and off, and earlier settings imported through the folder picker.
#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

constexpr std::string_view kTabKey = "\xEE\x80\x84";    // U+E004
constexpr std::string_view kEnterKey = "\xEE\x80\x87";  // U+E007

class SettingsFlow : public Workspace {
  protected:
    void open_settings() const {
        click_button("Settings");
        wait_for(query(common::kDialog), "the settings dialog");
    }

    Json settings_file(const std::string& name) const {
        std::ifstream in(harness.data_folder() / name);
        return in ? Json::parse(in, nullptr, false) : Json();
    }

    // Where the focus is after each of `presses` presses of Tab, with Shift held or not: the id or
    // the text of the dialog's control, marked when the card has it out of sight, or what has the
    // focus outside the dialog.
    Json focus_after_tabs(int presses, bool shift = false) const {
        Json places = Json::array();
        for (int press = 0; press < presses; ++press) {
            if (shift)
                session->press_keys({std::string(kShiftKey), std::string(kTabKey)});
            else
                session->press_keys({std::string(kTabKey)});
            places.push_back(session->execute(
                "const focused = document.activeElement; const dialog = " + query(common::kDialog) +
                ";"
                " if (!dialog?.contains(focused))"
                "   return 'outside: ' + (focused.innerText || focused.tagName).trim().slice(0, 40);"
                " const name = focused.id || focused.innerText.trim();"
                " const box = focused.getBoundingClientRect(), card = dialog.getBoundingClientRect();"
                " return box.top >= card.top && box.bottom <= card.bottom ? name"
                "   : name + ' (out of sight)';"));
        }
        return places;
    }

    std::string analytics_state() const {
        return wait_for(
            "(() => { const box = " + query(settings::kAnalyticsSwitch) +
                ";"
                " return box && !box.disabled && box.getAttribute('aria-checked'); })()",
            "the analytics switch");
    }
};

TEST_F(SettingsFlow, AChosenLanguageAppliesAtOnceAndStaysForTheNextStart) {
    open_settings();
    save_screenshot("settings-dialog");
    EXPECT_EQ(session->execute("return document.activeElement.id;"), "settings-language-select");
    session->click(settings::kLanguageSelect);
    const Json german = wait_for("[..." + query_all(common::kListOption) +
                                     "].find((o) => "
                                     "o.innerText.includes('Deutsch'))",
                                 "the language list");
    EXPECT_EQ(session->execute("return [..." + query_all(common::kListOption) +
                               "].map((o) => "
                               "o.innerText.trim());"),
              Json::array({"Deutsch", "English", "Español", "Français"}));
    session->click_element(german);

    wait_for(query(settings::kTitle) + "?.innerText === 'Einstellungen'", "the German title");
    // Everything else at once, the sidebar behind the dialog too.
    EXPECT_NE(page_text().find("Keine Dateien importiert"), std::string::npos) << page_text();
    wait_for(query(settings::kLanguageSelect) + "?.innerText.trim() === 'Deutsch'",
             "the choice shown");
    save_screenshot("settings-german");
    for (int i = 0; i < 100 && settings_file("settings.json").value("language", "") != "de"; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(settings_file("settings.json"), (Json{{"language", "de"}}));

    session->press_keys({std::string(kEscapeKey)});
    wait_for("!" + query(common::kDialog), "the dialog closed by Escape");
    session->refresh();
    harness.wait_for_page(*session);
    wait_for("document.body.innerText.includes('Keine Dateien importiert')",
             "German after the next start");
}

TEST_F(SettingsFlow, TheAnalyticsConsentIsStoredOnAndOff) {
    open_settings();
    EXPECT_EQ(analytics_state(), "false");
    session->click(settings::kAnalyticsSwitch);
    wait_for(query(settings::kAnalyticsSwitch) + "?.getAttribute('aria-checked') === 'true'",
             "the switch on");
    EXPECT_EQ(analytics_state(), "true");
    EXPECT_EQ(settings_file("settings.json"), (Json{{"analyticsConsent", "granted"}}));
    save_screenshot("settings-analytics-on");

    session->click(settings::kAnalyticsSwitch);
    wait_for(query(settings::kAnalyticsSwitch) + "?.getAttribute('aria-checked') === 'false'",
             "the switch off");
    EXPECT_EQ(analytics_state(), "false");
    EXPECT_EQ(settings_file("settings.json"), (Json{{"analyticsConsent", "denied"}}));

    // A new opening shows what is stored.
    click_button("Close");
    wait_for("!" + query(common::kDialog), "the dialog closed");
    open_settings();
    EXPECT_EQ(analytics_state(), "false");
}

TEST_F(SettingsFlow, ImportsEarlierSettingsFromTheChosenFolder) {
    const auto earlier = harness.scratch() / "earlier" / "org.cobblestrand.desktop";
    std::filesystem::create_directories(earlier);
    std::ofstream(earlier / "settings.json")
        << R"({"language": "fr", "analyticsConsent": "granted"})";
    std::ofstream(earlier / "onboarding.json") << R"({"completed": true})";
    std::ofstream(earlier / "recent-files.json")
        << R"({"recent": [{"path": "/rides/a.gpx", "name": "A", "lastOpened": "2024-05-01T08:00:00.000Z"}]})";

    open_settings();
    // Cancelling the picker says nothing.
    queue_dialog_answers(Json::array({nullptr}));
    click_button("Import previous settings");
    Json requests;
    for (int i = 0; i < 200 && requests.size() == 0; ++i) {
        requests = invoke("test_seam:dialog_requests")["value"];
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    wait_for("(() => { const b = [..." + query_all(common::kButton) +
                 "].find((e) => e.innerText === "
                 "'Import previous settings');"
                 " return b && !b.disabled; })()",
             "the import done");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["kind"], "folder");
    EXPECT_EQ(notifications(), Json::array());

    queue_dialog_answers(Json::array({Json::array({earlier.string()})}));
    click_button("Import previous settings");
    wait_for(query(notice::kNotification), "the import's notice");
    // The onboarding state is there already; the consent is never imported.
    EXPECT_EQ(notifications(),
              Json::array({"Restored 2 settings. Save your work and restart to apply them."}));
    save_screenshot("settings-imported");
    EXPECT_EQ(settings_file("settings.json"), (Json{{"language", "fr"}}));
    EXPECT_EQ(settings_file("recent-files.json")["recent"][0]["path"], "/rides/a.gpx");
    // The interface keeps its language until the next start.
    EXPECT_NE(page_text().find("Import previous settings"), std::string::npos);
}

TEST_F(SettingsFlow, TheKeyboardFocusGoesRoundInsideTheDialogAndBackToTheSettingsButton) {
    open_settings();
    EXPECT_EQ(analytics_state(), "false");
    EXPECT_EQ(session->execute("return document.activeElement.id;"), "settings-language-select");
    EXPECT_EQ(focus_after_tabs(4), Json::array({"settings-analytics", "Import previous settings",
                                                "Close", "settings-language-select"}));
    save_screenshot("settings-focus-round-to-language");
    EXPECT_EQ(focus_after_tabs(1), Json::array({"settings-analytics"}));
    EXPECT_EQ(focus_after_tabs(5, true),
              Json::array({"settings-language-select", "Close", "Import previous settings",
                           "settings-analytics", "settings-language-select"}));

    // An import started from the keyboard disables its button, which drops the focus to the page,
    // while the folder picker is open; Close is all there is to go to.
    queue_dialog_answers(Json::array({"hold"}));
    ASSERT_EQ(focus_after_tabs(2, true), Json::array({"Close", "Import previous settings"}));
    session->press_keys({std::string(kEnterKey)});
    wait_for(query(settings::kLanguageSelect) + "?.disabled", "the import running");
    EXPECT_EQ(focus_after_tabs(1, true), Json::array({"Close"}));
    EXPECT_EQ(focus_after_tabs(2), Json::array({"Close", "Close"}));
    invoke("test_seam:release_dialog", {{"answer", nullptr}});
    wait_for("!" + query(settings::kLanguageSelect) + "?.disabled", "the import done");
    EXPECT_EQ(focus_after_tabs(2), Json::array({"settings-language-select", "settings-analytics"}));

    session->press_keys({std::string(kEscapeKey)});
    wait_for("!" + query(common::kDialog), "the dialog closed by Escape");
    wait_for("document.activeElement?.innerText?.trim() === 'Settings'",
             "the focus back on the Settings button");
}

TEST_F(SettingsFlow, TheControlTheFocusGoesRoundToIsInSightInACardThatScrolls) {
    session->set_window_size(800, 600);
    wait_for("innerWidth === 800 && innerHeight === 600", "the smallest window");
    // The consent alert makes the card taller than the window: the settings file has become a
    // folder, so saving the consent fails.
    std::filesystem::remove(harness.data_folder() / "settings.json");
    std::filesystem::create_directory(harness.data_folder() / "settings.json");
    open_settings();
    EXPECT_EQ(analytics_state(), "false");
    session->click(settings::kAnalyticsSwitch);
    wait_for(query(common::kAlertInDialog), "the consent alert");
    wait_for(query(common::kDialog) + ".scrollHeight > " + query(common::kDialog) + ".clientHeight",
             "a card that scrolls");

    EXPECT_EQ(focus_after_tabs(1), Json::array({"settings-language-select"}));
    EXPECT_EQ(focus_after_tabs(1, true), Json::array({"Close"}));
    save_screenshot("settings-focus-round-to-close");
    EXPECT_EQ(focus_after_tabs(1), Json::array({"settings-language-select"}));
}

// A German interface whose settings file can no longer be written.
class UnsavableGermanSettings : public SettingsFlow {
  protected:
    void before_start() override {
        SettingsFlow::before_start();
        harness.seed_setting("settings.json", R"({"language": "de"})");
    }
    void SetUp() override {
        SettingsFlow::SetUp();
        wait_for("document.body.innerText.includes('Keine Dateien importiert')",
                 "the German interface");
        // A folder where the file was: a save cannot put its new file in its place.
        std::filesystem::remove(harness.data_folder() / "settings.json");
        std::filesystem::create_directory(harness.data_folder() / "settings.json");
    }
};

TEST_F(UnsavableGermanSettings, ALanguageThatCannotBeKeptIsSaidSoInTheLanguageChosenFrom) {
    click_button("Einstellungen");
    wait_for(query(common::kDialog), "the settings dialog");
    session->click(settings::kLanguageSelect);
    click_found(
        "[..." + query_all(common::kListOption) + "].find((o) => o.innerText.includes('Français'))",
        "the language list");
    wait_for(query(settings::kTitle) + "?.innerText === 'Réglages'", "the French title");
    EXPECT_EQ(
        notification("Sprachauswahl"),
        "Deine Sprachauswahl konnte nicht gespeichert werden. Die Änderung gilt nur für diese Sitzung.");
    // The rest of the window is French all the same.
    EXPECT_NE(page_text().find("Aucun fichier importé"), std::string::npos) << page_text();
    save_screenshot("settings-language-not-kept");
}

}  // namespace
}  // namespace cobblestrand::e2e
