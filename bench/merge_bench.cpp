// Merging two long rides in the real window, as a user does it: with the merge tool on, a click
// on the partner's row in the sidebar until the preview is shown, then Merge until the merged
// track is shown in the refreshed workspace. Two kinds of pair: two rides one after the other
// (proposed as Sequential) and two recordings of one ride, one of them without heart rate
// (proposed as Overlay).
//   preview_ms:        from the click on the partner's row to the end of the frame that shows the
//                      preview: the panel's summary, the map's preview toggles and every
//                      comparison chart with its curves
//   preview_answer_ms: from the same click to the frame in which the panel first shows the answer
//                      (the back end's preview with its three point lists has reached the page)
//   merge_ms:          from the click on Merge to the end of the frame that shows the merged track:
//                      one file row, its statistics, its line on the map and every curve in view
//   merged_points_ms:  from the same click to the frame in which the merged track's points have
//                      arrived and the workspace starts drawing them
//   longest_frame_ms:  the longest gap between two animation frames during either
//   preview_command_ms, merge_command_ms, points_command_ms: the commands preview_merge,
//                      merge_tracks and get_track_data (of the merged track) alone, called through
//                      the bridge from the page for two more copies of the same rides
// The benchmark's time is the sum of preview_ms and merge_ms.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <thread>

#include "page_elements.h"
#include "track_files.h"
#include "window_bench.h"

namespace {

using cobblestrand::bench::Harness;
using cobblestrand::bench::Json;
namespace page = cobblestrand::e2e::page;

// A ride of one point a second, about 5 m apart, from `first_second` after 2024-05-01T00:00:00Z
// and from the `first_second`th place of one long winding way, with elevation, cadence and, when
// asked, heart rate.
std::filesystem::path write_ride(const std::filesystem::path& path, const std::string& name,
                                 int points, int first_second, bool heart_rate) {
    double lat = 46.0, lon = 7.0;
    int walked = 0;
    cobblestrand::e2e::TrackShape shape;
    shape.name = name;
    shape.points = static_cast<std::size_t>(points);
    shape.first_second = static_cast<std::size_t>(first_second);
    shape.point = [&](std::size_t second) {
        const int n = static_cast<int>(second);
        for (; walked <= n; ++walked) {
            const double heading = 2.5 * std::sin(walked / 2000.0) + walked / 9000.0;
            lat += 4.5e-5 * std::cos(heading);
            lon += 6.5e-5 * std::sin(heading);
        }
        cobblestrand::e2e::MadePoint point;
        point.lat = std::round(lat * 1e7) / 1e7;
        point.lon = std::round(lon * 1e7) / 1e7;
        point.elevation = std::round((500.0 + 300.0 * std::sin(n / 5000.0)) * 10) / 10;
        point.cadence = 80 + n % 15;
        if (heart_rate) point.heart_rate = 130 + static_cast<int>(25 * std::sin(n / 700.0));
        return point;
    };
    cobblestrand::e2e::write_track(path, shape);
    return path;
}

// Times one step: `start` acts, `reached` marks the frame in which the back end's answer shows
// first, and the step is over at the end of the frame (a task posted from its animation callback
// runs after its paint) in which `shown` first holds.
constexpr std::string_view kTimeStep = R"JS(
    const [startScript, reachedScript, shownScript, done] = arguments;
    const start = new Function(startScript), reached = new Function(reachedScript), shown = new Function(shownScript);
    let last = performance.now(), longest = 0, answer = -1;
    const began = performance.now();
    const frame = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (now - began > 60000) { done({ time: -1, answer, longest }); return; }
      if (answer < 0 && reached()) answer = now - began;
      if (shown()) { setTimeout(() => done({ time: performance.now() - began, answer, longest }), 0); return; }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    start();
)JS";

const std::string kClickPartner = R"JS(
    [...)JS" + page::query_all(page::file_list::kRowButton) +
                                  R"JS(].find((b) => b.innerText.startsWith('Partner')).click();
)JS";

const std::string kPreviewAnswered = "return !!" + page::query(page::merge::kSummary) + ";";

const std::string kPreviewShown = R"JS(
    if (!)JS" + page::query(page::merge::kSummary) +
                                  R"JS( || !)JS" + page::query(page::merge::kLayerToggles) + R"JS()
      return false;
    const cards = )JS" + page::query_all(page::merge::kComparisonCard) +
                                  R"JS(;
    return cards.length > 0 && [...cards].every((card) => card.querySelector()JS" +
                                  page::script_text(page::merge::kDrawnLineCurve) + R"JS());
)JS";

const std::string kClickMerge = R"JS(
    [...)JS" + page::query_all(page::merge::kPanelButton) +
                                R"JS(].find((b) => b.innerText.trim() === 'Merge').click();
)JS";

// The merged track's points have arrived.
const std::string kMergedAnswered = R"JS(
    return )JS" + page::query_all(page::file_list::kRowButton) +
                                    R"JS(.length === 1 &&
      !)JS" + page::query(page::workspace::kLoading) +
                                    R"JS( && !!)JS" + page::query(page::workspace::kStatsBar) +
                                    R"JS(;
)JS";

const std::string kMergedShown = R"JS(
    if ()JS" + page::query_all(page::file_list::kRowButton) +
                                 R"JS(.length !== 1) return false;
    if ()JS" + page::query(page::workspace::kLoading) +
                                 R"JS( || !)JS" + page::query(page::workspace::kStatsBar) +
                                 R"JS() return false;
    const canvas = )JS" + page::query(page::track_map::kTrackLineCanvas) +
                                 R"JS(;
    if (!canvas || canvas.width === 0) return false;
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let painted = false;
    for (let i = 3; i < data.length && !painted; i += 4 * 7) painted = data[i] !== 0;
    return painted && ()JS" + page::charts::in_view_drawn_function() +
                                 R"JS()();
)JS";

Json time_step(const cobblestrand::e2e::Session& session, std::string_view start,
               std::string_view reached, std::string_view shown) {
    return session.execute_async(kTimeStep, Json::array({start, reached, shown}));
}

void MergeTwoRides(benchmark::State& state, bool overlay) {
    const int points = static_cast<int>(state.range(0));
    Harness harness(cobblestrand::bench::program_to_drive());
    harness.seed_setting("onboarding.json", R"({"completed": true})");
    const auto partner = write_ride(harness.scratch() / "partner.gpx", "Partner", points, 0, true);
    const auto primary = write_ride(harness.scratch() / "primary.gpx", "Primary ride", points,
                                    overlay ? 0 : points + 30, !overlay);
    double preview = 0, preview_answer = 0, merge = 0, merged_points = 0, longest = 0;
    double preview_command = 0, merge_command = 0, points_command = 0;
    for (auto _ : state) {
        auto session = cobblestrand::bench::start_for_drops(harness);
        cobblestrand::bench::drop_files(*session, Json::array({partner.string(), primary.string()}),
                                        false);
        const Json ready = cobblestrand::bench::poll(
            *session,
            page::query_all(page::file_list::kRowButton) + ".length === 2 && " +
                page::query(page::workspace::kTrackTitle) +
                "?.innerText === 'Primary ride' && "
                "!" +
                page::query(page::workspace::kLoading) + " && " +
                page::query(page::toolbar::kMergeToolButton),
            60);
        if (ready.is_null()) {
            state.SkipWithError("the two rides never showed");
            return;
        }
        session->execute(page::query(page::toolbar::kMergeToolButton) + ".click();");
        const Json shown = time_step(*session, kClickPartner, kPreviewAnswered, kPreviewShown);
        const std::string expected = overlay ? "Overlay" : "Sequential";
        const Json type = session->execute("return " + page::query(page::merge::kTypeToggle) +
                                           "?.innerText.trim() ?? null;");
        if (shown["time"].get<double>() < 0 || type != expected) {
            state.SkipWithError(
                ("the preview never showed, or proposed another type: " + type.dump()).c_str());
            return;
        }
        const Json merged = time_step(*session, kClickMerge, kMergedAnswered, kMergedShown);
        if (merged["time"].get<double>() < 0) {
            state.SkipWithError("the merged track never showed");
            return;
        }
        // The two commands alone, through the bridge, for two more copies of the same rides.
        const Json command = session->execute_async(
            R"JS(
            const [paths, done] = arguments;
            const invoke = window.__COBBLESTRAND_BRIDGE__.invoke;
            (async () => {
              const [a, b] = await Promise.all(paths.map((path) => invoke('import_file', { path })));
              let began = performance.now();
              await invoke('preview_merge', { primaryId: b.id, secondaryId: a.id });
              const preview = performance.now() - began;
              began = performance.now();
              const merged = await invoke('merge_tracks', { primaryId: b.id, secondaryId: a.id, mergeType: ')JS" +
                expected + R"JS(' });
              const mergeCommand = performance.now() - began;
              began = performance.now();
              await invoke('get_track_data', { trackId: merged.merged.id });
              done({ preview, merge: mergeCommand, points: performance.now() - began });
            })();
        )JS",
            Json::array({Json::array({partner.string(), primary.string()})}));
        preview_command += command["preview"].get<double>();
        merge_command += command["merge"].get<double>();
        points_command += command["points"].get<double>();
        preview += shown["time"].get<double>();
        preview_answer += shown["answer"].get<double>();
        merge += merged["time"].get<double>();
        merged_points += merged["answer"].get<double>();
        longest =
            std::max({longest, shown["longest"].get<double>(), merged["longest"].get<double>()});
        state.SetIterationTime((shown["time"].get<double>() + merged["time"].get<double>()) /
                               1000.0);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["preview_ms"] = preview / runs;
    state.counters["preview_answer_ms"] = preview_answer / runs;
    state.counters["merge_ms"] = merge / runs;
    state.counters["merged_points_ms"] = merged_points / runs;
    state.counters["longest_frame_ms"] = longest;
    state.counters["preview_command_ms"] = preview_command / runs;
    state.counters["merge_command_ms"] = merge_command / runs;
    state.counters["points_command_ms"] = points_command / runs;
}

void SequentialRides(benchmark::State& state) { MergeTwoRides(state, false); }
void OverlayRecordings(benchmark::State& state) { MergeTwoRides(state, true); }

BENCHMARK(SequentialRides)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OverlayRecordings)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
