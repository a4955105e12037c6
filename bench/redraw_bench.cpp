// How long a user waits for the real window to show a ride after an open or an edit: from the drop
// of the file, or the press of Apply or Undo, to the end of the first frame in which the loading
// placeholder has come and gone and the statistics, the map's line and the curve of every chart in
// view of the charts area stand drawn; beside it the longest gap between two frames meanwhile.
//   open_ms:             from the drop on the settled window
//   trim_ms, crop_ms, remove_ms: from Apply (a trim from the start at a tenth of the ride picked on
//                        the elevation chart, a crop of its fifth tenth, the removal of 1,000
//                        points marked on the chart)
//   undo_ms:             from Undo, the slowest of the three undos of those edits
//   open_frame_ms:       the longest frame of the open
//   edit_frame_ms:       the longest frame of any of the edits and undos
//   open_shown_ms, trim_shown_ms: when the loading placeholder of the open and of the trim gave way
//                        to the views, which were still to be drawn
// For the real ride of a bike computer (FIT, five charts), made rides of 100,000 points with two
// channels (FIT) and with six (GPX), and one of 1,000,000 points with two (GPX); in windows of
// 1600 x 1000 and 1920 x 1080. Three repetitions each: the minimum is the best of three.
// COBBLESTRAND_BENCH_PROGRAM names another build of the program to drive (window_bench.h).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "page_elements.h"
#include "parser/fit_writer.h"
#include "parser/gpx_reader.h"
#include "track_files.h"
#include "winding_ride.h"
#include "window_bench.h"

namespace {

using cobblestrand::bench::Harness;
using cobblestrand::bench::Json;
using cobblestrand::bench::Session;
namespace page = cobblestrand::e2e::page;

enum class Ride { kReal, kTwoChannels, kSixChannels, kMillion };

struct RideShape {
    const char* name;
    int points;
};

RideShape shape_of(Ride ride) {
    switch (ride) {
        case Ride::kReal:
            return {"real_ride", 10'677};
        case Ride::kTwoChannels:
            return {"two_channels_100000", 100'000};
        case Ride::kSixChannels:
            return {"six_channels_100000", 100'000};
        case Ride::kMillion:
            return {"two_channels_1000000", 1'000'000};
    }
    return {"", 0};
}

// The made rides are written once for all runs of the benchmark, in a folder of their own.
std::filesystem::path rides_folder() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / "cobblestrand-redraw-rides";
    std::filesystem::create_directories(folder);
    return folder;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The file of the ride, or an empty path when it could not be made.
std::filesystem::path ride_file(Ride ride) {
    const std::filesystem::path folder = rides_folder();
    const int points = shape_of(ride).points;
    switch (ride) {
        case Ride::kReal:
            return std::filesystem::path(COBBLESTRAND_REAL_FIXTURES) /
                   "fit/garmin-edge-500-activity.fit";
        case Ride::kSixChannels: {
            const std::filesystem::path path = folder / "six-channels-100000.gpx";
            if (!std::filesystem::exists(path)) cobblestrand::e2e::write_long_ride(path, 100'000);
            return path;
        }
        case Ride::kMillion:
            return cobblestrand::bench::write_winding_ride(folder, "two-channels-1000000.gpx",
                                                           "Made ride", points, {}, true);
        case Ride::kTwoChannels: {
            const std::filesystem::path path = folder / "two-channels-100000.fit";
            if (std::filesystem::exists(path)) return path;
            const std::filesystem::path gpx = cobblestrand::bench::write_winding_ride(
                folder, "two-channels-100000.gpx", "Made ride", points, {}, true);
            auto track = cobblestrand::parser::gpx_reader::parse_gpx(read_file(gpx));
            if (!track) return {};
            auto bytes = cobblestrand::parser::fit_writer::write_fit(track.value());
            if (!bytes) return {};
            const std::filesystem::path written = folder / "two-channels-100000.fit.part";
            std::ofstream(written, std::ios::binary) << bytes.value();
            std::filesystem::rename(written, path);
            return path;
        }
    }
    return {};
}

// Watches the page's frames from now on. Once the workspace stands drawn (after a loading
// placeholder has been shown, for `reload`), the time from the start of the watch to the end of
// that frame and the longest frame meanwhile land in window.benchResult. A chart counts as drawn
// when it has its curve; only the charts that the charts area shows need one.
const std::string kWatchDrawn = R"JS(
    const reload = arguments[0];
    window.benchResult = null;
    const started = performance.now();
    let reloading = !reload, last = started, longest = 0, shown = -1;
    const observer = new MutationObserver(() => {
      if ()JS" + page::query(page::workspace::kLoading) +
                                R"JS() reloading = true;
      else if (reloading && shown < 0) shown = performance.now() - started;
    });
    observer.observe(document.body, { childList: true, subtree: true });
    const painted = )JS" + cobblestrand::bench::track_line_painted_function() +
                                R"JS(;
    const chartsInViewDrawn = )JS" +
                                page::charts::in_view_drawn_function() +
                                R"JS(;
    // Asked in a task that a frame's animation callback posts: it runs once that frame has been
    // painted, with the frame's own animation callbacks (the map's line among them) done.
    const check = () => {
      const now = performance.now();
      if ()JS" + page::query(page::workspace::kLoading) +
                                R"JS() reloading = true;
      else if (reloading && )JS" +
                                page::query(page::workspace::kStatsBar) + R"JS( && )JS" +
                                page::query(page::toolbar::kToolbar) +
                                R"JS( && chartsInViewDrawn() && painted()) {
        observer.disconnect();
        window.benchResult = { time: now - started, longest: Math.max(longest, now - last), shown };
        return;
      }
      if (now - started > 180000) { observer.disconnect(); window.benchResult = { time: -1, longest }; return; }
      requestAnimationFrame(frame);
    };
    const frame = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      setTimeout(check, 0);
    };
    requestAnimationFrame(frame);
)JS";

struct Outcome {
    double time = -1;
    double longest = 0;
    // When the loading placeholder gave way to the views, still to be drawn.
    double shown = -1;
};

Outcome outcome_of(const Json& result) {
    if (result.is_null() || result["time"].get<double>() < 0) return {};
    return {result["time"].get<double>(), result["longest"].get<double>(),
            result["shown"].get<double>()};
}

Outcome wait_for_drawn(const Session& session) {
    return outcome_of(cobblestrand::bench::poll(session, "window.benchResult", 180));
}

// Starts watching, then presses the button that the selector names, in the same task.
Outcome timed_press(const Session& session, std::string_view button) {
    session.execute(kWatchDrawn + "\ndocument.querySelector(" + Json(button).dump() + ").click();",
                    Json::array({true}));
    return wait_for_drawn(session);
}

bool shown(const Session& session, const std::string& selector) {
    return !cobblestrand::bench::poll(session, selector, 60).is_null();
}

void DrawnAfterOpenAndEdits(benchmark::State& state, Ride ride, int width, int height) {
    const std::filesystem::path file = ride_file(ride);
    if (file.empty()) {
        state.SkipWithError("the ride could not be written");
        return;
    }
    const int count = shape_of(ride).points;
    Harness harness(cobblestrand::bench::program_to_drive());
    harness.seed_setting("onboarding.json", R"({"completed": true})");
    Outcome open, trim, crop, removal;
    double undo = 0, edit_frame = 0;
    for (auto _ : state) {
        auto session = cobblestrand::bench::start_for_drops(harness);
        session->set_window_size(width, height);
        // A user drops a file on a window that has settled: by then the page has fetched the code
        // of the track's views, which it does a second and a half after its start.
        std::this_thread::sleep_for(std::chrono::seconds(2));
        const auto failed = [&state](const Outcome& outcome, const char* what) {
            if (outcome.time >= 0) return false;
            state.SkipWithError(what);
            return true;
        };
        const auto counted = [&](const Outcome& outcome, const char* what, Outcome& into) {
            if (failed(outcome, what)) return false;
            into = outcome;
            edit_frame = std::max(edit_frame, outcome.longest);
            return true;
        };
        const auto undone = [&]() {
            if (!shown(*session, "!document.querySelector(" +
                                     Json(page::toolbar::kUndoButton).dump() + ")?.disabled"))
                return false;
            Outcome outcome;
            if (!counted(timed_press(*session, page::toolbar::kUndoButton), "an undo never showed",
                         outcome))
                return false;
            undo = std::max(undo, outcome.time);
            return true;
        };

        session->execute(kWatchDrawn, Json::array({false}));
        cobblestrand::bench::drop_files(*session, Json::array({file.string()}), false);
        open = wait_for_drawn(*session);
        if (failed(open, "the ride never showed")) return;

        session->click(page::toolbar::button("Trim from start"));
        cobblestrand::bench::click_elevation_chart(*session, count / 10, count);
        if (!shown(*session, page::query(page::tools::kApplyPanel)) ||
            !counted(timed_press(*session, page::tools::kApplyButton), "the trim never showed",
                     trim) ||
            !undone())
            return;

        session->click(page::toolbar::button("Crop section"));
        cobblestrand::bench::click_elevation_chart(*session, count * 4 / 10, count);
        cobblestrand::bench::click_elevation_chart(*session, count * 5 / 10, count);
        if (!shown(*session, page::query(page::tools::kApplyPanel)) ||
            !counted(timed_press(*session, page::tools::kApplyButton), "the crop never showed",
                     crop) ||
            !undone())
            return;

        session->click(page::toolbar::button("Remove points"));
        cobblestrand::bench::mark_thousand_points(*session);
        if (!shown(*session,
                   page::query(page::tools::kApplyPanel) + "?.innerText.includes('1000 pts')") ||
            !counted(timed_press(*session, page::tools::kApplyButton), "the removal never showed",
                     removal) ||
            !undone())
            return;
        state.SetIterationTime(open.time / 1000.0);
    }
    state.counters["open_ms"] = open.time;
    state.counters["trim_ms"] = trim.time;
    state.counters["crop_ms"] = crop.time;
    state.counters["remove_ms"] = removal.time;
    state.counters["undo_ms"] = undo;
    state.counters["open_frame_ms"] = open.longest;
    state.counters["open_shown_ms"] = open.shown;
    state.counters["trim_shown_ms"] = trim.shown;
    state.counters["edit_frame_ms"] = edit_frame;
}

const bool registered = [] {
    for (const Ride ride : {Ride::kReal, Ride::kTwoChannels, Ride::kSixChannels, Ride::kMillion})
        for (const auto& [width, height] : {std::pair{1600, 1000}, std::pair{1920, 1080}}) {
            const std::string name = std::string("DrawnAfterOpenAndEdits/") + shape_of(ride).name +
                                     "/" + std::to_string(width) + "x" + std::to_string(height);
            benchmark::RegisterBenchmark(name.c_str(), DrawnAfterOpenAndEdits, ride, width, height)
                ->UseManualTime()
                ->Iterations(1)
                ->Repetitions(3)
                ->ComputeStatistics("min",
                                    [](const std::vector<double>& values) {
                                        return *std::min_element(values.begin(), values.end());
                                    })
                ->Unit(benchmark::kMillisecond);
        }
    return true;
}();

}  // namespace
