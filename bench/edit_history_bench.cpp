// Each undoable edit and its undo on a track of a million points, and what the history keeps.
//
// Counters: `history_MB` is the growth of the heap in use over the first apply into an empty
// history (the new entry, and whatever the track keeps), `bytes_per_removed` that growth per
// point taken out, to set against the size of one point (`point_bytes`).
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "editing/track_edit.h"
#include "history/edit_history.h"
#include "model/track.h"

namespace {

using namespace cobblestrand;

// Measures seven edits of one generated track, each once for its apply and once for its undo,
// fourteen benchmarks in all. They are registered while the program's static objects are set up,
// and each one calls run with its own copy of an edit. run builds a fresh track and an empty
// history, then in every iteration applies a copy of the edit and undoes it, so the next iteration
// finds the track at full length again. The heap is read around the apply, and the number of
// points taken out comes from the entry the history holds.
constexpr std::uint64_t kPoints = 1'000'000;

model::UnifiedTrack million_point_track() {
    model::UnifiedTrack track;
    auto& points = track.segments.emplace_back().points;
    // Room for all the points up front, so the vector never grows by moving them and leaves no
    // spare capacity from doubling.
    points.reserve(kPoints);
    const support::UtcTime start = *support::parse_rfc3339("2024-05-01T10:00:00Z");
    for (std::uint64_t i = 0; i < kPoints; ++i) {
        model::TrackPoint& p = points.emplace_back();
        p.lat = 46.0 + static_cast<double>(i) * 1e-6;
        p.lon = 14.0 + static_cast<double>(i) * 1e-6;
        p.elevation = 300.0 + static_cast<double>(i % 100);
        p.timestamp = start + std::chrono::seconds(i);
        p.heart_rate = static_cast<std::uint16_t>(120 + i % 40);
    }
    track.metadata.start_time = start;
    return track;
}

// Adds the bytes in ordinary heap chunks to those in blocks malloc maps separately, because large
// point vectors can end up in either. Signed, so that a difference between two readings may fall
// below zero.
long long heap_in_use() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
}

// Asks the edit as it stands in the history, since the prototypes are built without their removed
// points. RemovePoints is picked by type because its list has another name; any other edit counts
// if it has removed_points, and one with neither gives 0.
std::size_t removed_by(const editing::TrackEdit& edit) {
    return std::visit(
        [](const auto& e) -> std::size_t {
            using Kind = std::decay_t<decltype(e)>;
            if constexpr (std::is_same_v<Kind, editing::RemovePoints>) {
                return e.removed.size();
            } else if constexpr (requires { e.removed_points; }) {
                return e.removed_points.size();
            } else {
                return 0;
            }
        },
        edit.kind());
}

enum class Timed { Apply, Undo };

// Every iteration applies the edit through the history and undoes it; only one of the two is
// timed. The next apply drops the undone entry, so the history holds one entry at a time.
void run(benchmark::State& state, const editing::TrackEdit& prototype, Timed timed) {
    model::UnifiedTrack track = million_point_track();
    history::EditHistory history;
    long long growth = 0;
    std::size_t removed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Apply consumes its edit, so each iteration needs a copy. It is made with the clock
        // stopped, as the list of RemoveEveryOtherPoint alone holds 500,000 indices.
        editing::TrackEdit edit = prototype;
        if (timed == Timed::Apply) {
            state.ResumeTiming();
        }
        // Must be read before the apply, which adds an entry.
        const bool first = history.entries().empty();
        const long long before = heap_in_use();
        if (!history.apply(track, std::move(edit)).ok()) {
            state.SkipWithError("edit refused");
            return;
        }
        if (first) {
            growth = heap_in_use() - before;
        }
        removed = removed_by(history.entries().back());
        if (timed == Timed::Apply) {
            state.PauseTiming();
        } else {
            state.ResumeTiming();
        }
        (void)history.undo(track);
        if (timed == Timed::Undo) {
            state.PauseTiming();
        }
        // The clock is stopped here in both modes; it has to run again before the loop takes its
        // next step, and the pause at the top relies on that.
        state.ResumeTiming();
    }
    // A lost point would also make later iterations work on a shorter track. Only the count is
    // compared, not the values.
    if (track.point_count() != kPoints) {
        state.SkipWithError("undo lost points");
    }
    state.counters["history_MB"] = static_cast<double>(growth) / 1e6;
    state.counters["removed"] = static_cast<double>(removed);
    // Edits that take no points out have no such counter, which also avoids dividing by zero.
    if (removed > 0) {
        state.counters["bytes_per_removed"] =
            static_cast<double>(growth) / static_cast<double>(removed);
    }
    state.counters["point_bytes"] = sizeof(model::TrackPoint);
}

std::vector<std::uint64_t> every_other_index() {
    std::vector<std::uint64_t> indices;
    for (std::uint64_t i = 0; i < kPoints; i += 2) {
        indices.push_back(i);
    }
    return indices;
}

void register_benchmarks() {
    // The halves are 500,000 points: the crop, for example, runs from 250,000 to 749,999, counting
    // both ends.
    const struct {
        const char* name;
        editing::TrackEdit edit;
    } edits[] = {
        {"TrimStartHalf", editing::TrimStart{.cut_index = kPoints / 2}},
        {"TrimEndHalf", editing::TrimEnd{.cut_index = kPoints / 2 - 1}},
        {"CropMiddleHalf",
         editing::Crop{.start_index = kPoints / 4, .end_index = kPoints * 3 / 4 - 1}},
        {"RemoveEveryOtherPoint", editing::RemovePoints{.indices = every_other_index()}},
        {"RemoveThousandPoints",
         editing::RemovePoints{.indices =
                                   [] {
                                       std::vector<std::uint64_t> indices;
                                       for (std::uint64_t i = 0; i < 1000; ++i) {
                                           // Scattered and out of order: 0, 37389, 74778 and so
                                           // on, until i = 27 wraps round to 9503. The step shares
                                           // no factor with kPoints, so the thousand indices are
                                           // all different.
                                           indices.push_back((i * 7919 * 131) % kPoints);
                                       }
                                       return indices;
                                   }()}},
        {"EditStartTime", editing::UpdateMetadata{.field = editing::MetadataField::StartTime,
                                                  .new_value = "2024-05-02T10:00:00Z"}},
        {"ShiftOneHour", editing::ShiftTimestamps{.offset_seconds = 3600}},
    };
    for (const auto& e : edits) {
        for (const Timed timed : {Timed::Apply, Timed::Undo}) {
            const std::string name =
                std::string(e.name) + (timed == Timed::Apply ? "/apply" : "/undo");
            // The library keeps its own copies of the name and the edit, so both locals may go
            // once this function returns.
            benchmark::RegisterBenchmark(name.c_str(), run, e.edit, timed)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(10);
        }
    }
}

// Initialising this constant is what runs the registration, before main starts; the comma
// expression only supplies a value for it.
const bool registered = (register_benchmarks(), true);

}  // namespace
