// import_file then get_track_data of a big GPX file through the dispatcher, as the page calls
// them. The file comes from COBBLESTRAND_GPX_SAMPLE (bench/command_host_bench.py writes one with
// gpx_bench); without it the benchmark is skipped.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <future>
#include <string>

#include "commands/dispatcher.h"
#include "support/json_writer.h"

namespace {

using namespace cobblestrand;

// Turns the callback-based dispatch into a blocking call, so a caller can time a command up to its
// reply. The callback holds the promise by reference, so this frame has to stay alive until the
// reply arrives; the wait on the future ensures that.
commands::Reply call(commands::Dispatcher& dispatcher, std::string_view command,
                     std::string arguments) {
    std::promise<commands::Reply> answer;
    auto future = answer.get_future();
    dispatcher.dispatch(command, std::move(arguments),
                        [&answer](commands::Reply reply) { answer.set_value(std::move(reply)); });
    return future.get();
}

void BM_ImportThenTrackData(benchmark::State& state) {
    const char* path = std::getenv("COBBLESTRAND_GPX_SAMPLE");
    if (path == nullptr) {
        state.SkipWithError("set COBBLESTRAND_GPX_SAMPLE to a GPX file");
        return;
    }
    std::string arguments = "{\"path\":";
    // The literals on either side add no quotes around the path, so the helper has to write them.
    support::append_json_string(arguments, path);
    arguments += "}";
    double import_seconds = 0;
    double data_seconds = 0;
    double data_bytes = 0;
    for (auto _ : state) {
        // A new dispatcher for each iteration, since the second command names track_1 every time.
        // Setting it up falls outside both measured spans.
        commands::AnalyticsLaunchClaim analytics_launch;
        auto dispatcher = commands::create_dispatcher(analytics_launch, {});
        const auto start = std::chrono::steady_clock::now();
        const commands::Reply imported = call(*dispatcher, "import_file", arguments);
        const auto middle = std::chrono::steady_clock::now();
        const commands::Reply data =
            call(*dispatcher, "get_track_data", R"({"trackId":"track_1"})");
        const auto end = std::chrono::steady_clock::now();
        // Checked after the last clock reading, and before the sums, so a failed command adds
        // nothing to them.
        if (imported.kind != commands::ReplyKind::Value ||
            data.kind != commands::ReplyKind::Value) {
            state.SkipWithError("a command failed");
            return;
        }
        import_seconds += std::chrono::duration<double>(middle - start).count();
        data_seconds += std::chrono::duration<double>(end - middle).count();
        data_bytes += static_cast<double>(data.body.size());
    }
    // The counter divides the sum by the iterations: 6 s over 3 iterations shows as 2.
    state.counters["import_s"] =
        benchmark::Counter(import_seconds, benchmark::Counter::kAvgIterations);
    state.counters["track_data_s"] =
        benchmark::Counter(data_seconds, benchmark::Counter::kAvgIterations);
    // A ratio of two totals needs no averaging: 300e6 bytes in 1.5 s gives 200.
    state.counters["track_data_MB_per_s"] = data_bytes / data_seconds / 1e6;
}
BENCHMARK(BM_ImportThenTrackData)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
