// The track charts of a long ride with all six channels, in the real window: a GPX track dropped
// on the window, timed until every chart in the charts area's view has drawn its curve (the others
// are drawn as they come into it), then pointer moves over a chart timed until the frame that shows
// the hover marks of the charts drawn.
//   drop_to_data_ms:   from the drop to the frame after the track's points reached the page
//   data_to_charts_ms: from there to the end of the first frame with every curve in view drawn
//                      (the map draws its line meanwhile, in the same frames)
//   longest_frame_ms:  the longest gap between two animation frames from the drop to the charts
//   hover_first_ms, hover_median_ms, hover_max_ms: from a pointer move over the elevation chart to
//                      the end of the frame that shows the cursor and readout on every chart drawn (and
//                      the map's mark); the first move right after the drawing, 40 moves in all
//   web_rss_mb, web_peak_mb: resident memory of the web process once the charts are drawn, and
//                      its peak so far
// The benchmark's time is from the drop to the charts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "page_elements.h"
#include "track_files.h"
#include "window_bench.h"

namespace {

using cobblestrand::bench::Harness;
using cobblestrand::bench::Json;
namespace page = cobblestrand::e2e::page;

// One point a second with elevation, heart rate, cadence, temperature, speed and power.
std::filesystem::path write_track(const std::filesystem::path& folder, int points) {
    const std::filesystem::path path = folder / ("channels-" + std::to_string(points) + ".gpx");
    if (std::filesystem::exists(path)) return path;
    cobblestrand::e2e::TrackShape shape;
    shape.name = "Channel ride";
    shape.points = static_cast<std::size_t>(points);
    shape.point = [](std::size_t second) {
        const double n = static_cast<double>(second);
        const double wave = std::sin(n / 700.0);
        cobblestrand::e2e::MadePoint point;
        point.lat = 46.0 + n * 4.5e-5;
        point.lon = 7.0 + 2e-5 * std::sin(n / 300.0);
        point.elevation = std::round((500.0 + 80.0 * wave + 5.0 * std::sin(n / 13.0)) * 10) / 10;
        point.temperature = std::round((18.0 + 3.0 * std::sin(n / 5000.0)) * 10) / 10;
        point.heart_rate = 130 + static_cast<int>(20 * wave);
        point.cadence = 85 + static_cast<int>(8 * std::sin(n / 50.0));
        point.speed = std::round((7.0 + 2.0 * std::sin(n / 400.0)) * 100) / 100;
        point.power = 200 + static_cast<int>(60 * std::sin(n / 90.0) + 30 * std::sin(n / 7.0));
        return point;
    };
    cobblestrand::e2e::write_track(path, shape);
    return path;
}

// Frames from the drop on: when the points are there (the loading placeholder has gone and the
// statistics show) and when every chart in view has its curve.
const std::string kWatchFrames = R"JS(
    window.benchFrames = { last: performance.now(), longest: 0, dropped: null, data: null, charts: null };
    const frame = () => {
      const now = performance.now();
      const frames = window.benchFrames;
      if (frames.dropped !== null) frames.longest = Math.max(frames.longest, now - frames.last);
      frames.last = now;
      if (frames.dropped !== null && frames.data === null && )JS" +
                                 page::query(page::workspace::kStatsBar) + R"JS( &&
          !)JS" + page::query(page::workspace::kLoading) +
                                 R"JS() frames.data = now;
      const cards = )JS" + page::query_all(page::charts::kChartCard) +
                                 R"JS(;
      if (frames.data !== null && cards.length === 6 && ()JS" +
                                 page::charts::in_view_drawn_function() + R"JS()()) {
        // The next frame starts once this one has been painted.
        requestAnimationFrame(() => { frames.charts = performance.now(); });
        return;
      }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
)JS";

// Pointer moves across the elevation chart, 50 ms apart (beyond the hover interval); each timed
// to the end of the frame that shows its marks: a task posted from the frame's animation callback
// runs after the frame's style, layout and paint.
const std::string kTimeHover =
    R"JS(
    const done = arguments[0];
    const layer = )JS" +
    page::query(page::inside(page::charts::chart_card("elevation"), page::charts::kHoverLayer)) +
    R"JS(;
    const box = layer.getBoundingClientRect();
    const times = [];
    let move = 0;
    const next = () => {
      if (move === 40) {
        layer.dispatchEvent(new PointerEvent('pointerleave', { bubbles: false }));
        done(times);
        return;
      }
      const x = box.left + 50 + (box.width - 70) * (move / 39);
      const started = performance.now();
      layer.dispatchEvent(new PointerEvent('pointermove', { clientX: x, clientY: box.top + box.height / 2, bubbles: true }));
      requestAnimationFrame(() => setTimeout(() => {
        const marks = )JS" +
    page::query_all(page::charts::kHoverMark) + R"JS(.length;
        const drawn = )JS" +
    page::query_all(page::charts::kDrawnCurve) + R"JS(.length;
        times.push(drawn > 0 && marks === drawn ? performance.now() - started : -1);
        move++;
        setTimeout(next, 50);
      }, 0));
    };
    next();
)JS";

void ChartsOfADroppedTrack(benchmark::State& state) {
    Harness harness(cobblestrand::bench::program_to_drive());
    harness.seed_setting("onboarding.json", R"({"completed": true})");
    const auto track = write_track(harness.scratch(), static_cast<int>(state.range(0)));
    double to_data = 0, to_charts = 0, longest = 0, rss = 0, peak = 0, first_hover = 0;
    std::vector<double> hovers;
    for (auto _ : state) {
        auto session = cobblestrand::bench::start_for_drops(harness);
        session->execute(kWatchFrames);
        cobblestrand::bench::drop_files(*session, Json::array({track.string()}), true);
        const Json frames = cobblestrand::bench::poll(
            *session, "window.benchFrames.charts !== null && window.benchFrames", 60);
        if (frames.is_null()) {
            state.SkipWithError("the charts never showed");
            return;
        }
        const double dropped = frames["dropped"].get<double>();
        const double data = frames["data"].get<double>();
        const double charts = frames["charts"].get<double>();
        state.SetIterationTime((charts - dropped) / 1000.0);
        to_data += data - dropped;
        to_charts += charts - data;
        longest = std::max(longest, frames["longest"].get<double>());
        const auto memory = cobblestrand::bench::web_process_memory(harness);
        rss += static_cast<double>(memory.now_kib) / 1024;
        peak = std::max(peak, static_cast<double>(memory.peak_kib) / 1024);
        const Json times = session->execute_async(kTimeHover);
        first_hover += times.empty() ? 0 : times[0].get<double>();
        for (const Json& time : times) {
            if (time.get<double>() < 0) {
                state.SkipWithError("a hover move did not mark every chart drawn");
                return;
            }
            hovers.push_back(time.get<double>());
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    std::sort(hovers.begin(), hovers.end());
    state.counters["drop_to_data_ms"] = to_data / iterations;
    state.counters["data_to_charts_ms"] = to_charts / iterations;
    state.counters["longest_frame_ms"] = longest;
    state.counters["hover_first_ms"] = first_hover / iterations;
    state.counters["hover_median_ms"] = hovers.empty() ? 0 : hovers[hovers.size() / 2];
    state.counters["hover_max_ms"] = hovers.empty() ? 0 : hovers.back();
    state.counters["web_rss_mb"] = rss / iterations;
    state.counters["web_peak_mb"] = peak;
}

BENCHMARK(ChartsOfADroppedTrack)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
