// The program with its welcome already seen, and what a test needs to use the page as a user
// does: find what is shown, click it, wait for it, and keep a screenshot.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "page_elements.h"
#include "program_fixture.h"
#include "x_display.h"

namespace cobblestrand::e2e {

// A file of tests/fixtures/real.
inline std::string real_file(std::string_view relative) {
    return (std::filesystem::path(COBBLESTRAND_REAL_FIXTURES) / relative).string();
}

class Workspace : public Program {
  protected:
    using Program::Program;

    void before_start() override {
        harness.seed_setting("onboarding.json", R"({"completed": true})");
    }
    void SetUp() override {
        Program::SetUp();
        record_notifications();
    }
    void TearDown() override {
        if (HasFailure() && session) {
            try {
                save_screenshot(std::string("failed-") +
                                ::testing::UnitTest::GetInstance()->current_test_info()->name());
            } catch (const std::exception&) {
                // The window may be gone.
            }
        }
        Program::TearDown();
    }

    // The value of the script's expression once it is truthy; fails the test after the timeout.
    Json wait_for(std::string_view expression, std::string_view what,
                  std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
        const std::string script = "return (" + std::string(expression) + ") || null;";
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Json last;
        while (std::chrono::steady_clock::now() < deadline) {
            last = session->execute(script);
            if (!last.is_null()) return last;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "waited in vain for " << what << "\npage: " << page_text();
        save_screenshot(std::string("failed-") +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
        return nullptr;
    }

    std::string page_text() const { return session->execute("return document.body.innerText;"); }

    // The selected track's title.
    std::string title() const {
        return session->execute("return " + page::query(page::workspace::kTrackTitle) +
                                "?.innerText ?? null;");
    }
    void wait_for_rows(std::size_t count) const {
        wait_for(
            page::query_all(page::file_list::kRowButton) + ".length === " + std::to_string(count),
            std::to_string(count) + " file rows");
    }
    // Where the pointer stands over the point `index` of `count` on the elevation chart, scrolled
    // into view: the chart's horizontal axis runs from the first point at its left end to the last
    // at its right, and the height lies inside its plot. In whole pixels, as WebDriver takes them:
    // the nearest one still lies over the point, as a point spans more than two pixels in these
    // tests.
    Json elevation_chart_point(int index, int count) const {
        return wait_for(
            "(() => { const card = " + page::query(page::charts::chart_card("elevation")) +
                "; if (!card) return null; card.scrollIntoView({ block: 'nearest' });"
                " const axis = card.querySelector(" +
                page::script_text(page::charts::kXAxisLineElement) +
                ")?.getBoundingClientRect(); if (!axis) return null;"
                " return [Math.round(axis.left + (axis.width * " +
                std::to_string(index) + ") / " + std::to_string(count - 1) +
                "), Math.round(axis.top - 30)]; })()",
            "the elevation chart");
    }
    // The statistics once the selected track's points are drawn.
    std::string shown_stats() const {
        return wait_for("!" + page::query(page::workspace::kLoading) + " && " +
                            page::query(page::workspace::kStatsBar) + "?.innerText.trim()",
                        "the statistics");
    }
    // The tooltip of a toolbar button, shown under the pointer once the button is enabled.
    std::string toolbar_tooltip(std::string_view button) const {
        const Json box = wait_for(
            "(() => { const b = " + page::query(page::toolbar::button(button)) +
                "; if (!b || b.disabled) return null; const r = b.getBoundingClientRect();"
                " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; })()",
            "an enabled " + std::string(button));
        session->pointer_actions(Json::array(
            {{{"type", "pointerMove"}, {"x", 5}, {"y", 5}, {"duration", 0}},
             {{"type", "pointerMove"}, {"x", box[0]}, {"y", box[1]}, {"duration", 0}}}));
        const std::string text =
            wait_for(page::query(page::common::kTooltip) + "?.innerText.trim()", "the tooltip");
        session->pointer_actions(
            Json::array({{{"type", "pointerMove"}, {"x", 5}, {"y", 5}, {"duration", 0}}}));
        wait_for("!" + page::query(page::common::kTooltip), "the tooltip gone");
        return text;
    }

    // The element that the script's expression finds, once it has come to rest: not above or left
    // of the window, no animation of it or of a box around it running, and where it stood at the
    // look before. A panel that has just opened is first laid out above the window and then slides
    // in; a click in the meantime lands where the element no longer is.
    Json wait_at_rest(std::string_view expression, std::string_view what,
                      std::chrono::milliseconds timeout = std::chrono::seconds(20)) const {
        const std::string look =
            "return (() => { const element = (" + std::string(expression) +
            "); if (!element) return null;"
            " if (document.getAnimations().some((animation) => animation.playState === 'running' &&"
            " animation.effect?.target?.contains?.(element) &&"
            " animation.effect.getComputedTiming().endTime !== Infinity)) return null;"
            " const box = element.getBoundingClientRect();"
            " if (box.bottom <= 0 || box.right <= 0) return null;"
            " return [element, [box.x, box.y, box.width, box.height]]; })();";
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Json last_box;
        while (std::chrono::steady_clock::now() < deadline) {
            const Json found = session->execute(look);
            if (!found.is_null() && found[1] == last_box) return found[0];
            last_box = found.is_null() ? Json() : found[1];
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "waited in vain for " << what << " at rest\npage: " << page_text();
        return nullptr;
    }

    // Clicks the element that the script's expression finds once it has come to rest, found again
    // when the page has drawn it anew in the meantime, and again when the click went elsewhere: on a
    // busy machine the driver may still take the element's place from a frame before it settled.
    void click_found(std::string_view expression, std::string_view what) const {
        for (int attempt = 0;; ++attempt) {
            const Json element = wait_at_rest(expression, what);
            try {
                // A press counts as well: a menu opens on it, and what opens covers the element.
                session->execute(
                    "window.__cobblestrandClicked = false;"
                    "for (const type of ['pointerdown', 'click'])"
                    "  arguments[0].addEventListener(type, () => { window.__cobblestrandClicked = true; },"
                    "    { once: true, capture: true });",
                    Json::array({element}));
                session->click_element(element);
            } catch (const WebDriverError& error) {
                if (attempt == 20 ||
                    std::string_view(error.what()).find("stale element") == std::string_view::npos)
                    throw;
                continue;
            }
            if (attempt == 5 || clicked(element)) return;
        }
    }
    // Whether the press or the click of click_found reached its element, or the element has gone
    // from the page (a list item chosen on the press) or the page itself has (a click that restarts
    // the program).
    bool clicked(const Json& element) const {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        do {
            try {
                if (session
                        ->execute(
                            "return window.__cobblestrandClicked !== false || !arguments[0].isConnected;",
                            Json::array({element}))
                        .get<bool>())
                    return true;
            } catch (const WebDriverError&) {
                return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        } while (std::chrono::steady_clock::now() < deadline);
        return false;
    }

    // A button (or a menu item) whose visible text or accessible label contains `name`, once it
    // can be pressed: a busy page may enable it only a moment after what enables it was typed.
    void click_button(std::string_view name) const {
        click_found(
            "[..." + page::query_all(page::common::kButtonOrMenuItem) +
                "].find((e) => ((e.innerText || '').includes(" + quoted(name) +
                ") || e.getAttribute('aria-label') === " + quoted(name) +
                ") && !e.disabled && e.getAttribute('aria-disabled') !== 'true' && !e.hasAttribute('data-disabled'))",
            "the button " + std::string(name));
    }

    // A button of a notification, once the notification has slid in: a click while it still moves
    // lands where the button no longer is. The wait for rest of click_found is not enough here: a
    // notification not yet marked mounted stands still where it starts, and a click then does not
    // press its button.
    void click_notification_button(std::string_view name) const {
        wait_for("[..." + page::query_all(page::notice::kMounted) +
                     "].some((toast) => "
                     "toast.innerText.includes(" +
                     quoted(name) + ") && toast.getAnimations({ subtree: true }).length === 0)",
                 "the notification with " + std::string(name) + " in place");
        click_button(name);
    }

    // The close button of the sidebar row of the file called `name`.
    void close_file_row(std::string_view name) const {
        const Json element = wait_for(
            "[..." + page::query_all(page::file_list::kRow) + "].find((row) => row.querySelector(" +
                page::script_text(page::file_list::kRowButton) + ").innerText.includes(" +
                quoted(name) + "))?.querySelector(" +
                page::script_text(page::file_list::kRowCloseButton) + ")",
            "the close button of " + std::string(name));
        // Invisible until the pointer is over the row; a click still reaches it.
        session->execute("arguments[0].click();", Json::array({element}));
    }

    // The texts of the sidebar's file rows, in order.
    Json file_rows() const {
        return session->execute("return [..." + page::query_all(page::file_list::kRowButton) +
                                "].map((b) => b.innerText.trim());");
    }

    // The notifications on screen, the newest first, as "title | description".
    Json notifications() const {
        return session->execute(R"JS(
            const [notices, title, description] = arguments;
            return [...document.querySelectorAll(notices)].map((toast) =>
              [toast.querySelector(title)?.innerText, toast.querySelector(description)?.innerText]
                .filter(Boolean).join(' | '));
        )JS",
                                Json::array({page::notice::kNotification, page::notice::kTitle,
                                             page::notice::kDescription}));
    }

    // The text of a notification that contains `part`, once one has been shown: notifications are
    // recorded as they appear, so one that is gone again before the test looks still counts.
    std::string notification(std::string_view part) const {
        return wait_for(
            "window.__shownNotifications?.find((t) => t.includes(" + quoted(part) + "))",
            "a notification with " + std::string(part));
    }

    // What the desktop's opener has been asked to open, once it has been asked at all: the page
    // hands a link or a file to it without waiting for the answer.
    Json opened() const {
        Json asked;
        for (int attempt = 0;
             attempt < 100 && (asked = invoke("test_seam:opened")["value"]).empty(); ++attempt)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return asked;
    }

    void queue_dialog_answers(const Json& answers) const {
        invoke("test_seam:queue_dialog_answers", {{"answers", answers}});
    }

    // The window's pixels as the X server shows them, kept as `name`.png in the artifacts: what a
    // user sees. (The driver's own screenshot waits for the page to paint again, which a page at
    // rest does not.)
    void save_screenshot(const std::string& name) const {
        // Two animation frames: the page has painted what it shows; the window a moment later.
        session->execute_async(
            "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => done(true)));");
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const auto image = XDisplay(harness.display()).capture_program_window();
        if (!image) throw WebDriverError("the program's window is not on screen");
        save_png(*image, std::filesystem::path(COBBLESTRAND_E2E_ARTIFACTS) / (name + ".png"));
    }

    static std::string quoted(std::string_view text) { return Json(text).dump(); }

    // Every text each notification shows, in order (a notification may change its text in place);
    // once for each page, so again after the page has started afresh.
    void record_notifications() const {
        session->execute(R"JS(
            const notices = arguments[0];
            if (window.__shownNotifications) return;
            const shown = (window.__shownNotifications = []);
            const lastText = new WeakMap();
            const record = () => {
              for (const toast of document.querySelectorAll(notices)) {
                const text = toast.innerText.trim();
                if (text && lastText.get(toast) !== text) {
                  lastText.set(toast, text);
                  shown.push(text);
                }
              }
            };
            new MutationObserver(record).observe(document.documentElement, { childList: true, subtree: true, characterData: true });
            record();
        )JS",
                         Json::array({page::notice::kNotification}));
    }
};

}  // namespace cobblestrand::e2e
