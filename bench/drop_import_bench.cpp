// A big GPX track dropped on the window, timed as a user sees it: from the drop to the statistics
// of the loaded workspace, with the longest pause of the page's frames meanwhile.
//   drop_to_stats_ms:   from the drop to the first frame showing the statistics
//   longest_frame_ms:   the longest gap between two animation frames during that time
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "page_elements.h"
#include "track_files.h"
#include "window_bench.h"

namespace {

using cobblestrand::bench::Harness;
using cobblestrand::bench::Json;
namespace page = cobblestrand::e2e::page;

// A timed ride with elevation and heart rate, one point a second.
std::filesystem::path write_track(const std::filesystem::path& folder, int points) {
    const std::filesystem::path path = folder / ("ride-" + std::to_string(points) + ".gpx");
    cobblestrand::e2e::TrackShape shape;
    shape.name = "Bench ride";
    shape.points = static_cast<std::size_t>(points);
    shape.point = [](std::size_t n) {
        cobblestrand::e2e::MadePoint point;
        point.lat = 46.0 + static_cast<double>(n) * 1e-5;
        point.lon = 7.0 + static_cast<double>(n % 500) * 1e-5;
        point.elevation = 500.0 + static_cast<double>(n % 1000) * 0.1;
        point.heart_rate = static_cast<int>(120 + n % 40);
        return point;
    };
    cobblestrand::e2e::write_track(path, shape);
    return path;
}

const std::string kWatchFrames = R"JS(
    window.benchFrames = { last: performance.now(), longest: 0, shown: null, dropped: null };
    const frame = () => {
      const now = performance.now();
      const frames = window.benchFrames;
      if (frames.dropped !== null) frames.longest = Math.max(frames.longest, now - frames.last);
      frames.last = now;
      const stats = )JS" + page::query(page::workspace::kStatsBar) +
                                 R"JS(;
      if (frames.dropped !== null && stats && !)JS" +
                                 page::query(page::workspace::kLoading) + R"JS() {
        frames.shown = now;
        return;
      }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
)JS";

void DroppedTrackShowsItsStatistics(benchmark::State& state) {
    Harness harness(cobblestrand::bench::program_to_drive());
    harness.seed_setting("onboarding.json", R"({"completed": true})");
    const auto track = write_track(harness.scratch(), static_cast<int>(state.range(0)));
    double longest = 0;
    for (auto _ : state) {
        auto session = cobblestrand::bench::start_for_drops(harness);
        session->execute(kWatchFrames);
        cobblestrand::bench::drop_files(*session, Json::array({track.string()}), true);
        const Json result = cobblestrand::bench::poll(
            *session, "window.benchFrames.shown !== null && window.benchFrames", 30);
        if (result.is_null()) {
            state.SkipWithError("the statistics never showed");
            return;
        }
        state.SetIterationTime((result["shown"].get<double>() - result["dropped"].get<double>()) /
                               1000.0);
        longest = std::max(longest, result["longest"].get<double>());
    }
    state.counters["longest_frame_ms"] = longest;
}

BENCHMARK(DroppedTrackShowsItsStatistics)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
