// Merging two tracks as a user does: the merge tool, a partner paired from the sidebar, the
// preview with its proposed type, the merge, and its undo from the toolbar. With real files: a
// ride cut in two halves (one after the other), and a ride beside a copy of it that lost its
// heart rate (one over the other).
#include <regex>

#include "workspace_fixture.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

const std::string kLakeRide = real_file("gpx/cerknicko-jezero.gpx");
const std::string kFitRide = real_file("fit/garmin-edge-500-activity.fit");
const std::string kPowerRide = real_file("fit/2019-02-17-062644-ELEMNT-297E-195-0.fit");

std::string read_text(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

void write_text(const std::filesystem::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

struct Halves {
    std::filesystem::path whole, morning, afternoon;
};

// The points of one track of the ride (a GPX file may hold several, far apart), in three GPX files:
// that track whole, its first `first` points, and the rest.
Halves halves_of(const std::string& gpx, std::size_t track, std::size_t first,
                 const std::filesystem::path& folder) {
    const std::string text = read_text(gpx);
    const std::regex track_element(R"(<trk>[\s\S]*?</trk>)");
    auto tracks = std::sregex_iterator(text.begin(), text.end(), track_element);
    std::advance(tracks, track);
    const std::string chosen = tracks->str();
    std::vector<std::string> points;
    const std::regex point(R"(<trkpt[\s\S]*?</trkpt>)");
    for (auto it = std::sregex_iterator(chosen.begin(), chosen.end(), point);
         it != std::sregex_iterator(); ++it) {
        points.push_back(it->str());
    }
    auto write = [&](const std::string& name, std::size_t from, std::size_t to) {
        std::string out =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<gpx version=\"1.0\" creator=\"Cobblestrand tests\" xmlns=\"http://www.topografix.com/GPX/1/0\">\n"
            "<trk><name>" +
            name + "</name><trkseg>\n";
        for (std::size_t i = from; i < to; ++i)
            out += points[i] + "\n";
        out += "</trkseg></trk>\n</gpx>\n";
        const std::filesystem::path path = folder / (name + ".gpx");
        write_text(path, out);
        return path;
    };
    return {write("Lake ride", 0, points.size()), write("Lake morning", 0, first),
            write("Lake afternoon", first, points.size())};
}

class MergeFlow : public Workspace {
  protected:
    void import_files(const std::vector<std::string>& paths, std::size_t rows) const {
        queue_dialog_answers(Json::array({Json(paths)}));
        click_button("Import");
        wait_for_rows(rows);
        shown_stats();
    }
    void click_row(std::string_view name) const {
        const Json row = wait_for("[..." + query_all(file_list::kRowButton) +
                                      "].find((b) => b.innerText.startsWith(" + quoted(name) + "))",
                                  "the row of " + std::string(name));
        session->click_element(row);
    }
    std::string selected_row() const {
        return session->execute("return " + query(file_list::kSelectedRowButton) +
                                "?.innerText ?? null;");
    }
    std::string merge_panel() const {
        return wait_for(query(merge::kPanel) + "?.innerText.trim()", "the merge panel");
    }
    std::string merge_summary() const {
        return wait_for(query(merge::kSummary) + "?.innerText.trim()", "the merge preview");
    }
    std::string merge_type() const {
        return wait_for(query(merge::kTypeToggle) + "?.innerText.trim()", "the merge type");
    }
    // The comparison charts' titles, once they are drawn.
    std::string comparison_charts() const {
        return wait_for(
            query(merge::kComparisonChart) + " && " + query(workspace::kChartsArea) + ".innerText",
            "the comparison charts");
    }
    void click_undo() const { session->click(toolbar::kUndoButton); }
    // The selected track's point count and channels, as its metadata panel lists them.
    struct Metadata {
        std::string points;
        std::string channels;
    };
    Metadata metadata() const {
        session->click(metadata_panel::kOpener);
        const Json shown = wait_for(
            query(metadata_panel::kPanel) + " && { points: " + query(metadata_panel::kPointCount) +
                ".innerText, channels: [..." + query_all(metadata_panel::kPresentChannel) +
                "].map((c) => c.innerText).join(', ') }",
            "the metadata panel");
        session->press_keys({std::string(kEscapeKey)});
        wait_for("!" + query(metadata_panel::kPanel), "the metadata panel closed");
        return {shown["points"], shown["channels"]};
    }
};

TEST_F(MergeFlow, TwoHalvesOfARideMergeOneAfterTheOtherAndTheUndoBringsBothBack) {
    const Halves halves = halves_of(kLakeRide, 1, 100, harness.scratch());
    import_files({halves.whole.string()}, 1);
    const std::string whole_ride = shown_stats();
    const Metadata whole_metadata = metadata();
    close_file_row("Lake ride");
    wait_for_rows(0);

    import_files({halves.morning.string(), halves.afternoon.string()}, 2);
    const std::string afternoon_stats = shown_stats();
    EXPECT_EQ(title(), "Lake afternoon");

    click_button("Merge tracks");
    EXPECT_EQ(merge_panel(), "Click a track in the sidebar to pair it for merging");
    // The selected track cannot be its own partner.
    click_row("Lake afternoon");
    EXPECT_EQ(merge_panel(), "Click a track in the sidebar to pair it for merging");
    save_screenshot("merge-pair-prompt");

    click_row("Lake morning");
    const std::string summary = merge_summary();
    EXPECT_EQ(merge_type(), "Sequential");
    EXPECT_TRUE(
        std::regex_match(summary, std::regex(R"(\d+ pts\s+Primary: Elev\s+Secondary: Elev)")))
        << summary;
    EXPECT_EQ(selected_row().substr(0, 14), "Lake afternoon");
    const std::string panel = merge_panel();
    EXPECT_NE(panel.find("Lake afternoon\n+\nLake morning"), std::string::npos) << panel;
    comparison_charts();
    save_screenshot("merge-sequential-preview");

    click_button("Merge");
    EXPECT_EQ(notification("merged"), "Tracks merged successfully");
    wait_for_rows(1);
    // The earlier half comes first, whichever was the primary: the whole ride again, with its
    // distance and its duration.
    EXPECT_EQ(title(), "Lake morning + Lake afternoon");
    EXPECT_EQ(shown_stats(), whole_ride);
    EXPECT_EQ(session->execute("return !!" + query(merge::kPanel) + ";"), false);
    // Every point of the ride, and a bridge point for each second of the 21 s between the halves
    // (14:52:02 to 14:52:23), as many as the preview counted.
    EXPECT_EQ(summary.substr(0, summary.find(' ')),
              std::to_string(std::stoi(whole_metadata.points) + 21));
    EXPECT_EQ(metadata().points, summary.substr(0, summary.find(' ')));
    save_screenshot("merge-sequential-merged");

    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Merge");
    click_undo();
    wait_for_rows(2);
    // Both halves again, the primary selected.
    EXPECT_EQ(title(), "Lake afternoon");
    EXPECT_EQ(shown_stats(), afternoon_stats);
    const Json rows = file_rows();
    EXPECT_EQ(rows[0].get<std::string>().substr(0, 14), "Lake afternoon") << rows;
    EXPECT_EQ(rows[1].get<std::string>().substr(0, 12), "Lake morning") << rows;
    save_screenshot("merge-sequential-undone");
}

TEST_F(MergeFlow, ARideOverACopyWithoutHeartRateMergesOneOverTheOtherAndFillsIt) {
    import_files({kFitRide}, 1);
    const std::string ride_stats = shown_stats();
    ASSERT_EQ(metadata().channels.find("Heart Rate"), 0u);

    // A copy of the ride as another device without a chest strap would have recorded it.
    const std::filesystem::path exported = harness.documents_folder() / "ride.gpx";
    queue_dialog_answers(Json::array({Json::array({exported.string()})}));
    click_button("Export");
    click_button("GPX (.gpx)");
    notification("exported");
    std::string copy = read_text(exported);
    std::size_t heart_rates = 0;
    for (std::size_t at = copy.find("<gpxtpx:hr>"); at != std::string::npos;
         at = copy.find("<gpxtpx:hr>", at + 1)) {
        ++heart_rates;
    }
    ASSERT_GT(heart_rates, 100u);
    copy = std::regex_replace(copy, std::regex(R"(<gpxtpx:hr>\d+</gpxtpx:hr>)"), "");
    copy = std::regex_replace(copy, std::regex(R"(<name>[^<]*</name>)"),
                              "<name>Watch without strap</name>",
                              std::regex_constants::format_first_only);
    const std::filesystem::path without_heart_rate = harness.scratch() / "without-heart-rate.gpx";
    write_text(without_heart_rate, copy);

    import_files({without_heart_rate.string()}, 2);
    EXPECT_EQ(title(), "Watch without strap");
    const Metadata copy_metadata = metadata();
    EXPECT_EQ(copy_metadata.channels, "Cadence, Elevation, Temperature, Speed");

    click_button("Merge tracks");
    merge_panel();
    click_row(file_rows()[0].get<std::string>().substr(0, 6));
    const std::string summary = merge_summary();
    // Recorded at the same times: one over the other. The copy lacks only the heart rate.
    EXPECT_EQ(merge_type(), "Overlay");
    EXPECT_NE(summary.find("Secondary: HR"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("Primary: HR"), std::string::npos) << summary;
    comparison_charts();
    save_screenshot("merge-overlay-preview");

    // The toggle offers the other type and, clicked twice, the proposed one again.
    session->click(merge::kTypeToggle);
    EXPECT_EQ(merge_type(), "Sequential");
    EXPECT_EQ(merge_summary(), summary);
    session->click(merge::kTypeToggle);
    EXPECT_EQ(merge_type(), "Overlay");

    click_button("Merge");
    EXPECT_EQ(notification("merged"), "Tracks merged successfully");
    wait_for_rows(1);
    EXPECT_EQ(title(), "Watch without strap");
    // The copy's own points, now with the heart rate of the ride.
    const Metadata merged_metadata = metadata();
    EXPECT_EQ(merged_metadata.points, copy_metadata.points);
    EXPECT_EQ(merged_metadata.points, summary.substr(0, summary.find(' ')));
    EXPECT_EQ(merged_metadata.channels, "Heart Rate, Cadence, Elevation, Temperature, Speed");
    const std::string merged_stats = shown_stats();
    EXPECT_EQ(merged_stats.substr(merged_stats.find("Duration")),
              ride_stats.substr(ride_stats.find("Duration")));
    wait_for(query(workspace::kChartsArea) + ".innerText.includes('Heart Rate')",
             "the heart rate chart");
    save_screenshot("merge-overlay-merged");

    EXPECT_EQ(toolbar_tooltip("Undo"), "Undo: Merge");
    click_undo();
    wait_for_rows(2);
    EXPECT_EQ(title(), "Watch without strap");
    EXPECT_EQ(metadata().channels, copy_metadata.channels);
    EXPECT_EQ(file_rows().size(), 2u);
}

TEST_F(MergeFlow, ThePreviewsLayerTogglesStandUnderTheBaseLayerSwitcherWhichStaysUsable) {
    const Halves halves = halves_of(kLakeRide, 1, 100, harness.scratch());
    import_files({halves.morning.string(), halves.afternoon.string()}, 2);
    click_button("Merge tracks");
    click_row("Lake morning");
    merge_summary();
    wait_for(query(merge::kLayerToggles), "the layer toggles");
    const Json boxes =
        session->execute(R"JS(
        const [layerSwitcher, layerToggles] = arguments;
        const box = (selector) => { const r = document.querySelector(selector).getBoundingClientRect();
          return [r.left, r.top, r.right, r.bottom]; };
        return { switcher: box(layerSwitcher), toggles: box(layerToggles) };
    )JS",
                         Json::array({track_map::kLayerSwitcher, merge::kLayerToggles}));
    EXPECT_GE(boxes["toggles"][1].get<double>(), boxes["switcher"][3].get<double>()) << boxes;

    // Opened by the pointer, the switcher takes the click on its street layer.
    const Json switcher = boxes["switcher"];
    session->pointer_actions(Json::array(
        {{{"type", "pointerMove"},
          {"x", static_cast<int>((switcher[0].get<double>() + switcher[2].get<double>()) / 2)},
          {"y", static_cast<int>((switcher[1].get<double>() + switcher[3].get<double>()) / 2)},
          {"duration", 0}}}));
    const Json street = wait_for(query(track_map::kOpenLayerSwitcher) + " && [..." +
                                     query_all(track_map::kBaseLayerLabel) +
                                     "].find((label) => label.innerText.trim() === 'Street')",
                                 "the opened switcher");
    save_screenshot("merge-preview-base-layer-switcher");
    session->click_element(street);
    wait_for("[..." + query_all(track_map::kLoadedTileImage) +
                 "].some((t) => t.src.includes('/street/'))",
             "the street tiles");
    EXPECT_EQ(session->execute("return [..." + query_all(merge::kLayerToggleBox) +
                               "]"
                               ".map((box) => box.getAttribute('aria-checked'));"),
              Json::array({"true", "true", "true"}))
        << "the click went to the switcher, not to a toggle";
}

// Two rides recorded with many sensors: the merge panel lists the channels of both, and in the
// smallest window that leaves the map its lowest row. Each layer toggle is clicked where a user
// aims, at its centre, and hides its line and shows it again; in a large window as well.
TEST_F(MergeFlow, EveryLayerToggleTakesAClickAtItsCentreInTheSmallestWindowAndALargeOne) {
    import_files({kFitRide, kPowerRide}, 2);
    click_button("Merge tracks");
    merge_panel();
    click_row(file_rows()[0].get<std::string>().substr(0, 6));
    const std::string summary = merge_summary();
    EXPECT_NE(summary.find("Primary: HR, Cad, Pwr"), std::string::npos) << summary;
    EXPECT_NE(summary.find("Secondary: HR, Cad"), std::string::npos) << summary;
    comparison_charts();

    const std::string_view line_colours[] = {"#3b82f6", "#f97316", "#22c55e"};
    const auto wait_for_toggle = [&](int index, bool on) {
        const std::string box =
            query_all(merge::kLayerToggleBox) + "[" + std::to_string(index) + "]";
        wait_for(box + "?.getAttribute('aria-checked') === " + quoted(on ? "true" : "false") +
                     " && [..." + query_all(track_map::kOverlayPath) +
                     "].filter((path) => path.getAttribute('stroke') === " +
                     quoted(line_colours[index]) + ").length === " + (on ? "1" : "0"),
                 "toggle " + std::to_string(index) + (on ? " on" : " off") + " with its line");
    };
    for (const auto& [width, height] : {std::pair{800, 600}, std::pair{1600, 1000}}) {
        const std::string size = std::to_string(width) + " x " + std::to_string(height);
        session->set_window_size(width, height);
        wait_for("innerWidth === " + std::to_string(width) +
                     " && innerHeight === " + std::to_string(height),
                 "the window at " + size);
        wait_at_rest(query(merge::kLayerToggles), "the layer toggles");
        for (int index = 0; index < 3; ++index) {
            // Where the pointer lands on the toggle's centre, and what the page has on top there.
            const Json aim = session->execute(R"JS(
                const box = document.querySelectorAll(arguments[0])[arguments[1]];
                const r = box.getBoundingClientRect();
                const [x, y] = [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];
                const top = document.elementFromPoint(x, y);
                return { x, y, hit: !!top && box.contains(top),
                         top: top ? top.tagName + '.' + top.getAttribute('class') + ' ' + (top.innerText || '').slice(0, 30) : null };
            )JS",
                                              Json::array({merge::kLayerToggleBox, index}));
            EXPECT_TRUE(aim["hit"].get<bool>())
                << "toggle " << index << " at " << size << ": " << aim;
            for (const bool on : {false, true}) {
                session->pointer_actions(Json::array(
                    {{{"type", "pointerMove"}, {"x", aim["x"]}, {"y", aim["y"]}, {"duration", 0}},
                     {{"type", "pointerDown"}, {"button", 0}},
                     {{"type", "pointerUp"}, {"button", 0}}}));
                wait_for_toggle(index, on);
            }
        }
        save_screenshot("merge-layer-toggles-" + std::to_string(width));
    }
}

}  // namespace
}  // namespace cobblestrand::e2e
