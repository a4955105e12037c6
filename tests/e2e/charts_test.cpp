// The track charts as a user meets them in the real window: a real ride's channels drawn under
// the map, the pointer followed on every chart, the charts area brought to the channel the map is
// coloured by, and a point picked on a chart for a tool.
#include <regex>
#include <set>

#include "workspace_fixture.h"
#include "x_display.h"

namespace cobblestrand::e2e {
namespace {

using namespace page;

const std::string kFitRide = real_file("fit/garmin-edge-500-activity.fit");
const std::string kGpxRide = real_file("gpx/cerknicko-jezero.gpx");

constexpr std::string_view kEnterKeyCode = "\xEE\x80\x87";  // U+E007
constexpr std::string_view kEndKeyCode = "\xEE\x80\x90";    // U+E010
constexpr std::string_view kHomeKeyCode = "\xEE\x80\x91";   // U+E011

class ChartsFlow : public Workspace {
  protected:
    // With `every_chart`, each chart below the charts area's view is then scrolled to, which
    // draws it, and the area goes back to its top.
    void open_ride(const std::string& path, bool every_chart = true) {
        queue_dialog_answers(Json::array({Json::array({path})}));
        click_button("Import GPX or FIT Files");
        wait_for("(" + charts::in_view_drawn_function() + ")()", "the charts in view drawn");
        if (every_chart) draw_every_chart();
    }
    void draw_every_chart() const {
        for (const Json& key : chart_keys()) {
            const std::string card = charts::chart_card(key.get<std::string>());
            session->execute(
                "document.querySelector(arguments[0]).scrollIntoView({ block: 'nearest' });",
                Json::array({card}));
            wait_for(query(inside(card, charts::kAreaCurveWithPath)),
                     "the chart scrolled to, drawn");
        }
        session->execute("document.querySelector(arguments[0]).scrollTop = 0;",
                         Json::array({workspace::kChartsArea}));
    }
    // The cards that show their curve.
    std::string drawn_cards() const {
        return "[..." + query_all(charts::kChartCard) + "].filter((card) => card.querySelector(" +
               script_text(charts::kAreaCurveWithPath) + "))";
    }
    Json chart_keys() const {
        return session->execute("return [..." + query_all(charts::kChartCard) +
                                "].map((card) => card.dataset.chartChannel);");
    }
    // Brings a chart into the charts area's view and answers where its plot lies in the window:
    // [left, top, right, bottom], read from the axes as drawn.
    Json plot_of(std::string_view key) const {
        return session->execute(R"JS(
            const [cardOfKey, chartBox, xAxisLine, yAxisLine] = arguments;
            const card = document.querySelector(cardOfKey);
            card.scrollIntoView({ block: 'nearest' });
            const box = card.querySelector(chartBox).getBoundingClientRect();
            const x = card.querySelector(xAxisLine);
            const y = card.querySelector(yAxisLine);
            return [box.left + Number(x.getAttribute('x1')), box.top + Number(y.getAttribute('y1')),
                    box.left + Number(x.getAttribute('x2')), box.top + Number(y.getAttribute('y2'))];
        )JS",
                                Json::array({charts::chart_card(key), charts::kChartBox,
                                             charts::kXAxisLine, charts::kYAxisLine}));
    }
    void move_to(double x, double y) const {
        session->pointer_actions(Json::array({{{"type", "pointerMove"},
                                               {"x", static_cast<int>(x)},
                                               {"y", static_cast<int>(y)},
                                               {"duration", 0}}}));
    }
    void click_at(double x, double y) const {
        session->pointer_actions(Json::array({{{"type", "pointerMove"},
                                               {"x", static_cast<int>(x)},
                                               {"y", static_cast<int>(y)},
                                               {"duration", 0}},
                                              {{"type", "pointerDown"}, {"button", 0}},
                                              {{"type", "pointerUp"}, {"button", 0}}}));
    }
    // The readouts on the charts, the map's hover tooltip among them, as "key: text".
    Json all_readouts() const {
        Json texts = readouts();
        texts.push_back("map: " + session
                                      ->execute("return " + query(track_map::kHoverTooltip) +
                                                "?.innerText"
                                                ".replace(/\\n/g, ' ') ?? '';")
                                      .get<std::string>());
        return texts;
    }
    // The charts in view drawn for the points now shown, and time for the map's tooltip to fade.
    void wait_for_drawn_charts() const {
        wait_for(
            "!" + query(workspace::kLoading) + " && (" + charts::in_view_drawn_function() + ")()",
            "the charts drawn again");
        session->execute_async(
            "const done = arguments[0]; let frames = 10; const next = () => --frames ? requestAnimationFrame(next) : done(true);"
            " requestAnimationFrame(next);");
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    // Where the hovered chart draws its cursor, against where the pointer is, both in pixels of
    // the chart box under the pointer at (x, y).
    Json cursor_against_pointer(double x, double y) const {
        return session->execute(R"JS(
            const [x, y, hoverLayer, hoverMarkLine] = arguments;
            const layer = document.elementFromPoint(x, y)?.closest(hoverLayer);
            if (!layer) return null;
            const line = layer.querySelector(hoverMarkLine);
            return [line ? Number(line.getAttribute('x1')) : null, x - layer.getBoundingClientRect().left];
        )JS",
                                Json::array({x, y, charts::kHoverLayer, charts::kHoverMarkLine}));
    }
    // The readouts on the charts drawn, as "key: text".
    Json readouts() const {
        return session->execute("return " + drawn_cards() +
                                ".map((card) => card.dataset.chartChannel + ': ' + "
                                "(card.querySelector(" +
                                script_text(charts::kReadout) +
                                ")?.innerText.trim().replace(/\\n/g, ' ') ?? ''));");
    }
    // A readout on every chart drawn.
    void wait_for_readouts() const {
        wait_for(query_all(charts::kReadout) + ".length === " + drawn_cards() + ".length",
                 "a readout on every chart drawn");
    }
};

TEST_F(ChartsFlow, ChartsARealRidesChannelsAndFollowsThePointerOnEveryChart) {
    open_ride(kFitRide, false);
    EXPECT_EQ(chart_keys(),
              Json::array({"elevation", "heartRate", "cadence", "speed", "temperature"}));
    // The charts below the charts area's view wait with their curves until they are scrolled to;
    // the titles and statistics of all stand from the start.
    EXPECT_EQ(session->execute(
                  "return " +
                  query(inside(charts::chart_card("temperature"), charts::kAreaCurveWithPath)) +
                  " === null;"),
              true);
    draw_every_chart();
    const Json statistics = session->execute("return [..." + query_all(charts::kStatistics) +
                                             "].map((s) => s.innerText);");
    const std::regex whole(R"(^Avg: -?\d+ (m|bpm|rpm|°C) \| Max: -?\d+ (m|bpm|rpm|°C)$)");
    const std::regex speed(R"(^Avg: \d+\.\d km/h \| Max: \d+\.\d km/h$)");
    for (std::size_t chart = 0; chart < statistics.size(); ++chart) {
        const std::string text = statistics[chart];
        EXPECT_TRUE(std::regex_match(text, chart == 3 ? speed : whole)) << text;
    }
    // Distance ticks from 0.0 to the ride's end, under every chart.
    const Json ticks = session->execute(
        "return [..." +
        query_all(inside(charts::chart_card("heartRate"), charts::kXAxisTickValue)) +
        "].map((t) => t.textContent);");
    ASSERT_GE(ticks.size(), 3u);
    EXPECT_EQ(ticks[0], "0.0");
    EXPECT_TRUE(std::regex_match(ticks.back().get<std::string>(), std::regex(R"(\d+\.\d)")))
        << ticks;
    save_screenshot("charts-real-ride");

    // A pointer over the heart rate chart: every chart reads the same point.
    const Json plot = plot_of("heartRate");
    const double middle = (plot[0].get<double>() + plot[2].get<double>()) / 2;
    move_to(middle, (plot[1].get<double>() + plot[3].get<double>()) / 2);
    wait_for(query_all(charts::kHoverMarkOfChart) + ".length === 5", "the cursor on every chart");
    const Json texts = readouts();
    const std::regex read(R"(^(\w+): (\d+\.\d km) -?\d+(\.\d)? (m|bpm|rpm|km/h|°C)$)");
    std::set<std::string> distances;
    for (const Json& text : texts) {
        std::smatch match;
        const std::string line = text;
        ASSERT_TRUE(std::regex_match(line, match, read)) << texts;
        distances.insert(match[2]);
    }
    EXPECT_EQ(distances.size(), 1u) << texts;
    save_screenshot("charts-real-ride-hover");

    // Off the charts the hover ends everywhere.
    move_to(middle, 20);
    wait_for(query_all(charts::kHoverMark) + ".length === 0", "the hover's end");
}

TEST_F(ChartsFlow, BringsTheMapsChannelToTheTopOfTheChartsAreaAndPicksAPointForATool) {
    open_ride(kFitRide, false);
    click_button("Cad");
    // Scrolled smoothly until the cadence card starts at the top of the charts area.
    wait_for(
        "(() => { const area = " + query(workspace::kChartsArea) +
            ";"
            " const card = area.querySelector(" +
            script_text(charts::chart_card("cadence")) +
            ");"
            " return Math.abs(card.getBoundingClientRect().top - area.getBoundingClientRect().top - "
            "parseFloat(getComputedStyle(area).borderTopWidth)) < 2; })()",
        "the cadence chart at the top of the charts area");
    // Drawn as it came into view.
    wait_for(query(inside(charts::chart_card("cadence"), charts::kAreaCurveWithPath)),
             "the cadence chart's curve");
    save_screenshot("charts-real-ride-cadence");

    click_button("Trim from start");
    const Json plot = plot_of("cadence");
    const double quarter =
        plot[0].get<double>() + (plot[2].get<double>() - plot[0].get<double>()) / 4;
    click_at(quarter, (plot[1].get<double>() + plot[3].get<double>()) / 2);
    // The band from the first point to the picked one, on every chart drawn.
    const Json bands = wait_for(
        "(() => { const bands = [..." + query_all(charts::kShadedBand) +
            "]; return bands.length === " + drawn_cards() +
            ".length && "
            "bands.map((b) => [Number(b.getAttribute('x')), Number(b.getAttribute('width'))]); })()",
        "the trimmed part shaded on every chart drawn");
    for (const Json& band : bands) {
        // From the left edge of the plot, 45 px into the chart beside the value axis.
        EXPECT_EQ(band[0].get<double>(), 45.0);
        EXPECT_NEAR(band[1].get<double>(), quarter - plot[0].get<double>(), 1.0) << bands;
    }
    wait_for("document.body.innerText.includes('Apply')", "the apply panel");
    save_screenshot("charts-real-ride-trim");
}

TEST_F(ChartsFlow, ChartsTheElevationOfARideWithoutOtherChannels) {
    open_ride(kGpxRide);
    EXPECT_EQ(chart_keys(), Json::array({"elevation"}));
    EXPECT_EQ(session->execute("return " +
                               query(inside(charts::chart_card("elevation"), charts::kChartBox)) +
                               ".getBoundingClientRect().height;"),
              200);
    EXPECT_EQ(
        session->execute("return [..." +
                         query_all(inside(charts::chart_card("elevation"), charts::kAxisCaption)) +
                         "].map((l) => l.textContent);"),
        Json::array({"km", "m"}));
    save_screenshot("charts-real-gpx-ride");
}

TEST_F(ChartsFlow, ShowsNoHoverOnTheNewPointsUntilThePointerMovesAndThenThePointUnderIt) {
    open_ride(kFitRide);
    click_button("Trim from start");
    const Json cadence = plot_of("cadence");
    const double quarter =
        cadence[0].get<double>() + (cadence[2].get<double>() - cadence[0].get<double>()) / 4;
    click_at(quarter, (cadence[1].get<double>() + cadence[3].get<double>()) / 2);
    const Json apply = wait_for("[..." + query_all(tools::kApplyPanelButton) +
                                    "].find((b) => b.innerText.trim() === 'Apply')",
                                "the Apply button");

    // The pointer comes to rest halfway along the heart rate chart, which reads the point there.
    const Json heart_rate = plot_of("heartRate");
    double x = (heart_rate[0].get<double>() + heart_rate[2].get<double>()) / 2;
    const double y = (heart_rate[1].get<double>() + heart_rate[3].get<double>()) / 2;
    move_to(x, y);
    wait_for_readouts();
    const Json before = all_readouts();

    // Applied from the keyboard, and undone by its shortcut: the pointer stays where it is.
    const auto check_after_edit = [&](std::string_view edit) {
        wait_for_drawn_charts();
        const Json after = all_readouts();
        Json nothing_read = Json::array();
        for (const Json& key : session->execute("return " + drawn_cards() +
                                                ".map((card) => card.dataset.chartChannel);"))
            nothing_read.push_back(key.get<std::string>() + ": ");
        nothing_read.push_back("map: ");
        EXPECT_GE(nothing_read.size(), 3u) << "the charts in view drawn";
        EXPECT_EQ(after, nothing_read)
            << "after " << edit << ", while the pointer rests; before it read " << before;
        EXPECT_EQ(session->execute("return " + query_all(charts::kHoverMark) + ".length;"), 0);
        save_screenshot("charts-resting-pointer-after-" + std::string(edit));

        // A move of a pixel: the point under the pointer, on every chart.
        x += 1;
        move_to(x, y);
        wait_for_readouts();
        const Json placed = cursor_against_pointer(x, y);
        ASSERT_FALSE(placed.is_null()) << "a chart under the pointer";
        EXPECT_NEAR(placed[0].get<double>(), placed[1].get<double>(), 1.0)
            << "the cursor under the pointer";
        std::set<std::string> distances;
        for (const Json& text : readouts()) {
            const std::string line = text;
            distances.insert(
                line.substr(line.find(": ") + 2, line.find(" km") - line.find(": ") - 2));
        }
        EXPECT_EQ(distances.size(), 1u) << readouts();
    };
    session->execute("arguments[0].focus();", Json::array({apply}));
    session->press_keys({std::string(kEnterKeyCode)});
    wait_for("!" + query(tools::kApplyPanel), "the trim applied");
    check_after_edit("apply");

    const std::string trimmed =
        session->execute("return " + query(workspace::kStatsBar) + ".innerText;");
    session->press_keys({std::string(kControlKey), "z"});
    wait_for("!" + query(workspace::kLoading) + " && " + query(workspace::kStatsBar) +
                 "?.innerText !== " + quoted(trimmed),
             "the trim undone");
    check_after_edit("undo");
}

TEST_F(ChartsFlow, WritesEachUnitCaptionClearOfTheTickLabels) {
    open_ride(kFitRide);
    const Json crossings = session->execute(
        R"JS(
        const [chartCard, yAxisCaption, yAxisTickValue] = arguments;
        return [...document.querySelectorAll(chartCard)].map((card) => {
          const caption = card.querySelector(yAxisCaption).getBoundingClientRect();
          const crossed = [...card.querySelectorAll(yAxisTickValue)]
            .filter((label) => { const r = label.getBoundingClientRect();
              return r.left < caption.right && caption.left < r.right && r.top < caption.bottom && caption.top < r.bottom; })
            .map((label) => label.textContent);
          return card.dataset.chartChannel + ': ' + JSON.stringify(crossed);
        });
    )JS",
        Json::array({charts::kChartCard, charts::kYAxisCaption, charts::kYAxisTickValue}));
    EXPECT_EQ(crossings, Json::array({"elevation: []", "heartRate: []", "cadence: []", "speed: []",
                                      "temperature: []"}));
    save_screenshot("charts-unit-captions");
}

// The charts of a ride with five channels fill more than their column shows. The column's
// scrollbar is the page's own, drawn in its lane beside the charts and standing out from the dark
// background as the user sees it on screen; dragging its thumb, turning the wheel over the charts
// and the End and Home keys each scroll the column.
TEST_F(ChartsFlow, TheChartsColumnScrollsByItsScrollbarTheWheelAndTheKeys) {
    open_ride(kFitRide);
    wait_for_drawn_charts();
    // The column's box and its scrollbar's lane, in window pixels: [left, top, right, bottom],
    // and the lane's width, the scroll offset, the scroll range and the height shown.
    const auto column = [this] {
        return session->execute(R"JS(
            const area = document.querySelector(arguments[0]);
            const box = area.getBoundingClientRect();
            const style = getComputedStyle(area);
            const left = parseFloat(style.borderLeftWidth), top = parseFloat(style.borderTopWidth);
            return { box: [box.left, box.top, box.right, box.bottom].map(Math.round),
                     lane: area.offsetWidth - area.clientWidth - left - parseFloat(style.borderRightWidth),
                     laneLeft: Math.round(box.left + left + area.clientWidth), top: Math.round(box.top + top),
                     scrollTop: area.scrollTop, range: area.scrollHeight - area.clientHeight,
                     shown: area.clientHeight, total: area.scrollHeight };
        )JS",
                                Json::array({workspace::kChartsArea}));
    };
    const Json at_start = column();
    ASSERT_GT(at_start["range"].get<double>(), 200) << at_start;
    // An overlay scrollbar takes no room; the page's own takes its lane.
    EXPECT_EQ(at_start["lane"], 12) << at_start;

    // On screen, the thumb at the top of the lane is clearly lighter than the lane below it.
    const XDisplay screen(harness.display());
    const auto image = screen.capture_program_window();
    ASSERT_TRUE(image.has_value());
    const auto luminance = [&image](int x, int y) {
        const std::size_t at = 3 * (static_cast<std::size_t>(y) * image->width + x);
        return (0.2126 * image->rgb[at] + 0.7152 * image->rgb[at + 1] +
                0.0722 * image->rgb[at + 2]) /
               255.0;
    };
    const int lane_middle = at_start["laneLeft"].get<int>() + 6;
    const int top = at_start["top"].get<int>();
    const double thumb_length = at_start["shown"].get<double>() * at_start["shown"].get<double>() /
                                at_start["total"].get<double>();
    const double thumb = luminance(lane_middle, top + static_cast<int>(thumb_length / 2));
    const double lane = luminance(lane_middle, at_start["box"][3].get<int>() - 4);
    EXPECT_GT(thumb - lane, 0.15) << "thumb " << thumb << ", lane " << lane;
    save_screenshot("charts-column-scrollbar");

    // Drag the thumb 120 px down with the pointer.
    const int grip = top + static_cast<int>(thumb_length / 2);
    session->pointer_actions(Json::array(
        {{{"type", "pointerMove"}, {"x", lane_middle}, {"y", grip}, {"duration", 0}},
         {{"type", "pointerDown"}, {"button", 0}},
         {{"type", "pointerMove"}, {"x", lane_middle}, {"y", grip + 60}, {"duration", 100}},
         {{"type", "pointerMove"}, {"x", lane_middle}, {"y", grip + 120}, {"duration", 100}},
         {{"type", "pointerUp"}, {"button", 0}}}));
    const double dragged =
        wait_for(query(workspace::kChartsArea) + ".scrollTop", "the column scrolled by its thumb")
            .get<double>();
    // The thumb moves over the lane as the content moves over the range, about 120 px times
    // the ratio of the content to what is shown.
    const double expected =
        120.0 * at_start["total"].get<double>() / at_start["shown"].get<double>();
    EXPECT_NEAR(dragged, expected, expected * 0.25);
    save_screenshot("charts-column-scrollbar-dragged");

    // Three turns of the wheel up over the charts bring it back up.
    const int over_charts_x = (at_start["box"][0].get<int>() + at_start["box"][2].get<int>()) / 2;
    const int over_charts_y = (at_start["box"][1].get<int>() + at_start["box"][3].get<int>()) / 2;
    for (int turn = 0; turn < 3; ++turn)
        screen.click_in_program_window(over_charts_x, over_charts_y, 4);
    wait_for(query(workspace::kChartsArea) + ".scrollTop < " + std::to_string(dragged - 40),
             "the column scrolled up by the wheel");
    // The wheel and the keys scroll smoothly: a key pressed meanwhile would be overtaken by what
    // is left of the last move.
    const auto wait_until_still = [this] {
        for (Json last;;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            const Json now =
                session->execute("return " + query(workspace::kChartsArea) + ".scrollTop;");
            if (now == last) return;
            last = now;
        }
    };
    wait_until_still();

    // A click in the column's margin, then End and Home.
    click_at(at_start["box"][0].get<int>() + 6, over_charts_y);
    session->press_keys({std::string(kEndKeyCode)});
    wait_for("(() => { const area = " + query(workspace::kChartsArea) +
                 "; return area.scrollTop >= area.scrollHeight - area.clientHeight - 1; })()",
             "the column at its end after End");
    wait_until_still();
    session->press_keys({std::string(kHomeKeyCode)});
    wait_for(query(workspace::kChartsArea) + ".scrollTop < 1", "the column at its top after Home");
}

}  // namespace
}  // namespace cobblestrand::e2e
