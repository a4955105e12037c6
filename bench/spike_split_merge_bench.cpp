// Spike detection, split and both merges on tracks of 100,000 points: each runs while the command
// holds the state lock, so each must stay well under a tenth of a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "editing/spike.h"
#include "editing/split.h"
#include "merging/overlay.h"
#include "merging/sequential.h"
#include "model/track.h"

namespace {

using namespace cobblestrand;

constexpr std::size_t kPoints = 100'000;

// A recording at one point per second from `start`, with a GPS spike every 500 points.
model::UnifiedTrack recording(const char* start, bool heart_rate, bool power,
                              std::size_t count = kPoints) {
    model::UnifiedTrack track;
    track.segments.emplace_back();
    const support::UtcTime first = *support::parse_rfc3339(start);
    for (std::size_t i = 0; i < count; ++i) {
        model::TrackPoint p;
        p.lat = 46.0 + static_cast<double>(i) * 1e-5 + (i % 500 == 250 ? 0.01 : 0.0);
        p.lon = 14.0 + static_cast<double>(i) * 1e-5;
        p.elevation = 300.0 + static_cast<double>(i % 100);
        p.timestamp = first + std::chrono::seconds(i);
        if (heart_rate) {
            p.heart_rate = static_cast<std::uint16_t>(120 + i % 40);
        }
        if (power) {
            p.power = static_cast<std::uint16_t>(200 + i % 80);
        }
        track.segments.back().points.push_back(std::move(p));
    }
    return track;
}

void BM_DetectSpikes(benchmark::State& state) {
    const model::UnifiedTrack track = recording("2024-05-01T08:00:00Z", true, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(editing::spike::detect_spikes(track, 50.0));
    }
}
BENCHMARK(BM_DetectSpikes)->Unit(benchmark::kMillisecond);

void BM_SplitInTheMiddle(benchmark::State& state) {
    const model::UnifiedTrack track = recording("2024-05-01T08:00:00Z", true, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(editing::split::split_track(track, kPoints / 2));
    }
}
BENCHMARK(BM_SplitInTheMiddle)->Unit(benchmark::kMillisecond);

void BM_MergeSequential(benchmark::State& state) {
    // B starts first, so both orders of the inputs are exercised; a gap of an hour between.
    const model::UnifiedTrack a = recording("2024-05-03T08:00:00Z", true, false);
    const model::UnifiedTrack b = recording("2024-05-01T08:00:00Z", true, false);
    for (auto _ : state) {
        benchmark::DoNotOptimize(merging::sequential::merge_sequential(a, b));
    }
}
BENCHMARK(BM_MergeSequential)->Unit(benchmark::kMillisecond);

void BM_MergeSequentialUnsorted(benchmark::State& state) {
    model::UnifiedTrack a = recording("2024-05-01T08:00:00Z", true, false);
    model::UnifiedTrack b = recording("2024-05-03T08:00:00Z", true, false);
    std::reverse(a.segments[0].points.begin(), a.segments[0].points.end());
    std::reverse(b.segments[0].points.begin(), b.segments[0].points.end());
    for (auto _ : state) {
        benchmark::DoNotOptimize(merging::sequential::merge_sequential(a, b));
    }
}
BENCHMARK(BM_MergeSequentialUnsorted)->Unit(benchmark::kMillisecond);

// At 10,000 to 1,000,000 points each, to show the growth: one binary search per primary point.
void BM_MergeOverlay(benchmark::State& state) {
    // The same period, the secondary half a second off; heart rate from one, power from the other.
    const auto count = static_cast<std::size_t>(state.range(0));
    const model::UnifiedTrack primary = recording("2024-05-01T08:00:00Z", false, true, count);
    const model::UnifiedTrack secondary = recording("2024-05-01T08:00:00.5Z", true, false, count);
    for (auto _ : state) {
        benchmark::DoNotOptimize(merging::overlay::merge_overlay(primary, secondary));
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_MergeOverlay)
    ->RangeMultiplier(10)
    ->Range(10'000, 1'000'000)
    ->Complexity(benchmark::oNLogN)
    ->Unit(benchmark::kMillisecond);

}  // namespace
