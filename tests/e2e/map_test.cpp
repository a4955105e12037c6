// The track map as a user meets it in the real window: a real ride drawn on tiles that the test
// seam serves, coloured by the chosen channel, followed by the pointer, and attribution links
// handed to the desktop's browser.
#include <regex>

#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

const std::string kFitRide = real_file("fit/garmin-edge-500-activity.fit");

// Places on the page where the track line is drawn, read from its canvas: the leftmost and the
// rightmost opaque pixel within the middle of the map (clear of its controls), and the colour there.
constexpr std::string_view kLinePixels = R"JS(
    const canvas = document.querySelector('.leaflet-cobblestrand-track-line-pane canvas');
    const map = document.querySelector('.leaflet-container').getBoundingClientRect();
    if (!canvas || canvas.width === 0) return null;
    const box = canvas.getBoundingClientRect();
    const scale = canvas.width / box.width;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let left = null, right = null;
    for (let y = 0; y < canvas.height; y++) {
      for (let x = 0; x < canvas.width; x++) {
        const at = (y * canvas.width + x) * 4;
        if (data[at + 3] !== 255) continue;
        const px = box.left + (x + 0.5) / scale, py = box.top + (y + 0.5) / scale;
        if (px < map.left + map.width * 0.2 || px > map.right - map.width * 0.2) continue;
        if (py < map.top + map.height * 0.2 || py > map.bottom - map.height * 0.2) continue;
        const found = { x: Math.round(px), y: Math.round(py),
                        colour: [data[at], data[at + 1], data[at + 2]] };
        if (!left || px < left.x) left = found;
        if (!right || px > right.x) right = found;
      }
    }
    return left && right && right.x - left.x > 40 ? { left, right } : null;
)JS";

class MapFlow : public Workspace {
  protected:
    void open_ride() {
        queue_dialog_answers(Json::array({Json::array({kFitRide})}));
        click_button("Import GPX or FIT Files");
        wait_for("document.querySelector('.leaflet-cobblestrand-track-line-pane canvas')", "the track line");
        wait_for("document.querySelectorAll('.leaflet-tile-loaded').length > 0", "the map's tiles");
    }
    Json line_pixels() const {
        return wait_for("(() => {" + std::string(kLinePixels) + "})()", "the drawn track line");
    }
    void move_to(int x, int y) const {
        session->pointer_actions(Json::array({{{"type", "pointerMove"}, {"x", x}, {"y", y}, {"duration", 0}}}));
    }
    void click_at(int x, int y) const {
        session->pointer_actions(Json::array({{{"type", "pointerMove"}, {"x", x}, {"y", y}, {"duration", 0}},
                                              {{"type", "pointerDown"}, {"button", 0}},
                                              {{"type", "pointerUp"}, {"button", 0}}}));
    }
    // The centre of the element matching the selector, on the page.
    Json centre_of(std::string_view selector) const {
        return wait_for("(() => { const e = document.querySelector(" + quoted(selector) +
                            "); if (!e) return null; const r = e.getBoundingClientRect();"
                            " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; })()",
                        std::string(selector));
    }
    std::string tooltip() const {
        return wait_for("document.querySelector('.track-hover-tooltip')?.innerText", "the hover tooltip");
    }
};

TEST_F(MapFlow, ShowsARealRideColouredByItsChannelsFollowsThePointerAndOpensLinksOutside) {
    open_ride();
    const Json requests = invoke("test_seam:tile_requests")["value"];
    ASSERT_FALSE(requests.empty());
    for (const Json& path : requests) {
        EXPECT_TRUE(std::regex_match(path.get<std::string>(),
                                     std::regex(R"(/test-seam/tiles/terrain/[abc]/\d+/\d+/\d+\.png)")))
            << path;
    }
    const Json chips =
        session->execute("return [...document.querySelectorAll('[data-slot=gradient-channel-picker] button')]"
                         ".map((b) => b.innerText);");
    EXPECT_EQ(chips, Json::array({"Elev", "HR", "Cad", "Speed", "Temp"}));
    EXPECT_EQ(session->execute("return document.querySelectorAll('.leaflet-overlay-pane path').length;"), 2)
        << "the start and end markers";

    const Json line = line_pixels();
    save_screenshot("map-real-ride");
    move_to(line["left"]["x"], line["left"]["y"]);
    const std::string readout = tooltip();
    EXPECT_TRUE(std::regex_search(readout, std::regex(R"(^\d+\.\d\d km\nElev: -?\d+ m\nHR: \d+ bpm\nCad: \d+ rpm\nSpeed: \d+\.\d km/h$)")))
        << readout;
    save_screenshot("map-real-ride-hover");
    // Off the line the hover ends.
    move_to(line["left"]["x"].get<int>(), line["left"]["y"].get<int>() + 40);
    wait_for("!document.querySelector('.track-hover-tooltip') || "
             "getComputedStyle(document.querySelector('.track-hover-tooltip')).opacity === '0'",
             "the hover's end");

    click_button("HR");
    wait_for("(() => {" + std::string(kLinePixels) + "})()?.left.colour.join() !== " +
                 quoted(line["left"]["colour"].dump().substr(1, line["left"]["colour"].dump().size() - 2)),
             "the line coloured by heart rate");
    save_screenshot("map-real-ride-heart-rate");

    // An attribution link goes to the desktop's browser; the window stays on the program's page.
    session->execute(
        "[...document.querySelectorAll('.leaflet-control-attribution a')].find((a) => a.innerText === "
        "'OpenStreetMap').click();");
    EXPECT_EQ(opened(), Json::array({{{"url", "https://www.openstreetmap.org/copyright"}}}));
    EXPECT_EQ(session->execute("return location.pathname;"), "/index.html");
}

TEST_F(MapFlow, PicksACropOnTheLineAndDragsItsHandles) {
    open_ride();
    click_button("Crop section");
    const Json line = line_pixels();
    click_at(line["left"]["x"], line["left"]["y"]);
    EXPECT_EQ(session->execute("return document.querySelectorAll('.crop-handle').length;"), 0);
    click_at(line["right"]["x"], line["right"]["y"]);
    // The apply panel opens above the map, which shrinks and keeps its centre: the handles move
    // once more before they stay.
    wait_for("document.querySelector('[data-slot=tool-apply-panel]')", "the apply panel");
    const auto settled_handle = [&] {
        Json start = centre_of(".crop-handle-start");
        for (int settled = 0; settled < 4;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const Json now = centre_of(".crop-handle-start");
            settled = now == start ? settled + 1 : 0;
            start = now;
        }
        return start;
    };
    Json start = settled_handle();
    // Both handles and the room past the end in view; otherwise the whole track is brought back
    // into view first, as a user would.
    const std::string both_in_view =
        "(() => { const map = document.querySelector('.leaflet-container').getBoundingClientRect();"
        " return ['start', 'end'].every((end) => { const r = document.querySelector('.crop-handle-' + end).getBoundingClientRect();"
        " return r.left > map.left + 10 && r.right < map.right - 80 && r.top > map.top + 10 && r.bottom < map.bottom - 10; }); })()";
    if (!session->execute("return " + both_in_view + ";").get<bool>()) {
        session->click("[aria-label='Reset view']");
        start = settled_handle();
        ASSERT_TRUE(session->execute("return " + both_in_view + ";").get<bool>());
    }
    // What the pointer will press is the handle itself, not the map beside it.
    wait_for("document.elementFromPoint(" + start[0].dump() + ", " + start[1].dump() +
                 ")?.closest('.crop-handle-start')",
             "the start handle under the pointer");
    const Json end = centre_of(".crop-handle-end");
    EXPECT_EQ(session->execute("return document.querySelectorAll('.leaflet-overlay-pane path[stroke-dasharray]').length;"),
              1);
    save_screenshot("map-real-ride-crop");

    // Dropped past the end, the start handle stops one point before it: next to the end handle.
    // Paced as a hand would, so that a busy page sees the press before the move; the button is let
    // go once the handle has followed the pointer, as a user lets go of what they see under it.
    const int drop_x = end[0].get<int>() + 60;
    session->pointer_actions_held(Json::array({{{"type", "pointerMove"}, {"x", start[0]}, {"y", start[1]}, {"duration", 0}},
                                               {{"type", "pause"}, {"duration", 100}},
                                               {{"type", "pointerDown"}, {"button", 0}},
                                               {{"type", "pause"}, {"duration", 100}},
                                               {{"type", "pointerMove"}, {"x", start[0].get<int>() + 8}, {"y", start[1]}, {"duration", 100}},
                                               {{"type", "pointerMove"}, {"x", drop_x}, {"y", end[1]}, {"duration", 300}}}));
    wait_for("(() => { const r = document.querySelector('.crop-handle-start')?.getBoundingClientRect();"
             " return r && Math.hypot(r.left + r.width / 2 - " + std::to_string(drop_x) + ", r.top + r.height / 2 - " +
                 end[1].dump() + ") < 4; })()",
             "the start handle under the pointer at the drop");
    session->pointer_actions(Json::array({{{"type", "pointerUp"}, {"button", 0}}}));
    wait_for("(() => { const [s, e] = ['start', 'end'].map((end) => document.querySelector('.crop-handle-' + end)"
             "?.getBoundingClientRect()); return s && e && Math.hypot(s.left - e.left, s.top - e.top) < 12; })()",
             "the start handle beside the end handle");
    save_screenshot("map-real-ride-crop-dragged");
}

}  // namespace
}  // namespace cobblestrand::e2e
