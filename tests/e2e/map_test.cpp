// The track map as a user meets it in the real window: a real ride drawn on tiles that the test
// seam serves, coloured by the chosen channel, followed by the pointer, and attribution links
// handed to the desktop's browser.
#include <regex>

#include "track_files.h"
#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

const std::string kFitRide = real_file("fit/garmin-edge-500-activity.fit");
const std::string kLakeRide = real_file("gpx/cerknicko-jezero.gpx");

constexpr std::string_view kEnterKey = "\xEE\x80\x87";  // U+E007

// The lake walk: 296 points with elevation and nothing else.
constexpr int kLakeRidePoints = 296;

// The lake walk with the attribute `attribute` ("lat" or "lon") of its point `index` set to
// `value`, as a file may hold a point that a receiver threw off the earth.
std::filesystem::path write_lake_walk_with(const std::filesystem::path& folder, int index,
                                           std::string_view attribute, std::string_view value,
                                           std::string_view name) {
    const std::filesystem::path path = folder / (std::string(name) + ".gpx");
    write_with_point_moved(kLakeRide, path, index, attribute, value);
    return path;
}

// Places on the page where the track line is drawn, read from its canvas: the leftmost and the
// rightmost opaque pixel within the middle of the map (clear of its controls), and the colour there.
const std::string kLinePixels = "const canvas = " + query(track_map::kTrackLineCanvas) +
                                ";"
                                " const map = " +
                                query(track_map::kMap) +
                                ".getBoundingClientRect();"
                                R"JS(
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

// The topmost opaque pixel of the track line within the map, clear of its right-hand controls.
const std::string kTopmostLinePixel = "const canvas = " + query(track_map::kTrackLineCanvas) +
                                      ";"
                                      " const map = " +
                                      query(track_map::kMap) +
                                      ".getBoundingClientRect();"
                                      R"JS(
    if (!canvas || canvas.width === 0) return null;
    const box = canvas.getBoundingClientRect();
    const scale = canvas.width / box.width;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    for (let y = 0; y < canvas.height; y++) {
      for (let x = 0; x < canvas.width; x++) {
        if (data[(y * canvas.width + x) * 4 + 3] !== 255) continue;
        const px = box.left + (x + 0.5) / scale, py = box.top + (y + 0.5) / scale;
        if (px < map.left + 60 || px > map.right - 120 || py < map.top + 2 || py > map.bottom - 40) continue;
        return { x: Math.round(px), y: Math.round(py), mapTop: map.top };
      }
    }
    return null;
)JS";

// Where the start and end markers of the track stand on the page: they move with every pan and
// zoom of the view.
const std::string kEndMarkers = "return [..." + query_all(track_map::kOverlayPath) +
                                "]"
                                R"JS(
      .filter((path) => ['#16a34a', '#dc2626'].includes(path.getAttribute('stroke')))
      .map((path) => { const r = path.getBoundingClientRect(); return [Math.round(r.left), Math.round(r.top)]; });
)JS";

class MapFlow : public Workspace {
  protected:
    void open_ride(const std::string& path = kFitRide) {
        queue_dialog_answers(Json::array({Json::array({path})}));
        click_button("Import GPX or FIT Files");
        wait_for(query(track_map::kTrackLineCanvas), "the track line");
        wait_for(query_all(track_map::kLoadedTile) + ".length > 0", "the map's tiles");
    }
    Json line_pixels() const {
        return wait_for("(() => {" + std::string(kLinePixels) + "})()", "the drawn track line");
    }
    void move_to(int x, int y) const {
        session->pointer_actions(
            Json::array({{{"type", "pointerMove"}, {"x", x}, {"y", y}, {"duration", 0}}}));
    }
    void click_at(int x, int y) const {
        session->pointer_actions(
            Json::array({{{"type", "pointerMove"}, {"x", x}, {"y", y}, {"duration", 0}},
                         {{"type", "pointerDown"}, {"button", 0}},
                         {{"type", "pointerUp"}, {"button", 0}}}));
    }
    // The centre of the element matching the selector, on the page.
    Json centre_of(std::string_view selector) const {
        return wait_for(
            "(() => { const e = document.querySelector(" + quoted(selector) +
                "); if (!e) return null; const r = e.getBoundingClientRect();"
                " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)]; })()",
            std::string(selector));
    }
    // Whether the page draws its next frames within seconds: a page caught in a loop does not.
    bool answers() const {
        const auto start = std::chrono::steady_clock::now();
        session->execute_async(
            "const done = arguments[0]; requestAnimationFrame(() => requestAnimationFrame(() => "
            "done(true)));");
        return std::chrono::steady_clock::now() - start < std::chrono::seconds(3);
    }
    // The selected track drawn whole: its statistics, its line across the map, its charts with
    // their curves, and a page that goes on answering.
    void expect_drawn(std::string_view what) {
        SCOPED_TRACE(std::string(what));
        EXPECT_FALSE(shown_stats().empty());
        EXPECT_FALSE(line_pixels().is_null()) << "the line across the map";
        wait_for(query(charts::kDrawnCurve), "a chart's curve");
        const std::string statistics =
            wait_for(query(charts::kStatistics) + "?.innerText", "the chart's statistics");
        EXPECT_EQ(statistics.find("--"), std::string::npos) << statistics;
        EXPECT_TRUE(answers());
    }
    std::string tooltip() const {
        return wait_for(query(track_map::kHoverTooltip) + "?.innerText", "the hover tooltip");
    }
    // The base layers as the switcher lists them, the shown one marked, once it is opened by the
    // pointer.
    Json base_layers() const {
        const Json switcher = centre_of(track_map::kLayerSwitcher);
        move_to(switcher[0], switcher[1]);
        wait_for(query(track_map::kOpenLayerSwitcher), "the opened base-layer switcher");
        return session->execute("return [..." + query_all(track_map::kBaseLayerLabel) +
                                "].map((label) => "
                                "label.innerText.trim() + (label.querySelector(" +
                                script_text(track_map::kBaseLayerChoice) +
                                ").checked ? ' (shown)' : ''));");
    }
    void choose_base_layer(std::string_view name) const {
        base_layers();
        click_found("[..." + query_all(track_map::kBaseLayerLabel) +
                        "].find((label) => "
                        "label.innerText.trim() === " +
                        quoted(name) + ")",
                    "the base layer " + std::string(name));
        move_to(5, 5);
    }
    // Waits until the view has come to rest: the markers stay where they are for a while.
    Json settled_markers() const {
        Json last = session->execute(std::string(kEndMarkers));
        for (int still = 0; still < 4;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const Json now = session->execute(std::string(kEndMarkers));
            still = now == last ? still + 1 : 0;
            last = now;
        }
        return last;
    }
};

TEST_F(MapFlow, ShowsARealRideColouredByItsChannelsFollowsThePointerAndOpensLinksOutside) {
    open_ride();
    const Json requests = invoke("test_seam:tile_requests")["value"];
    ASSERT_FALSE(requests.empty());
    for (const Json& path : requests) {
        EXPECT_TRUE(
            std::regex_match(path.get<std::string>(),
                             std::regex(R"(/test-seam/tiles/terrain/[abc]/\d+/\d+/\d+\.png)")))
            << path;
    }
    const Json chips = session->execute("return [..." + query_all(track_map::kChannelPickerButton) +
                                        "]"
                                        ".map((b) => b.innerText);");
    EXPECT_EQ(chips, Json::array({"Elev", "HR", "Cad", "Speed", "Temp"}));
    EXPECT_EQ(session->execute("return " + query_all(track_map::kOverlayPath) + ".length;"), 2)
        << "the start and end markers";

    const Json line = line_pixels();
    save_screenshot("map-real-ride");
    move_to(line["left"]["x"], line["left"]["y"]);
    const std::string readout = tooltip();
    EXPECT_TRUE(std::regex_search(
        readout,
        std::regex(
            R"(^\d+\.\d\d km\nElev: -?\d+ m\nHR: \d+ bpm\nCad: \d+ rpm\nSpeed: \d+\.\d km/h$)")))
        << readout;
    save_screenshot("map-real-ride-hover");
    // Off the line the hover ends.
    move_to(line["left"]["x"].get<int>(), line["left"]["y"].get<int>() + 40);
    wait_for("!" + query(track_map::kHoverTooltip) +
                 " || "
                 "getComputedStyle(" +
                 query(track_map::kHoverTooltip) + ").opacity === '0'",
             "the hover's end");

    click_button("HR");
    wait_for("(() => {" + std::string(kLinePixels) + "})()?.left.colour.join() !== " +
                 quoted(line["left"]["colour"].dump().substr(
                     1, line["left"]["colour"].dump().size() - 2)),
             "the line coloured by heart rate");
    save_screenshot("map-real-ride-heart-rate");

    // An attribution link goes to the desktop's browser; the window stays on the program's page.
    session->execute("[..." + query_all(track_map::kAttributionLink) +
                     "].find((a) => a.innerText === "
                     "'OpenStreetMap').click();");
    EXPECT_EQ(opened(), Json::array({{{"url", "https://www.openstreetmap.org/copyright"}}}));
    EXPECT_EQ(session->execute("return location.pathname;"), "/index.html");
}

TEST_F(MapFlow, PicksACropOnTheLineAndDragsItsHandles) {
    open_ride();
    click_button("Crop section");
    const Json line = line_pixels();
    click_at(line["left"]["x"], line["left"]["y"]);
    EXPECT_EQ(session->execute("return " + query_all(track_map::kCropHandle) + ".length;"), 0);
    click_at(line["right"]["x"], line["right"]["y"]);
    // The apply panel opens above the map, which shrinks and keeps its centre: the handles move
    // once more before they stay.
    wait_for(query(tools::kApplyPanel), "the apply panel");
    const auto settled_handle = [&] {
        Json start = centre_of(track_map::kCropStartHandle);
        for (int settled = 0; settled < 4;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            const Json now = centre_of(track_map::kCropStartHandle);
            settled = now == start ? settled + 1 : 0;
            start = now;
        }
        return start;
    };
    Json start = settled_handle();
    // Both handles and the room past the end in view; otherwise the whole track is brought back
    // into view first, as a user would.
    const std::string both_in_view =
        "(() => { const map = " + query(track_map::kMap) +
        ".getBoundingClientRect();"
        " return [" +
        script_text(track_map::kCropStartHandle) + ", " + script_text(track_map::kCropEndHandle) +
        "].every((handle) => { const r = document.querySelector(handle).getBoundingClientRect();"
        " return r.left > map.left + 10 && r.right < map.right - 80 && r.top > map.top + 10 && r.bottom < map.bottom - 10; }); })()";
    if (!session->execute("return " + both_in_view + ";").get<bool>()) {
        session->click(track_map::kResetViewButton);
        start = settled_handle();
        ASSERT_TRUE(session->execute("return " + both_in_view + ";").get<bool>());
    }
    // What the pointer will press is the handle itself, not the map beside it.
    wait_for("document.elementFromPoint(" + start[0].dump() + ", " + start[1].dump() +
                 ")?.closest(" + script_text(track_map::kCropStartHandle) + ")",
             "the start handle under the pointer");
    const Json end = centre_of(track_map::kCropEndHandle);
    EXPECT_EQ(session->execute("return " + query_all(track_map::kDashedOverlayPath) + ".length;"),
              1);
    save_screenshot("map-real-ride-crop");

    // Dropped past the end, the start handle stops one point before it: next to the end handle.
    // Paced as a hand would, so that a busy page sees the press before the move; the button is let
    // go once the handle has followed the pointer, as a user lets go of what they see under it.
    const int drop_x = end[0].get<int>() + 60;
    session->pointer_actions_held(
        Json::array({{{"type", "pointerMove"}, {"x", start[0]}, {"y", start[1]}, {"duration", 0}},
                     {{"type", "pause"}, {"duration", 100}},
                     {{"type", "pointerDown"}, {"button", 0}},
                     {{"type", "pause"}, {"duration", 100}},
                     {{"type", "pointerMove"},
                      {"x", start[0].get<int>() + 8},
                      {"y", start[1]},
                      {"duration", 100}},
                     {{"type", "pointerMove"}, {"x", drop_x}, {"y", end[1]}, {"duration", 300}}}));
    wait_for("(() => { const r = " + query(track_map::kCropStartHandle) +
                 "?.getBoundingClientRect();"
                 " return r && Math.hypot(r.left + r.width / 2 - " +
                 std::to_string(drop_x) + ", r.top + r.height / 2 - " + end[1].dump() +
                 ") < 4; })()",
             "the start handle under the pointer at the drop");
    session->pointer_actions(Json::array({{{"type", "pointerUp"}, {"button", 0}}}));
    wait_for(
        "(() => { const [s, e] = [" + script_text(track_map::kCropStartHandle) + ", " +
            script_text(track_map::kCropEndHandle) +
            "].map((handle) => document.querySelector(handle)"
            "?.getBoundingClientRect()); return s && e && Math.hypot(s.left - e.left, s.top - e.top) < 12; })()",
        "the start handle beside the end handle");
    save_screenshot("map-real-ride-crop-dragged");
}

TEST_F(MapFlow, KeepsTheZoomAndTheStreetLayerChosenThroughARename) {
    open_ride(kLakeRide);
    session->click(track_map::kZoomInButton);
    settled_markers();
    session->click(track_map::kZoomInButton);
    choose_base_layer("Street");
    wait_for("[..." + query_all(track_map::kLoadedTileImage) +
                 "].some((t) => t.src.includes('/street/'))",
             "the street tiles");
    const Json markers = settled_markers();
    ASSERT_EQ(markers.size(), 2u);
    save_screenshot("map-before-rename");
    // Whether the map is ever taken off the page from here on.
    session->execute(R"JS(
        const map = document.querySelector(arguments[0]);
        window.mapRemoved = false;
        new MutationObserver(() => { if (!map.isConnected) window.mapRemoved = true; })
          .observe(document.body, { childList: true, subtree: true });
    )JS",
                     Json::array({track_map::kMap}));

    session->click(metadata_panel::kOpener);
    click_found("[..." + query_all(metadata_panel::kPanelButton) +
                    "].find((b) => "
                    "b.innerText.trim().startsWith('ACTIVE LOG'))",
                "the name row");
    wait_for("document.activeElement?.dataset.metadataEditor === 'name'", "the name editor");
    session->press_keys({std::string(kControlKey), "a"});
    for (const char c : std::string("Lake loop"))
        session->press_keys({std::string(1, c)});
    session->press_keys({std::string(kEnterKey)});
    wait_for(query(workspace::kTrackTitle) + "?.innerText === 'Lake loop'", "the new name");
    session->press_keys({std::string(kEscapeKey)});
    shown_stats();

    EXPECT_EQ(session->execute("return window.mapRemoved;"), false);
    EXPECT_EQ(settled_markers(), markers) << "the view as the user left it";
    EXPECT_EQ(base_layers(), Json::array({"Terrain", "Street (shown)"}));
    move_to(5, 5);
    save_screenshot("map-after-rename");
}

TEST_F(MapFlow, NamesTheBaseLayersInTheLanguageChosenAtOnce) {
    open_ride();
    choose_base_layer("Street");
    click_button("Settings");
    session->click(settings::kLanguageSelect);
    click_found(
        "[..." + query_all(common::kListOption) + "].find((o) => o.innerText.includes('Deutsch'))",
        "Deutsch in the language list");
    wait_for(query(settings::kTitle) + "?.innerText === 'Einstellungen'", "the German title");
    session->press_keys({std::string(kEscapeKey)});
    wait_for("!" + query(common::kDialog), "the dialog closed");
    EXPECT_EQ(base_layers(), Json::array({"Gelände", "Straße (shown)"}));
    save_screenshot("map-layers-german");
}

TEST_F(MapFlow, ShowsTheHoverTooltipBelowAPointNearTheTopOfTheMap) {
    open_ride();
    // The northernmost part of the line brought 20 px under the top of the map, by a drag from
    // the map's lower left, clear of the line.
    const Json top =
        wait_for("(() => {" + std::string(kTopmostLinePixel) + "})()", "the top of the line");
    const Json map = centre_of(track_map::kMap);
    const int from_x = map[0].get<int>() - 150, from_y = map[1].get<int>() + 120;
    const int lift = top["y"].get<int>() - (top["mapTop"].get<int>() + 20);
    session->pointer_actions(Json::array(
        {{{"type", "pointerMove"}, {"x", from_x}, {"y", from_y}, {"duration", 0}},
         {{"type", "pointerDown"}, {"button", 0}},
         {{"type", "pointerMove"}, {"x", from_x}, {"y", from_y - 10}, {"duration", 100}},
         {{"type", "pointerMove"}, {"x", from_x}, {"y", from_y - lift}, {"duration", 300}},
         {{"type", "pointerUp"}, {"button", 0}}}));
    settled_markers();
    const Json point = wait_for("(() => { const p = (() => {" + std::string(kTopmostLinePixel) +
                                    "})(); return p && p.y - p.mapTop < 40 && p; })()",
                                "the line near the top of the map");
    move_to(point["x"], point["y"]);
    tooltip();
    const Json box = session->execute("const r = " + query(track_map::kHoverTooltip) +
                                      ".getBoundingClientRect();"
                                      " return [r.top, r.bottom];");
    save_screenshot("map-hover-tooltip-near-the-top");
    EXPECT_GE(box[0].get<double>(), point["mapTop"].get<double>())
        << "the whole tooltip inside the map";
    EXPECT_GT(box[0].get<double>(), point["y"].get<double>()) << "below the point";
}

TEST_F(MapFlow, OpensWalksWithAPointOffTheEarthAndStillDrawsARideDroppedAfterThem) {
    struct Moved {
        std::string_view name, attribute, value;
    };
    const Moved moved[] = {{"lake-walk-at-lon-1e20", "lon", "1e20"},
                           {"lake-walk-at-lon-minus-1.79e308", "lon", "-1.79e308"},
                           {"lake-walk-at-lat-1e5", "lat", "1e5"}};
    constexpr int kMovedPoint = 150;
    int rows = 0;
    for (const Moved& walk : moved) {
        const std::filesystem::path path = write_lake_walk_with(
            harness.scratch(), kMovedPoint, walk.attribute, walk.value, walk.name);
        const std::size_t tiles_before = invoke("test_seam:tile_requests")["value"].size();
        invoke("test_seam:drop_files", {{"paths", {path.string()}}});
        wait_for_rows(++rows);
        wait_for(query(file_list::row_button_at(rows)) + "?.dataset.active === 'true'",
                 "the dropped walk selected");
        expect_drawn(walk.name);
        wait_for(query_all(track_map::kLoadedTile) + ".length > 0", "the map's tiles");
        // The tiles of one view of the walk, not of the whole world or more.
        EXPECT_LT(invoke("test_seam:tile_requests")["value"].size() - tiles_before, 100u)
            << walk.name;
        save_screenshot(std::string("map-") + std::string(walk.name));

        // The point is still the walk's: over it on the elevation chart, the chart reads it out
        // and the map has no place to mark; over its neighbour, the map marks that one.
        const Json over = elevation_chart_point(kMovedPoint, kLakeRidePoints);
        move_to(over[0], over[1]);
        wait_for(query(charts::kReadout), "the chart's readout");
        const std::string hover_marker =
            query_all(track_map::kOverlayPath) +
            "].filter((path) => path.getAttribute('fill') === '#3b82f6')";
        EXPECT_EQ(session->execute("return [..." + hover_marker + ".length;"), 0) << walk.name;
        const Json beside = elevation_chart_point(kMovedPoint - 20, kLakeRidePoints);
        move_to(beside[0], beside[1]);
        wait_for("[..." + hover_marker + ".length === 1", "the hover marker beside the point");
        move_to(5, 5);
        EXPECT_TRUE(answers());
    }

    // Spike detection finds the point, and removing it leaves the walk as it was recorded.
    session->click(file_list::row_button_at(1));
    wait_for(query(file_list::row_button_at(1)) + "?.dataset.active === 'true'",
             "the first walk selected");
    shown_stats();
    session->click(toolbar::button("Detect GPS spikes"));
    click_button("Detect Spikes");
    wait_for(query(tools::spike_candidate_checkbox("#" + std::to_string(kMovedPoint))),
             "the point off the earth as a spike candidate");
    EXPECT_TRUE(answers());
    save_screenshot("map-lake-walk-at-lon-1e20-spikes");
    click_button("Remove All");
    notification("Removed");
    expect_drawn("the walk without its spikes");

    // A real ride dropped after them is drawn as any other.
    invoke("test_seam:drop_files", {{"paths", {kFitRide}}});
    wait_for_rows(++rows);
    wait_for(query(file_list::row_button_at(rows)) + "?.dataset.active === 'true'",
             "the dropped ride selected");
    expect_drawn("the ride");
    EXPECT_EQ(session->execute("return [..." + query_all(track_map::kChannelPickerButton) +
                               "].map((b) => b.innerText);"),
              Json::array({"Elev", "HR", "Cad", "Speed", "Temp"}));
    save_screenshot("map-ride-after-points-off-the-earth");
}

TEST_F(MapFlow, DrawsAWalkByElevationAfterHeartRateWasChosenOnARideAndTheRideByHeartRateAgain) {
    const auto colours = [](const Json& line) {
        return Json::array({line["left"]["colour"], line["right"]["colour"]});
    };
    // The line's colours at its two ends in view, once they are `expected`.
    const auto drawn_in = [&](const Json& expected, std::string_view what) {
        return wait_for(
            "(() => { const line = (() => { if (!" + query(track_map::kMap) + ") return null; " +
                std::string(kLinePixels) +
                "})(); return line && JSON.stringify([line.left.colour, line.right.colour]) === " +
                quoted(expected.dump()) + " && line; })()",
            what);
    };
    // The walk and the ride, the ride shown.
    queue_dialog_answers(Json::array({Json::array({kLakeRide, kFitRide})}));
    click_button("Import GPX or FIT Files");
    wait_for_rows(2);
    wait_for(query(track_map::kTrackLineCanvas), "the track line");
    const Json ride = colours(line_pixels());
    session->click(file_list::row_button_at(1));
    const Json walk =
        colours(wait_for("(() => { const line = (() => { if (!" + query(track_map::kMap) +
                             ") return null; " + std::string(kLinePixels) +
                             "})(); return line && JSON.stringify([line.left.colour, "
                             "line.right.colour]) !== " +
                             quoted(ride.dump()) + " && line; })()",
                         "the walk"));
    EXPECT_EQ(session->execute("return " + query_all(track_map::kChannelPickerButton) + ".length;"),
              0);
    save_screenshot("map-walk-by-elevation");
    session->click(file_list::row_button_at(2));
    drawn_in(ride, "the ride again");
    click_button("HR");
    wait_for("(() => { const line = (() => { if (!" + query(track_map::kMap) + ") return null; " +
                 std::string(kLinePixels) +
                 "})(); return line && JSON.stringify([line.left.colour, line.right.colour]) !== " +
                 quoted(ride.dump()) + "; })()",
             "the ride coloured by heart rate");
    const Json heart_rate = colours(line_pixels());
    save_screenshot("map-ride-by-heart-rate");

    session->click(file_list::row_button_at(1));
    drawn_in(walk, "the walk in the colours of its elevation");
    EXPECT_EQ(session->execute("return " + query_all(track_map::kChannelPickerButton) + ".length;"),
              0);
    save_screenshot("map-walk-by-elevation-after-heart-rate");

    session->click(file_list::row_button_at(2));
    drawn_in(heart_rate, "the ride in the colours of its heart rate");
    const Json chosen =
        session->execute("return [..." + query_all(track_map::kChannelPickerButton) +
                         "].filter((b) => b.style.backgroundColor).map((b) => b.innerText);");
    EXPECT_EQ(chosen, Json::array({"HR"}));
    save_screenshot("map-ride-by-heart-rate-again");
}

}  // namespace
}  // namespace cobblestrand::e2e
