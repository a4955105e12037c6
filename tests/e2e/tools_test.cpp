// The editing tools as a user meets them in the real window: points picked by clicks on the
// elevation chart, the apply panel, trim, crop, split and its undo, point removal, spike detection
// and removal, undo and redo by the buttons and by the keys, each checked in the statistics.
#include <algorithm>
#include <fstream>
#include <regex>

#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

// A lake walk of 296 points in 8 segments, timed.
const std::string kLakeWalk = real_file("gpx/cerknicko-jezero.gpx");
constexpr int kLakeWalkPoints = 296;
const std::string kLakeWalkStats = "Distance\n4.6 km\nDuration\n01:59:50";
// A climb of 184 points whose times repeat, so that ten of them come at an infinite speed.
const std::string kClimb = real_file("gpx/Mojstrovka.gpx");
constexpr int kClimbPoints = 184;

// The lake walk with three points thrown off as by a receiver that lost its fix, to 0.0067, 0.05
// and 0.09 degrees of latitude away: at some 300, 2,500 and 18,000 km/h from their neighbours.
std::filesystem::path write_lake_walk_with_spikes(const std::filesystem::path& folder) {
    std::ifstream in(kLakeWalk, std::ios::binary);
    std::string gpx{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::vector<std::pair<int, double>> thrown{{61, 0.0067}, {121, 0.05}, {181, 0.09}};
    std::size_t at = 0;
    for (int index = 0, next = 0; next < static_cast<int>(thrown.size()); ++index) {
        at = gpx.find("<trkpt lat=\"", at) + 12;
        if (index != thrown[next].first) continue;
        const std::size_t end = gpx.find('"', at);
        const double lat = std::stod(gpx.substr(at, end - at)) + thrown[next++].second;
        gpx.replace(at, end - at, std::to_string(lat));
    }
    const std::filesystem::path path = folder / "lake-walk-with-spikes.gpx";
    std::ofstream(path, std::ios::binary) << gpx;
    return path;
}

class ToolsFlow : public Workspace {
  protected:
    void open(const std::string& path) {
        queue_dialog_answers(Json::array({Json::array({path})}));
        click_button("Import GPX or FIT Files");
        wait_for_toolbar();
    }
    void wait_for_toolbar() const {
        wait_for(query(toolbar::kToolbar) + " && " +
                     query(inside(charts::chart_card("elevation"), charts::kXAxisLineElement)),
                 "the toolbar and the elevation chart");
    }
    // Distance and duration, once the workspace shows them for the loaded points.
    std::string stats() const {
        const std::string text =
            wait_for("!" + query(workspace::kLoading) + " && " + query(toolbar::kToolbar) + " && " +
                         query(workspace::kStatsBar) + "?.innerText.trim()",
                     "the statistics");
        return text.substr(0, text.find("\nElevation"));
    }
    void wait_for_stats(const std::string& expected) const {
        wait_for("!" + query(workspace::kLoading) + " && " + query(toolbar::kToolbar) + " && " +
                     query(workspace::kStatsBar) + "?.innerText.startsWith(" + quoted(expected) +
                     ")",
                 "the statistics " + expected);
        EXPECT_EQ(stats(), expected);
    }
    void click_at(int x, int y) const {
        session->pointer_actions(
            Json::array({{{"type", "pointerMove"}, {"x", x}, {"y", y}, {"duration", 0}},
                         {{"type", "pointerDown"}, {"button", 0}},
                         {{"type", "pointerUp"}, {"button", 0}}}));
    }
    // A click on the elevation chart over the point `index` of `count`.
    void pick(int index, int count) const {
        const Json place = elevation_chart_point(index, count);
        click_at(place[0], place[1]);
    }
    void choose(std::string_view tool) const { session->click(toolbar::button(tool)); }
    // The apply panel's three lines: label, count and distance, description.
    std::string panel() const {
        return wait_for(query(tools::kApplyPanel) + "?.innerText.trim()", "the apply panel");
    }
    bool panel_shown() const {
        return session->execute("return " + query(tools::kApplyPanel) + " !== null;");
    }
    void apply() const { session->click(tools::kApplyButton); }
    bool enabled(std::string_view button) const {
        return session->execute("return !" + query(toolbar::button(button)) + ".disabled;");
    }
    // The points of the track the back end holds under `id`.
    std::size_t point_count(std::string_view id) const {
        return invoke("get_track_data", {{"trackId", id}})["value"].size();
    }
};

TEST_F(ToolsFlow, TrimsFromTheStartAndUndoesAndRedoesItByTheKeys) {
    open(kLakeWalk);
    EXPECT_EQ(stats(), kLakeWalkStats);
    EXPECT_FALSE(enabled("Undo"));
    choose("Trim from start");
    pick(40, kLakeWalkPoints);
    EXPECT_EQ(panel(), "Trim from start\n40 pts 405 m\nRemove first 40 points\nCancel\nApply");
    save_screenshot("tools-trim-start-preview");
    apply();
    wait_for_stats("Distance\n4.2 km\nDuration\n01:47:50");
    EXPECT_EQ(notification("Trimmed"), "Trimmed from start");
    EXPECT_FALSE(panel_shown());
    EXPECT_EQ(point_count("track_1"), 256u);
    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Trim start (40 points)");
    save_screenshot("tools-trim-start-applied");

    session->press_keys({std::string(kControlKey), "z"});
    wait_for_stats(kLakeWalkStats);
    EXPECT_EQ(point_count("track_1"), 296u);
    EXPECT_EQ(toolbar_tooltip("Redo"), "Redo: Trim start (40 points)");
    session->press_keys({std::string(kControlKey), std::string(kShiftKey), "z"});
    wait_for_stats("Distance\n4.2 km\nDuration\n01:47:50");
    EXPECT_FALSE(enabled("Redo"));

    // Also while a text field has the focus, the keys undo the track's edit.
    session->execute(
        "const field = document.body.appendChild(document.createElement('input')); field.focus();");
    session->press_keys({std::string(kControlKey), "z"});
    wait_for_stats(kLakeWalkStats);
}

// A long ride with every channel: its points reach the page as columns, and while they are fetched
// again after an edit the map stays where it stood beside the apply panel, the statistics, the
// toolbar and the panel keeping their place as a placeholder, until the trimmed ride is drawn.
TEST_F(ToolsFlow, ALongRideIsTrimmedWhileItsMapKeepsItsPlace) {
    const std::string ride = real_file("fit/2019-02-17-062644-ELEMNT-297E-195-0.fit");
    constexpr int kRidePoints = 13'348;
    open(ride);
    const int columns = invoke("test_seam:answer_hand_overs")["value"]["columns"];
    EXPECT_GE(columns, 1);
    choose("Trim from start");
    pick(kRidePoints / 10, kRidePoints);
    const std::string announced = panel();
    std::smatch removed;
    ASSERT_TRUE(std::regex_search(announced, removed, std::regex("Remove first (\\d+) points")))
        << announced;
    const Json before = session->execute("const box = " + query(workspace::kTrackMap) +
                                         ".getBoundingClientRect();"
                                         "return [Math.round(box.top), Math.round(box.height)];");
    // Where the map stands in every frame from the press of Apply until the workspace is back.
    session->execute(R"JS(
        const [trackMap, workspaceLoading] = arguments;
        window.mapBoxes = [];
        const frame = () => {
          const box = document.querySelector(trackMap)?.getBoundingClientRect();
          const loading = document.querySelector(workspaceLoading) !== null;
          window.mapBoxes.push({ loading, box: box ? [Math.round(box.top), Math.round(box.height)] : null });
          if (window.mapBoxes.length < 2000) requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
    )JS",
                     Json::array({workspace::kTrackMap, workspace::kLoading}));
    // The points after the edit wait in the shell until the placeholder has been drawn, which a
    // fast machine might otherwise never show.
    invoke("test_seam:hold_answer_hand_overs");
    apply();
    wait_for("window.mapBoxes.some((frame) => frame.loading)", "a frame with the placeholder");
    invoke("test_seam:release_answer_hand_overs");
    EXPECT_EQ(notification("Trimmed"), "Trimmed from start");
    stats();
    EXPECT_EQ(point_count("track_1"),
              static_cast<std::size_t>(kRidePoints - std::stoi(removed[1])));
    EXPECT_EQ(invoke("test_seam:answer_hand_overs")["value"]["columns"],
              columns + 2);  // the test's own fetch too
    const Json frames = session->execute("return window.mapBoxes;");
    int loading_frames = 0;
    for (const Json& frame : frames) {
        if (!frame["loading"].get<bool>()) continue;
        ++loading_frames;
        EXPECT_EQ(frame["box"], before) << frame;
    }
    EXPECT_GT(loading_frames, 0);
    save_screenshot("tools-long-ride-trimmed");
}

TEST_F(ToolsFlow, TrimsFromTheEndAndCropsASectionPickedRightToLeft) {
    open(kLakeWalk);
    choose("Trim from end");
    pick(250, kLakeWalkPoints);
    EXPECT_NE(panel().find("Remove last 45 points"), std::string::npos) << panel();
    apply();
    wait_for_stats("Distance\n3.8 km\nDuration\n01:16:38");
    EXPECT_EQ(notification("Trimmed"), "Trimmed from end");
    click_button("Undo");
    wait_for_stats(kLakeWalkStats);

    choose("Crop section");
    pick(140, kLakeWalkPoints);
    EXPECT_FALSE(panel_shown());
    pick(100, kLakeWalkPoints);
    EXPECT_NE(panel().find("41 pts"), std::string::npos) << panel();
    EXPECT_NE(panel().find("Remove 41 points from middle"), std::string::npos);
    save_screenshot("tools-crop-preview");
    apply();
    wait_for_stats("Distance\n4.4 km\nDuration\n01:59:50");
    EXPECT_EQ(notification("Cropped"), "Cropped section removed");
    EXPECT_EQ(point_count("track_1"), 255u);
    // A trim of the end was undone before: the crop is now the only edit, with nothing to redo.
    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Crop (41 points)");
    EXPECT_FALSE(enabled("Redo"));
    save_screenshot("tools-crop-applied");
}

TEST_F(ToolsFlow, SplitsATrackAndUndoesTheSplitFromEitherPart) {
    open(kLakeWalk);
    choose("Split track");
    pick(150, kLakeWalkPoints);
    EXPECT_NE(panel().find("Part 1: 151 pts | Part 2: 145 pts"), std::string::npos) << panel();
    apply();
    wait_for(query_all(file_list::kRowButton) + ".length === 2", "the two parts");
    EXPECT_EQ(notification("split"), "Track split into 2 parts");
    wait_for(query_all(file_list::kRowButton) + "[0].dataset.active === 'true'", "part 1 selected");
    wait_for_stats("Distance\n1.6 km\nDuration\n37:23");
    save_screenshot("tools-split");

    // From part 2, which has an edit of its own: that goes first.
    session->click(file_list::row_button_at(2));
    wait_for(query_all(file_list::kRowButton) + "[1].dataset.active === 'true'", "part 2 selected");
    const std::string part2 = stats();
    choose("Trim from start");
    pick(10, 145);
    apply();
    wait_for(query(workspace::kStatsBar) + "?.innerText.trim().startsWith(" + quoted(part2) +
                 ") === false",
             "part 2 trimmed");
    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Trim start (10 points)");
    click_button("Undo");
    wait_for_stats(part2);
    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Split");
    click_button("Undo");
    wait_for(query_all(file_list::kRowButton) + ".length === 1", "the track put back");
    wait_for_stats(kLakeWalkStats);
    EXPECT_FALSE(enabled("Undo"));
    save_screenshot("tools-split-undone");
}

TEST_F(ToolsFlow, RemovesMarkedPointsInOneEdit) {
    open(kLakeWalk);
    choose("Remove points");
    for (const int index : {282, 227, 272})
        pick(index, kLakeWalkPoints);
    EXPECT_EQ(panel(), "Remove points\n3 pts\n3 points selected for removal\nCancel\nApply");
    save_screenshot("tools-remove-points-marked");
    apply();
    wait_for_stats("Distance\n4.5 km\nDuration\n01:59:50");
    EXPECT_EQ(notification("Removed"), "Removed 3 points");
    EXPECT_EQ(point_count("track_1"), 293u);
    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Remove 3 points");
    click_button("Undo");
    wait_for_stats(kLakeWalkStats);
    EXPECT_EQ(point_count("track_1"), 296u);
}

// Editing the details moves no point: the points marked before a rename, and before its undo, are
// still the ones that Apply removes.
TEST_F(ToolsFlow, MarkedPointsStayThroughARenameAndItsUndo) {
    open(kLakeWalk);
    choose("Remove points");
    for (const int index : {282, 227, 272})
        pick(index, kLakeWalkPoints);
    EXPECT_EQ(panel(), "Remove points\n3 pts\n3 points selected for removal\nCancel\nApply");

    session->click(metadata_panel::kOpener);
    const Json name_row = wait_for(query(metadata_panel::kPanelButton), "the name row");
    session->click_element(name_row);
    wait_for("document.activeElement?.dataset.metadataEditor === 'name'", "the name editor");
    session->press_keys({std::string(kControlKey), "a"});
    for (const char c : std::string_view("Lake loop"))
        session->press_keys({std::string(1, c)});
    session->press_keys({"\xEE\x80\x87"});  // Enter
    wait_for(query(workspace::kTrackTitle) + "?.innerText === 'Lake loop'", "the new name");
    // The title shows the answer a moment before the editor closes; an Escape then would only
    // close the editor.
    wait_for("!" + query(metadata_panel::editor("name")), "the name editor closed");
    session->press_keys({std::string(kEscapeKey)});
    wait_for("!" + query(metadata_panel::kPanel), "the metadata panel closed");
    wait_for_toolbar();
    EXPECT_EQ(panel(), "Remove points\n3 pts\n3 points selected for removal\nCancel\nApply");
    EXPECT_EQ(session->execute("return " + query_all(track_map::kTickedPointMark) + ".length;"), 3);
    save_screenshot("tools-marks-after-rename");

    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Edit name");
    click_button("Undo");
    wait_for(query(workspace::kTrackTitle) + "?.innerText === 'ACTIVE LOG #8'",
             "the name put back");
    wait_for_toolbar();
    EXPECT_EQ(panel(), "Remove points\n3 pts\n3 points selected for removal\nCancel\nApply");

    apply();
    wait_for_stats("Distance\n4.5 km\nDuration\n01:59:50");
    EXPECT_EQ(notification("Removed"), "Removed 3 points");
    const Json kept = invoke("get_track_data", {{"trackId", "track_1"}})["value"];
    ASSERT_EQ(kept.size(), 293u);
    click_button("Undo");
    wait_for_stats(kLakeWalkStats);
    const Json all = invoke("get_track_data", {{"trackId", "track_1"}})["value"];
    // The three marked points are the ones gone: the points after each moved up by one more.
    for (const auto& [index, shift] :
         std::vector<std::pair<int, int>>{{226, 0}, {228, 1}, {271, 1}, {273, 2}, {283, 3}})
        EXPECT_EQ(kept[index - shift], all[index]) << index;
}

// Every row has the same columns, as wide as the widest value of each in the list, so that the
// severity bars line up and compare and every value is read whole; rows too wide for the panel
// wrap, all alike, here already at the default window.
TEST_F(ToolsFlow, SpikeRowsShareTheirColumnsWhateverTheirValues) {
    open(write_lake_walk_with_spikes(harness.scratch()).string());
    choose("Detect GPS spikes");
    click_button("Detect Spikes");
    wait_for(query_all(tools::kSpikeCandidate) + ".length >= 3", "the thrown points as candidates");
    const auto measure = [this] {
        return session->execute(
            R"JS(
            const [spikeCandidate, spikeSpeed, spikeSeverity] = arguments;
            return [...document.querySelectorAll(spikeCandidate)].map((row) => {
              const box = (element) => element.getBoundingClientRect();
              const speed = row.querySelector(spikeSpeed);
              const distances = row.lastElementChild;
              const bar = row.querySelector(spikeSeverity).parentElement;
              // Whether a cell shows its whole text.
              const whole = (cell) => [...cell.querySelectorAll('*'), cell].every((e) => e.scrollWidth <= e.clientWidth);
              return {
                speed: speed.textContent,
                distances: distances.textContent,
                columns: [speed, distances, bar].map((cell) => [Math.round(box(cell).left - box(row).left), Math.round(box(cell).width)]),
                whole: whole(speed) && whole(distances),
                height: Math.round(box(row).height),
              };
            });
        )JS",
            Json::array({tools::kSpikeCandidate, tools::kSpikeSpeed, tools::kSpikeSeverity}));
    };
    const auto expect_shared_columns = [](const Json& rows) {
        ASSERT_GE(rows.size(), 3u);
        for (const Json& row : rows) {
            EXPECT_EQ(row["columns"], rows[0]["columns"]) << row << "\n" << rows[0];
            EXPECT_EQ(row["height"], rows[0]["height"]) << row;
            EXPECT_TRUE(row["whole"].get<bool>()) << row;
        }
    };
    const Json rows = measure();
    save_screenshot("tools-spike-rows");
    expect_shared_columns(rows);
    EXPECT_GE(rows[0]["columns"][0][1], 56);  // 3.5 and 5 rem at the least
    EXPECT_GE(rows[0]["columns"][1][1], 80);
    // Three, four and five digits.
    for (const char* digits : {R"(\d{3} km/h)", R"(\d{4} km/h)", R"(\d{5} km/h)"}) {
        EXPECT_TRUE(std::any_of(rows.begin(), rows.end(),
                                [&](const Json& row) {
                                    return std::regex_match(row["speed"].get<std::string>(),
                                                            std::regex(digits));
                                }))
            << digits << rows;
    }

    session->set_window_size(800, 600);
    wait_for("innerWidth === 800", "the smallest window");
    const Json narrow = measure();
    save_screenshot("tools-spike-rows-800");
    expect_shared_columns(narrow);
}

TEST_F(ToolsFlow, DetectsSpikesAtAnInfiniteSpeedAndRemovesTheTickedOnes) {
    open(kClimb);
    const std::string climb = stats();
    EXPECT_EQ(climb, "Distance\n2.7 km\nDuration\n--");
    choose("Detect GPS spikes");
    wait_for(query(tools::kSpikePanel) + "?.innerText.includes('Max speed: 175 km/h')",
             "the spike panel");
    click_button("Detect Spikes");
    wait_for(query_all(tools::kSpikeCandidate) + ".length === 10", "ten candidates");
    const Json rows =
        session->execute("return [..." + query_all(tools::kSpikeCandidate) +
                         "].map((row) => row.innerText.replace(/\\s+/g, ' ').trim());");
    EXPECT_EQ(rows[0].get<std::string>().substr(0, 11), "#3 ∞ km/h") << rows;
    for (const Json& row : rows)
        EXPECT_NE(row.get<std::string>().find("∞ km/h"), std::string::npos) << row;
    // Ten markers on the map, ticked ones in red.
    EXPECT_EQ(session->execute("return " + query_all(track_map::kTickedPointMark) + ".length;"),
              10);
    session->click(tools::spike_candidate_checkbox("#16"));
    wait_for(query(tools::kSpikePanel) + ".innerText.includes('9 spikes selected for removal')",
             "nine ticked");
    EXPECT_EQ(session->execute("return " + query_all(track_map::kUntickedPointMark) + ".length;"),
              1);
    save_screenshot("tools-spikes-detected");

    click_button("Remove All");
    wait_for_stats("Distance\n2.6 km\nDuration\n--");
    EXPECT_EQ(notification("Removed"), "Removed 9 spikes");
    EXPECT_EQ(session->execute("return " + query(tools::kSpikePanel) + ";"), nullptr);
    EXPECT_EQ(point_count("track_1"), static_cast<std::size_t>(kClimbPoints - 9));
    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Remove 9 points");
    session->press_keys({std::string(kControlKey), "z"});
    wait_for_stats(climb);
    EXPECT_EQ(point_count("track_1"), static_cast<std::size_t>(kClimbPoints));
}

}  // namespace
}  // namespace cobblestrand::e2e
