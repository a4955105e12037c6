// The editing tools on a long ride in the real window, each timed as a user sees it: from the
// press of Apply, Undo or Detect Spikes to the end of the frame that shows its outcome.
//   trim_ms, crop_ms, remove_1000_ms: from Apply (a trim from the start at a tenth of the track, a
//                      crop of a tenth of it, the removal of 1,000 marked points) until the
//                      reloaded statistics, the map's line and every chart in view are drawn
//   undo_ms:           the same from Undo, the mean of the three undos of those edits
//   undo_max_ms:       the slowest of them
//   detect_ms:         from Detect Spikes until all candidates are counted, the first rows of the
//                      list shown and each candidate marked on the map and on the elevation chart
//                      (one spike every 1,000 points)
//   remove_spikes_ms:  from Remove All until the reloaded workspace is drawn
//   longest_frame_ms:  the longest gap between two animation frames during any of these
//   spikes:            the number of candidates found
//   trim_shown_ms, undo_shown_ms: for the trim and its first undo, when the loading placeholder
//                      gave way to the workspace, the map and the charts still to draw
//   fetch_points_ms:   a fetch of the track's points alone, from the page through the bridge
//   detect_command_ms: a detection alone, from the page through the bridge
// The benchmark's time is that of the trim.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>

#include "page_elements.h"
#include "track_files.h"
#include "winding_ride.h"
#include "window_bench.h"

namespace {

using cobblestrand::bench::Harness;
using cobblestrand::bench::Json;
using cobblestrand::bench::Session;
namespace page = cobblestrand::e2e::page;

constexpr int kSpikeEvery = 1000;

// The winding ride with every thousandth point a kilometre off the way, as a GPS glitch throws it.
std::filesystem::path write_track(const std::filesystem::path& folder, int points) {
    return cobblestrand::bench::write_winding_ride(
        folder, "glitchy-" + std::to_string(points) + ".gpx", "Glitchy ride", points,
        [](std::size_t second) {
            return static_cast<int>(second) % kSpikeEvery == kSpikeEvery / 2;
        });
}

// Watches the page from now on: once the workspace has gone to its loading placeholder and come
// back with its statistics, the track's line painted on the map and a curve in every chart, the
// time to the end of that frame lands in window.benchResult.
// Beside it, when the loading placeholder gave way to the workspace.
const std::string kWatchRefresh = R"JS(
    window.benchResult = null;
    const started = performance.now();
    let reloading = false, shown = null, last = started, longest = 0;
    const observer = new MutationObserver(() => {
      const loading = )JS" + page::query(page::workspace::kLoading) +
                                  R"JS(;
      if (loading) reloading = true;
      else if (reloading && shown === null) shown = performance.now() - started;
    });
    observer.observe(document.body, { childList: true, subtree: true });
    const painted = )JS" + cobblestrand::bench::track_line_painted_function() +
                                  R"JS(;
    const chartsDrawn = )JS" + page::charts::in_view_drawn_function() +
                                  R"JS(;
    const frame = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (reloading && !)JS" + page::query(page::workspace::kLoading) +
                                  R"JS( &&
          )JS" + page::query(page::workspace::kStatsBar) +
                                  R"JS( && )JS" + page::query(page::toolbar::kToolbar) + R"JS( &&
          chartsDrawn() && painted()) {
        observer.disconnect();
        setTimeout(() => { window.benchResult = { time: performance.now() - started, longest, shown }; }, 0);
        return;
      }
      if (now - started > 120000) { observer.disconnect(); window.benchResult = { time: -1, longest }; return; }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
)JS";

// The same for a detection: the list with its first rows and the count of all candidates (the
// list builds further rows as it is scrolled), a red marker for each on the map and a dot for each
// on the elevation chart.
const std::string kWatchDetection =
    R"JS(
    window.benchResult = null;
    const started = performance.now();
    let last = started, longest = 0;
    const frame = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      const count = /(\d+) spikes? selected/.exec(
        )JS" +
    page::query(page::tools::kSpikePanel) + R"JS(?.innerText ?? '');
      const found = count === null ? 0 : Number(count[1]);
      const rows = )JS" +
    page::query_all(page::tools::kSpikeCandidate) + R"JS(.length;
      const markers = )JS" +
    page::query_all(page::track_map::kTickedPointMark) + R"JS(.length;
      const dots = )JS" +
    page::query_all(page::inside(page::charts::chart_card("elevation"), page::charts::kSpikeDot)) +
    R"JS(.length;
      if (found > 0 && rows > 0 && markers === found && dots === found) {
        setTimeout(() => { window.benchResult = { time: performance.now() - started, longest, found }; }, 0);
        return;
      }
      if (now - started > 120000) { window.benchResult = { time: -1, longest, found }; return; }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
)JS";

// Every outcome, even a million points' refetch and drawing, is given three minutes.
Json wait_for(const Session& session, std::string_view expression) {
    return cobblestrand::bench::poll(session, expression, 180);
}

// Starts watching, then presses the button that the selector names, in the same task.
Json timed_press(const Session& session, std::string_view watch, std::string_view button) {
    session.execute(std::string(watch) + "\ndocument.querySelector(" + Json(button).dump() +
                    ").click();");
    return wait_for(session, "window.benchResult");
}

void choose(const Session& session, std::string_view tool) {
    session.click(page::toolbar::button(tool));
}

constexpr std::string_view kApply = page::tools::kApplyButton;
constexpr std::string_view kUndo = page::toolbar::kUndoButton;

void EditingALongTrack(benchmark::State& state) {
    Harness harness(cobblestrand::bench::program_to_drive());
    harness.seed_setting("onboarding.json", R"({"completed": true})");
    const int count = static_cast<int>(state.range(0));
    const auto track = write_track(harness.scratch(), count);
    double trim = 0, crop = 0, removal = 0, undo_total = 0, undo_max = 0, detect = 0,
           remove_spikes = 0;
    double longest = 0, spikes = 0;
    // Where the time goes.
    double trim_shown = 0, undo_shown = 0, fetch = 0, detect_command = 0;
    const auto shown = [](const Json& result) {
        return result["shown"].is_number() ? result["shown"].get<double>() : 0.0;
    };
    for (auto _ : state) {
        auto session = cobblestrand::bench::start_for_drops(harness);
        session->set_window_size(1600, 1000);
        cobblestrand::bench::drop_files(*session, Json::array({track.string()}), false);
        if (wait_for(*session, page::query(page::inside(page::charts::chart_card("elevation"),
                                                        page::charts::kXAxisLineElement)) +
                                   " && " + page::query(page::toolbar::kToolbar))
                .is_null()) {
            state.SkipWithError("the track never showed");
            return;
        }
        const auto measure = [&](const Json& result, double& into) {
            if (result.is_null() || result["time"].get<double>() < 0) {
                state.SkipWithError("an outcome never showed");
                return false;
            }
            into += result["time"].get<double>();
            longest = std::max(longest, result["longest"].get<double>());
            return true;
        };
        // The outcome of an Undo, or null when it never showed.
        const auto undo = [&]() -> Json {
            wait_for(*session, "!document.querySelector(" + Json(kUndo).dump() + ")?.disabled");
            const Json result = timed_press(*session, kWatchRefresh, kUndo);
            double time = 0;
            if (!measure(result, time)) return nullptr;
            undo_total += time;
            undo_max = std::max(undo_max, time);
            return result;
        };

        fetch += session
                     ->execute_async(R"JS(
            const done = arguments[0];
            const started = performance.now();
            window.__COBBLESTRAND_BRIDGE__.invoke('get_track_data', { trackId: 'track_1' })
              .then((points) => done(points.length > 0 ? performance.now() - started : -1), () => done(-1));
        )JS")
                     .get<double>();

        choose(*session, "Trim from start");
        cobblestrand::bench::click_elevation_chart(*session, count / 10, count);
        wait_for(*session, page::query(page::tools::kApplyPanel));
        double this_trim = 0;
        const Json trimmed = timed_press(*session, kWatchRefresh, kApply);
        if (!measure(trimmed, this_trim)) return;
        trim_shown += shown(trimmed);
        trim += this_trim;
        const Json undone = undo();
        if (undone.is_null()) return;
        undo_shown += shown(undone);

        choose(*session, "Crop section");
        cobblestrand::bench::click_elevation_chart(*session, count * 4 / 10, count);
        cobblestrand::bench::click_elevation_chart(*session, count * 5 / 10, count);
        wait_for(*session, page::query(page::tools::kApplyPanel));
        if (!measure(timed_press(*session, kWatchRefresh, kApply), crop) || undo().is_null())
            return;

        // A thousand clicks on the chart, each on a point of its own (the window is wide enough for
        // that).
        choose(*session, "Remove points");
        cobblestrand::bench::mark_thousand_points(*session);
        if (wait_for(*session,
                     page::query(page::tools::kApplyPanel) + "?.innerText.includes('1000 pts')")
                .is_null()) {
            state.SkipWithError("the thousand marks never showed");
            return;
        }
        if (!measure(timed_press(*session, kWatchRefresh, kApply), removal) || undo().is_null())
            return;

        detect_command += session
                              ->execute_async(R"JS(
            const done = arguments[0];
            const started = performance.now();
            window.__COBBLESTRAND_BRIDGE__.invoke('detect_spikes', { trackId: 'track_1', maxSpeedMs: 48.5 })
              .then((found) => done(found.length > 0 ? performance.now() - started : -1), () => done(-1));
        )JS")
                              .get<double>();
        choose(*session, "Detect GPS spikes");
        wait_for(*session, page::query(page::tools::kSpikePanel));
        const Json found = timed_press(*session, kWatchDetection, page::tools::kDetectSpikesButton);
        if (!measure(found, detect)) return;
        spikes = found["found"].get<double>();
        if (!measure(timed_press(*session, kWatchRefresh, page::tools::kRemoveSpikesButton),
                     remove_spikes))
            return;
        state.SetIterationTime(this_trim / 1000.0);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["trim_ms"] = trim / iterations;
    state.counters["crop_ms"] = crop / iterations;
    state.counters["remove_1000_ms"] = removal / iterations;
    state.counters["undo_ms"] = undo_total / (3 * iterations);
    state.counters["undo_max_ms"] = undo_max;
    state.counters["detect_ms"] = detect / iterations;
    state.counters["remove_spikes_ms"] = remove_spikes / iterations;
    state.counters["longest_frame_ms"] = longest;
    state.counters["spikes"] = spikes;
    state.counters["trim_shown_ms"] = trim_shown / iterations;
    state.counters["undo_shown_ms"] = undo_shown / iterations;
    state.counters["fetch_points_ms"] = fetch / iterations;
    state.counters["detect_command_ms"] = detect_command / iterations;
}

BENCHMARK(EditingALongTrack)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
