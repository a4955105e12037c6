// FIT encoding and decoding of a generated activity of a million records (about 30 MB), every
// record carrying all channels.
#include <benchmark/benchmark.h>

#include <span>
#include <string>

#include "model/track.h"
#include "parser/fit/decoder.h"
#include "parser/fit_reader.h"
#include "parser/fit_writer.h"

namespace {

using namespace cobblestrand;

// Measures three routes over the same million generated points: encoding them to FIT, reading the
// file back into a track, and running the decoder by itself. The encoder works on a track built
// before its loop. The two reading benchmarks share one encoded file, made on first use, so
// neither generation nor encoding enters their times. Values repeat in short cycles; latitude, for
// example, climbs from 46.0 to 46.99999 and starts again every 100,000 points. All three report
// bytes of FIT per second, which makes their speeds comparable.
model::UnifiedTrack generated_activity(std::size_t points) {
    model::UnifiedTrack track;
    track.metadata.name = "Long ride";
    track.metadata.activity_type = "Ride";
    track.segments.emplace_back();
    const support::UtcTime start = *support::parse_rfc3339("2024-05-01T10:00:00Z");
    for (std::size_t i = 0; i < points; ++i) {
        model::TrackPoint p;
        p.lat = 46.0 + static_cast<double>(i % 100000) * 1e-5;
        p.lon = 14.0 + static_cast<double>(i % 100000) * 1e-5;
        p.elevation = 300.0 + static_cast<double>(i % 100);
        p.timestamp = start + std::chrono::seconds(i);
        p.heart_rate = static_cast<std::uint16_t>(120 + i % 40);
        p.cadence = static_cast<std::uint16_t>(80 + i % 10);
        p.power = static_cast<std::uint16_t>(200 + i % 50);
        p.temperature = 21.0;
        p.speed = 8.0 + static_cast<double>(i % 7) * 0.1;
        track.segments.back().points.push_back(std::move(p));
    }
    return track;
}

// Encoded at the first call and kept until the program ends, so the reference, and a span over its
// bytes, stay valid. Whichever reading benchmark runs first pays for it, ahead of its timed loop.
const std::string& generated_file() {
    static const std::string file =
        parser::fit_writer::write_fit(generated_activity(1'000'000)).value();
    return file;
}

void BM_EncodeMillionRecords(benchmark::State& state) {
    const model::UnifiedTrack track = generated_activity(1'000'000);
    std::size_t bytes = 0;
    for (auto _ : state) {
        auto file = parser::fit_writer::write_fit(track);
        bytes = file.value().size();
        benchmark::DoNotOptimize(file);
    }
    // Each iteration encodes the same track, so the size of the last file stands for all of them.
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes * state.iterations()));
}
BENCHMARK(BM_EncodeMillionRecords)->Unit(benchmark::kMillisecond);

// The whole reader: decoding every message, then building the track.
void BM_ReadMillionRecords(benchmark::State& state) {
    const std::string& file = generated_file();
    for (auto _ : state) {
        auto track = parser::fit_reader::parse_fit(file);
        benchmark::DoNotOptimize(track);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(file.size() * state.iterations()));
}
BENCHMARK(BM_ReadMillionRecords)->Unit(benchmark::kMillisecond);

// The decoder alone: every object read and every data message decoded into one list.
void BM_DecodeMillionRecords(benchmark::State& state) {
    const std::string& file = generated_file();
    // A view of the string's own bytes, without a copy.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(file.data()),
                                              file.size());
    for (auto _ : state) {
        // A new decoder and list for every pass, because data messages depend on definitions read
        // earlier in the file and the list would otherwise keep growing.
        parser::fit::Decoder decoder;
        parser::fit::MessageList messages;
        std::span<const std::uint8_t> input = bytes;
        while (!input.empty()) {
            // Every object has to pass through next in file order, even those not decoded here,
            // since a definition gives the layout of the data messages after it.
            const auto next = decoder.next(input);
            if (next.value().kind == parser::fit::ObjectKind::DataMessage) {
                // Decoded before the next object is read, while message() still belongs to this
                // one.
                decoder.decode(decoder.message(), messages);
            }
            // The loop ends only when the whole file is used up, so each object must consume at
            // least one byte.
            input = input.subspan(next.value().consumed);
        }
        benchmark::DoNotOptimize(messages);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(file.size() * state.iterations()));
}
BENCHMARK(BM_DecodeMillionRecords)->Unit(benchmark::kMillisecond);

}  // namespace
