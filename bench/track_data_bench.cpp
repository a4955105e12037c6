// The JSON of get_track_data for a 1,000,000-point track with every channel.
#include <benchmark/benchmark.h>

#include "commands/point_answer.h"
#include "commands/track_point_data.h"

namespace {

using namespace cobblestrand;

// Sets every optional channel on every point, each repeating with its own period, so the numbers
// vary along the track. Point 1234, for example, gets elevation 323.4, heart rate 154, cadence 94,
// power 234 and speed 5.34.
model::UnifiedTrack full_track(std::size_t points) {
    model::UnifiedTrack track;
    track.segments.emplace_back();
    const support::UtcTime start = *support::parse_rfc3339("2024-05-01T10:00:00Z");
    for (std::size_t i = 0; i < points; ++i) {
        model::TrackPoint p;
        // The steps are small enough that a million points stay within valid coordinates, ending
        // near 47.3 and 14.7.
        p.lat = 46.0 + static_cast<double>(i) * 1.3e-6;
        p.lon = 14.0 + static_cast<double>(i) * 0.7e-6;
        p.elevation = 300.0 + static_cast<double>(i % 1000) * 0.1;
        p.timestamp = start + std::chrono::seconds(i);
        p.heart_rate = static_cast<std::uint16_t>(120 + i % 40);
        p.cadence = static_cast<std::uint16_t>(80 + i % 20);
        p.power = static_cast<std::uint16_t>(200 + i % 100);
        p.speed = 5.0 + static_cast<double>(i % 50) * 0.01;
        p.temperature = 21.0;
        track.segments.back().points.push_back(std::move(p));
    }
    return track;
}

void BM_TrackDataJson(benchmark::State& state) {
    // Making the track and converting it happen before the loop, which leaves only the writing of
    // the JSON to be timed.
    const auto answer =
        commands::PointAnswer::of_list(commands::track_to_point_data(full_track(1'000'000)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string body = answer.json();
        // Summed over all iterations, because SetBytesProcessed expects the total of the run and
        // derives the rate from it.
        bytes += body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_TrackDataJson)->Unit(benchmark::kMillisecond);

// The same points as the columns that the page's bridge builds its records from.
void BM_TrackDataColumns(benchmark::State& state) {
    // Starts from the same points as BM_TrackDataJson. The two bodies may differ in size, so
    // compare the times per iteration rather than the bytes per second.
    const auto answer =
        commands::PointAnswer::of_list(commands::track_to_point_data(full_track(1'000'000)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string body = answer.columns();
        bytes += body.size();
        benchmark::DoNotOptimize(body.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_TrackDataColumns)->Unit(benchmark::kMillisecond);

// Times the conversion that the two benchmarks above finish before their loops start.
void BM_TrackToPointData(benchmark::State& state) {
    const auto track = full_track(1'000'000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(commands::track_to_point_data(track));
    }
}
BENCHMARK(BM_TrackToPointData)->Unit(benchmark::kMillisecond);

}  // namespace
