// Summary and JSON of a large track.
#include <benchmark/benchmark.h>

#include "model/summary.h"
#include "model/track.h"

namespace {

using namespace cobblestrand;

// Builds one segment of points a second apart. Elevation is a sawtooth that climbs 1 m a point and
// drops back every 100 points: point 250 lies at 350 m, point 299 at 399 m, point 300 at 300 m
// again.
model::UnifiedTrack big_track(std::size_t points) {
    model::UnifiedTrack track;
    track.segments.emplace_back();
    const support::UtcTime start = *support::parse_rfc3339("2024-05-01T10:00:00Z");
    for (std::size_t i = 0; i < points; ++i) {
        model::TrackPoint p;
        p.lat = 46.0 + static_cast<double>(i) * 1e-5;
        p.lon = 14.0 + static_cast<double>(i) * 1e-5;
        p.elevation = 300.0 + static_cast<double>(i % 100);
        p.timestamp = start + std::chrono::seconds(i);
        p.heart_rate = static_cast<std::uint16_t>(120 + i % 40);
        track.segments.back().points.push_back(std::move(p));
    }
    return track;
}

void BM_SummaryOfMillionPoints(benchmark::State& state) {
    // Built once, ahead of the timed loop, so that the time covers the summary and its reply body
    // but not the million insertions.
    const model::UnifiedTrack track = big_track(1'000'000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(track.to_summary("track_1").to_reply_body());
    }
}
BENCHMARK(BM_SummaryOfMillionPoints)->Unit(benchmark::kMillisecond);

}  // namespace
