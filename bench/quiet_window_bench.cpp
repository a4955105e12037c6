// How quiet the real window is once its views stand drawn: the processor time that the program and
// all its processes (the page's web process, the network process) use from 1 s to 6 s after the
// first frame that shows the statistics, the map's line and a curve in every chart in view, after an open
// (a drop), an edit (a trim from the start at a tenth of the track, pressed through the pointer)
// and its undo; and then over 10 s of the window left alone with the track shown.
//   open_cpu_s, edit_cpu_s, undo_cpu_s: processor seconds from 1 s to 6 s after the drawn frame
//   still_cpu_s:       processor seconds over the 10 s after that of the undo
//   open_ms, edit_ms, undo_ms: from the drop or the press to the drawn frame, for reference
// Run for a real ride of a bike computer (FIT, five charts) and for made rides of 100,000 and
// 1,000,000 points with elevation and heart rate (two charts); three repetitions each, so that
// the median and the spread show. The benchmark's time is open, edit and undo's processor time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "page_elements.h"
#include "process_times.h"
#include "track_files.h"
#include "winding_ride.h"
#include "window_bench.h"

namespace {

using cobblestrand::bench::Harness;
using cobblestrand::bench::Json;
using cobblestrand::bench::Session;
namespace page = cobblestrand::e2e::page;
using Clock = std::chrono::steady_clock;

const std::filesystem::path kRealRide =
    std::filesystem::path(COBBLESTRAND_REAL_FIXTURES) / "fit/garmin-edge-500-activity.fit";

// The winding ride, written anew for each size.
std::filesystem::path write_track(const std::filesystem::path& folder, int points) {
    return cobblestrand::bench::write_winding_ride(
        folder, "quiet-" + std::to_string(points) + ".gpx", "Quiet ride", points);
}

// Watches the page's frames from now on: once the workspace shows its statistics, the map's line
// and a curve in every chart in view, with no loading placeholder (and, with `reload`, only after one has
// been shown), the frame's time lands in window.benchDrawn and the watching stops, so that it
// asks for no frames of its own in the time measured.
const std::string kWatchDrawn = R"JS(
    const reload = arguments[0];
    window.benchDrawn = null;
    const started = performance.now();
    let reloading = !reload;
    const painted = )JS" + cobblestrand::bench::track_line_painted_function() +
                                R"JS(;
    const chartsDrawn = )JS" + page::charts::in_view_drawn_function() +
                                R"JS(;
    const frame = () => {
      const now = performance.now();
      const loading = )JS" + page::query(page::workspace::kLoading) +
                                R"JS( !== null;
      if (loading) reloading = true;
      if (reloading && !loading && )JS" +
                                page::query(page::workspace::kStatsBar) + R"JS( &&
          chartsDrawn() && painted()) {
        window.benchDrawn = { at: now, took: now - started };
        return;
      }
      if (now - started > 180000) { window.benchDrawn = { at: -1 }; return; }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
)JS";

struct Quiet {
    double took_ms = -1;  // from the start of the watch to the drawn frame
    double cpu_seconds = 0;
};

// Waits for the drawn frame that kWatchDrawn notes, then measures the program's processor time
// from 1 s to 6 s after it, asking the page nothing meanwhile.
Quiet measure_after_drawn(const Harness& harness, const Session& session) {
    const Json drawn = cobblestrand::bench::poll(
        session, "window.benchDrawn && [window.benchDrawn, performance.now()]", 180);
    const Clock::time_point seen = Clock::now();
    if (drawn.is_null() || drawn[0]["at"].get<double>() < 0) return {};
    const auto since_drawn = std::chrono::duration<double, std::milli>(
        drawn[1].get<double>() - drawn[0]["at"].get<double>());
    const Clock::time_point at = seen - std::chrono::duration_cast<Clock::duration>(since_drawn);
    const pid_t program = harness.program_pid();
    std::this_thread::sleep_until(at + std::chrono::seconds(1));
    const double from = cobblestrand::bench::process_tree_cpu_seconds(program);
    std::this_thread::sleep_until(at + std::chrono::seconds(6));
    const double to = cobblestrand::bench::process_tree_cpu_seconds(program);
    return {drawn[0]["took"].get<double>(), to - from};
}

void QuietAfterDrawing(benchmark::State& state, const std::filesystem::path& given, int count) {
    Harness harness(cobblestrand::bench::program_to_drive());
    harness.seed_setting("onboarding.json", R"({"completed": true})");
    const std::filesystem::path track =
        given.empty() ? write_track(harness.scratch(), count) : given;
    double open = 0, edit = 0, undo = 0, still = 0, open_ms = 0, edit_ms = 0, undo_ms = 0;
    const auto counted = [&state](const Quiet& quiet, double& seconds, double& ms) {
        if (quiet.took_ms < 0) {
            state.SkipWithError("the views never stood drawn");
            return false;
        }
        seconds = quiet.cpu_seconds;
        ms = quiet.took_ms;
        return true;
    };
    for (auto _ : state) {
        auto session = cobblestrand::bench::start_for_drops(harness);
        session->set_window_size(1600, 1000);

        session->execute(kWatchDrawn, Json::array({false}));
        cobblestrand::bench::drop_files(*session, Json::array({track.string()}), false);
        if (!counted(measure_after_drawn(harness, *session), open, open_ms)) return;

        session->click(page::toolbar::button("Trim from start"));
        cobblestrand::bench::click_elevation_chart(*session, count / 10, count);
        if (cobblestrand::bench::poll(*session, page::query(page::tools::kApplyPanel), 30)
                .is_null()) {
            state.SkipWithError("the trim's Apply panel never showed");
            return;
        }
        session->execute(kWatchDrawn, Json::array({true}));
        session->click(page::tools::kApplyButton);
        if (!counted(measure_after_drawn(harness, *session), edit, edit_ms)) return;

        cobblestrand::bench::poll(
            *session,
            "!document.querySelector(" + Json(page::toolbar::kUndoButton).dump() + ")?.disabled",
            30);
        session->execute(kWatchDrawn, Json::array({true}));
        session->click(page::toolbar::kUndoButton);
        if (!counted(measure_after_drawn(harness, *session), undo, undo_ms)) return;

        const pid_t program = harness.program_pid();
        const double from = cobblestrand::bench::process_tree_cpu_seconds(program);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        still = cobblestrand::bench::process_tree_cpu_seconds(program) - from;
        state.SetIterationTime(open + edit + undo);
    }
    state.counters["open_cpu_s"] = open;
    state.counters["edit_cpu_s"] = edit;
    state.counters["undo_cpu_s"] = undo;
    state.counters["still_cpu_s"] = still;
    state.counters["open_ms"] = open_ms;
    state.counters["edit_ms"] = edit_ms;
    state.counters["undo_ms"] = undo_ms;
}

// The real ride: 10,677 points.
BENCHMARK_CAPTURE(QuietAfterDrawing, real_ride, kRealRide, 10'677)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuietAfterDrawing, made_ride_100000, std::filesystem::path(), 100'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(QuietAfterDrawing, made_ride_1000000, std::filesystem::path(), 1'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
