// How long a big answer takes through the page's bridge: the real program under Xvfb (the build
// with the test seam) imports a generated GPX ride, then the page calls get_track_data through
// invoke and times, in the page, from the call to the resolved value. Beside it the page's own
// JSON.parse of the same point list (the text of JSON.stringify of the value).
//   ThroughTheExtension: big values go through the web process extension, as the program ships
//   AsColumns:           the same, the point list kept as the columns the page's views read
//                        (invoke with { pointColumns: true }), as the page fetches a track's points
//   InTheReply:          every value in the script reply (the extension switched off by the seam)
// The machine is shared and the page collects garbage now and then, so the counters are medians:
//   invoke_ms: from the call to the resolved value
//   parse_ms:  JSON.parse of that text in the same page
//   ratio:     invoke_ms / parse_ms
//   MB:        the size of that text
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "harness.h"
#include "track_files.h"

namespace {

using cobblestrand::e2e::Harness;
using cobblestrand::e2e::Json;

constexpr std::string_view kTimeOneCall = R"JS(
    const [trackId, asColumns, done] = arguments;
    const bridge = window.__COBBLESTRAND_BRIDGE__;
    (async () => {
      const started = performance.now();
      const answer = asColumns ? await bridge.invoke('get_track_data', { trackId }, { pointColumns: true })
                               : await bridge.invoke('get_track_data', { trackId });
      const invoke_ms = performance.now() - started;
      const text = JSON.stringify(asColumns ? await bridge.invoke('get_track_data', { trackId }) : answer);
      const parse_started = performance.now();
      const parsed = JSON.parse(text);
      const parse_ms = performance.now() - parse_started;
      const count = asColumns ? answer.count : answer.length;
      return { invoke_ms, parse_ms, bytes: text.length, points: count === parsed.length ? count : -1 };
    })().then(done, (failure) => done({ failed: String(failure && failure.message || failure) }));
)JS";

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

void time_track_data(benchmark::State& state, bool through_extension, bool as_columns = false) {
    const auto points = static_cast<std::size_t>(state.range(0));
    Harness harness(COBBLESTRAND_E2E_PROGRAM);
    const auto gpx = harness.scratch() / "ride.gpx";
    cobblestrand::e2e::write_long_ride(gpx, points);
    auto session = harness.start_program();
    const Json imported = harness.invoke(*session, "import_file", {{"path", gpx.string()}});
    if (!imported.contains("value")) {
        state.SkipWithError(("import_file failed: " + imported.dump()).c_str());
        return;
    }
    const Json track_id = imported["value"]["id"];
    harness.invoke(*session, "test_seam:answers_by_extension", {{"enabled", through_extension}});
    std::vector<double> invoke_ms;
    std::vector<double> parse_ms;
    double bytes = 0;
    for (auto _ : state) {
        const Json timing =
            session->execute_async(kTimeOneCall, Json::array({track_id, as_columns}));
        if (!timing.contains("invoke_ms") || timing["points"] != points) {
            state.SkipWithError(("get_track_data failed: " + timing.dump()).c_str());
            return;
        }
        state.SetIterationTime(timing["invoke_ms"].get<double>() / 1000.0);
        invoke_ms.push_back(timing["invoke_ms"].get<double>());
        parse_ms.push_back(timing["parse_ms"].get<double>());
        bytes = timing["bytes"].get<double>();
    }
    state.counters["invoke_ms"] = median(invoke_ms);
    state.counters["parse_ms"] = median(parse_ms);
    state.counters["ratio"] = median(invoke_ms) / median(parse_ms);
    state.counters["MB"] = bytes / 1e6;
}

void TrackDataThroughTheExtension(benchmark::State& state) { time_track_data(state, true); }

void TrackDataAsColumns(benchmark::State& state) { time_track_data(state, true, true); }

void TrackDataInTheReply(benchmark::State& state) { time_track_data(state, false); }

// Each variant at three sizes, seven calls each.
void at_three_sizes(benchmark::internal::Benchmark* benchmark) {
    benchmark->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->UseManualTime()->Iterations(7)->Unit(
        benchmark::kMillisecond);
}

BENCHMARK(TrackDataThroughTheExtension)->Apply(at_three_sizes);
BENCHMARK(TrackDataAsColumns)->Apply(at_three_sizes);
BENCHMARK(TrackDataInTheReply)->Apply(at_three_sizes);

}  // namespace
