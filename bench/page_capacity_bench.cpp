// How big a track the page can hold: a ride with every channel dropped on the window, timed from
// the drop to the statistics of the loaded workspace, with what the page's web process needed.
//   drop_to_stats_ms:  from the drop to the first frame showing the statistics
//   page_peak_mib:     the most memory the web process held (its peak resident size)
// The import refuses tracks above the program's limit; the largest size here is that limit.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "page_elements.h"
#include "process_memory.h"
#include "track_files.h"
#include "window_bench.h"

namespace {

using cobblestrand::bench::Harness;
using cobblestrand::bench::Json;
namespace page = cobblestrand::e2e::page;

// The peak resident size of the page's web processes together, in MiB.
double page_peak_mib(const Harness& harness) {
    std::uint64_t kib = 0;
    for (const pid_t pid : harness.web_process_pids())
        kib += cobblestrand::bench::resident_memory(pid).peak_kib;
    return static_cast<double>(kib) / 1024.0;
}

void DroppedRideOfEveryChannel(benchmark::State& state) {
    Harness harness(cobblestrand::bench::program_to_drive());
    harness.seed_setting("onboarding.json", R"({"completed": true})");
    const auto track = harness.scratch() / "ride.gpx";
    cobblestrand::e2e::write_long_ride(track, static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto session = cobblestrand::bench::start_for_drops(harness);
        session->execute("window.benchFrames = { dropped: null };");
        cobblestrand::bench::drop_files(*session, Json::array({track.string()}), true);
        const Json shown = cobblestrand::bench::poll(
            *session,
            "!" + page::query(page::workspace::kLoading) + " && " +
                page::query(page::workspace::kStatsBar) + " && performance.now()",
            600);
        if (shown.is_null()) {
            state.SkipWithError("the statistics never showed");
            return;
        }
        const double dropped = session->execute("return window.benchFrames.dropped;").get<double>();
        state.SetIterationTime((shown.get<double>() - dropped) / 1000.0);
        state.counters["page_peak_mib"] = page_peak_mib(harness);
    }
}

BENCHMARK(DroppedRideOfEveryChannel)
    ->Arg(1'000'000)
    ->Arg(4'000'000)
    ->Arg(8'000'000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
