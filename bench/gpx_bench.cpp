// Reading and writing a generated GPX file of 1,000,000 points with elevation, time, heart rate,
// cadence, power and temperature, one element a line as cycling computers write it. Reports MB/s
// and the peak resident memory while reading, as a multiple of the file size. The same points are
// also read split into segments of 1,100 points, as a recorder that starts a new segment at every
// pause writes them.
//
// COBBLESTRAND_GPX_SAMPLE=path also saves the generated file there (bench/compare_gpx_readers.py
// reads the same file with other tools).
#include <benchmark/benchmark.h>

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <string>

#include "parser/gpx_reader.h"
#include "parser/gpx_writer.h"
#include "support/number_text.h"
#include "support/utc_time.h"

namespace {

using namespace cobblestrand;

constexpr std::size_t kPoints = 1'000'000;
constexpr std::size_t kPointsPerShortSegment = 1'100;

void append_line(std::string& out, std::string_view open, std::string_view close, auto&& value) {
    out.append(open);
    value(out);
    out.append(close);
    out.push_back('\n');
}

// All points in one segment when `points_per_segment` is kPoints.
std::string sample_document(std::size_t points_per_segment) {
    std::string out;
    out.reserve(kPoints * 300);
    out.append(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx creator=\"Bench Computer 530\" version=\"1.1\" "
        "xmlns=\"http://www.topografix.com/GPX/1/1\" "
        "xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v1\" "
        "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
        "<metadata>\n<time>2024-05-01T06:00:00Z</time>\n</metadata>\n"
        "<trk>\n<name>Long ride</name>\n<type>cycling</type>\n<trkseg>\n");
    const support::UtcTime start = *support::parse_rfc3339("2024-05-01T06:00:00Z");
    for (std::size_t i = 0; i < kPoints; ++i) {
        if (i > 0 && i % points_per_segment == 0) {
            out.append("</trkseg>\n<trkseg>\n");
        }
        const double step = static_cast<double>(i);
        out.append("<trkpt lat=\"");
        support::append_fixed_decimal(out, 46.0 + step * 1.3e-6, 7);
        out.append("\" lon=\"");
        support::append_fixed_decimal(out, 14.0 + step * 1.7e-6, 7);
        out.append("\">\n");
        append_line(out, "<ele>", "</ele>", [&](std::string& o) {
            support::append_fixed_decimal(o, 300.0 + static_cast<double>(i % 700) * 0.2, 1);
        });
        append_line(out, "<time>", "</time>", [&](std::string& o) {
            o.append(parser::gpx_writer::format_timestamp(start + std::chrono::seconds(i)));
        });
        out.append("<extensions>\n");
        append_line(out, "<power>", "</power>", [&](std::string& o) {
            support::append_integer(o, std::uint64_t{150 + i % 200});
        });
        out.append("<gpxtpx:TrackPointExtension>\n");
        append_line(out, "<gpxtpx:atemp>", "</gpxtpx:atemp>",
                    [&](std::string& o) { support::append_integer(o, std::uint64_t{18 + i % 9}); });
        append_line(out, "<gpxtpx:hr>", "</gpxtpx:hr>", [&](std::string& o) {
            support::append_integer(o, std::uint64_t{110 + i % 60});
        });
        append_line(out, "<gpxtpx:cad>", "</gpxtpx:cad>", [&](std::string& o) {
            support::append_integer(o, std::uint64_t{70 + i % 30});
        });
        out.append("</gpxtpx:TrackPointExtension>\n</extensions>\n</trkpt>\n");
    }
    out.append("</trkseg>\n</trk>\n</gpx>\n");
    return out;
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

// Peak resident memory since the last reset, from the kernel's high-water mark.
void reset_peak_memory() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

double peak_memory_bytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.starts_with("VmHWM:")) {
            const std::string_view digits = std::string_view(line).substr(6);
            const std::size_t first = digits.find_first_not_of(" \t");
            std::uint64_t kilobytes = 0;
            std::from_chars(digits.data() + first, digits.data() + digits.size(), kilobytes);
            return static_cast<double>(kilobytes) * 1024.0;
        }
    }
    return 0.0;
}

void read_gpx(benchmark::State& state, const std::string& document) {
    reset_peak_memory();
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
    state.counters["peak_MB"] = peak_memory_bytes() / 1e6;
    state.counters["peak_per_file"] = peak_memory_bytes() / size;
}

void BM_ReadGpx(benchmark::State& state) {
    read_gpx(state, sample());
}
BENCHMARK(BM_ReadGpx)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadGpxShortSegments(benchmark::State& state) {
    read_gpx(state, short_segments_sample());
}
BENCHMARK(BM_ReadGpxShortSegments)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WriteGpx(benchmark::State& state) {
    const auto track = parser::gpx_reader::parse_gpx(sample());
    std::size_t written = 0;
    reset_peak_memory();
    for (auto _ : state) {
        auto document = parser::gpx_writer::write_gpx(track.value());
        written = document.value().size();
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * written));
    state.counters["output_MB"] = static_cast<double>(written) / 1e6;
    state.counters["peak_MB"] = peak_memory_bytes() / 1e6;
}
BENCHMARK(BM_WriteGpx)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
