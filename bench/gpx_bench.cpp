// Reading and writing a generated GPX file of 1,000,000 points with elevation, time, heart rate,
// cadence, power and temperature, one element a line as cycling computers write it. Reports MB/s
// and the peak resident memory while reading, as a multiple of the file size. The same points are
// also read split into segments of 1,100 points, as a recorder that starts a new segment at every
// pause writes them.
//
// COBBLESTRAND_GPX_SAMPLE=path also saves the generated file there (bench/compare_gpx_readers.py
// reads the same file with other tools).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "parser/gpx_reader.h"
#include "parser/gpx_writer.h"
#include "process_memory.h"
#include "track_files.h"

namespace {

using namespace cobblestrand;

constexpr std::size_t kPoints = 1'000'000;
constexpr std::size_t kPointsPerShortSegment = 1'100;

// All points in one segment when `points_per_segment` is kPoints.
std::string sample_document(std::size_t points_per_segment) {
    e2e::TrackShape shape = e2e::long_ride(kPoints);
    shape.points_per_segment = points_per_segment;
    shape.element_per_line = true;
    return e2e::track_document(shape);
}

const std::string& sample() {
    static const std::string document = [] {
        std::string generated = sample_document(kPoints);
        if (const char* path = std::getenv("COBBLESTRAND_GPX_SAMPLE")) {
            std::ofstream(path, std::ios::binary) << generated;
        }
        return generated;
    }();
    return document;
}

const std::string& short_segments_sample() {
    static const std::string document = sample_document(kPointsPerShortSegment);
    return document;
}

void read_gpx(benchmark::State& state, const std::string& document) {
    bench::reset_peak_memory();
    for (auto _ : state) {
        auto track = parser::gpx_reader::parse_gpx(document);
        if (!track.ok() || track.value().point_count() != kPoints) {
            state.SkipWithError("the sample did not read");
            break;
        }
        benchmark::DoNotOptimize(track);
    }
    const double size = static_cast<double>(document.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document.size()));
    state.counters["file_MB"] = size / 1e6;
    const double peak = bench::peak_memory_bytes();
    state.counters["peak_MB"] = peak / 1e6;
    state.counters["peak_per_file"] = peak / size;
}

void BM_ReadGpx(benchmark::State& state) { read_gpx(state, sample()); }
BENCHMARK(BM_ReadGpx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadGpxShortSegments(benchmark::State& state) { read_gpx(state, short_segments_sample()); }
BENCHMARK(BM_ReadGpxShortSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteGpx(benchmark::State& state) {
    const auto track = parser::gpx_reader::parse_gpx(sample());
    std::size_t written = 0;
    bench::reset_peak_memory();
    for (auto _ : state) {
        auto document = parser::gpx_writer::write_gpx(track.value());
        written = document.value().size();
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
    state.counters["output_MB"] = static_cast<double>(written) / 1e6;
    state.counters["peak_MB"] = bench::peak_memory_bytes() / 1e6;
}
BENCHMARK(BM_WriteGpx)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
