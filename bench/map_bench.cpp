// The track map of a long ride in the real window: a GPX track dropped on the window, timed until
// its line is drawn (and until the charts beside it are), then pointer moves over the line, a zoom
// and a pan, each timed to the end of the frame that shows its outcome.
//   drop_to_data_ms:   from the drop to the frame after the track's points reached the page
//   data_to_line_ms:   from there to the end of the first frame with the map's line drawn
//   data_to_all_ms:    from there until the line and every chart in view are drawn
//   longest_frame_ms:  the longest gap between two animation frames from the drop to all drawn
//   first_hover_ms:    the first pointer move over the line (it builds the nearest-point search)
//   hover_median_ms, hover_p95_ms, hover_max_ms: later moves, from the event to the end of the
//                      frame showing the hover marker, its readout and the charts' marks
//   hover_handler_ms:  the longest time spent in the event's handlers alone
//   zoom_ms, pan_ms:   from a click on zoom-in, or the release of a drag, to the end of the frame
//                      with the line drawn anew; zoom_frame_ms, pan_frame_ms: the longest frame
//                      gap meanwhile (and during the drag)
//   recolour_ms:       from a click on the heart-rate chip to the end of the frame after the line
//                      is drawn in its colours
//   warm_data_to_line_ms, warm_data_to_all_ms: the same as data_to_*, for the same track dropped
//                      again in the same window, the code of the map and the charts loaded already
//   web_rss_mb, web_peak_mb: resident memory of the web process after the first drawing and its
//                      hovers, zoom and pan, and its peak until then
// The benchmark's time is from the points' arrival to the line drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "page_elements.h"
#include "track_files.h"
#include "winding_ride.h"
#include "window_bench.h"

namespace {

using cobblestrand::bench::Harness;
using cobblestrand::bench::Json;
namespace page = cobblestrand::e2e::page;

// The winding ride, written once for all the runs.
std::filesystem::path write_track(const std::filesystem::path& folder, int points) {
    return cobblestrand::bench::write_winding_ride(
        folder, "winding-" + std::to_string(points) + ".gpx", "Winding ride", points, {}, true);
}

// Frames from the drop on: when the points are there, when the line has been drawn (the frame
// after the one in which its canvas holds paint) and when every chart in view has its curve too.
const std::string kWatchFrames = R"JS(
    window.benchFrames = { last: performance.now(), longest: 0, dropped: null, data: null, line: null, all: null };
    const drawn = )JS" + cobblestrand::bench::track_line_painted_function() +
                                 R"JS(;
    const frame = () => {
      const now = performance.now();
      const frames = window.benchFrames;
      if (frames.dropped !== null) frames.longest = Math.max(frames.longest, now - frames.last);
      frames.last = now;
      // A drop over a shown track: its points count only once the new ones are being fetched.
      if (window.benchAgain && !frames.fetching) {
        frames.fetching = frames.dropped !== null && )JS" +
                                 page::query(page::workspace::kLoading) + R"JS( !== null;
        requestAnimationFrame(frame);
        return;
      }
      if (frames.dropped !== null && frames.data === null && )JS" +
                                 page::query(page::workspace::kStatsBar) + R"JS( &&
          !)JS" + page::query(page::workspace::kLoading) +
                                 R"JS() frames.data = now;
      if (frames.data !== null && frames.line === null && drawn()) frames.line = now;
      if (frames.line !== null && ()JS" +
                                 page::charts::in_view_drawn_function() + R"JS()()) {
        frames.all = now;
        return;
      }
      requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
)JS";

// Places on the line spread along it, from its canvas.
const std::string kLinePlaces = R"JS(
    const canvas = )JS" + page::query(page::track_map::kTrackLineCanvas) +
                                R"JS(;
    const map = )JS" + page::query(page::track_map::kMap) +
                                R"JS(.getBoundingClientRect();
    const box = canvas.getBoundingClientRect();
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const places = [];
    for (let y = 0; y < canvas.height; y += 3) {
      for (let x = 0; x < canvas.width; x += 3) {
        if (data[(y * canvas.width + x) * 4 + 3] !== 255) continue;
        const px = box.left + x + 0.5, py = box.top + y + 0.5;
        if (px > map.left + 60 && px < map.right - 60 && py > map.top + 60 && py < map.bottom - 30) places.push([px, py]);
      }
    }
    const step = Math.max(1, Math.floor(places.length / 41));
    return places.filter((_, i) => i % step === 0).slice(0, 41);
)JS";

// Each move timed to the end of the frame that shows it: a task posted from the frame's animation
// callback runs after the frame's style, layout and paint.
const std::string kTimeHovers = R"JS(
    const [places, done] = arguments;
    const map = )JS" + page::query(page::track_map::kMap) +
                                R"JS(;
    const results = [];
    let move = 0;
    const next = () => {
      if (move === places.length) { done(results); return; }
      const [x, y] = places[move];
      const started = performance.now();
      map.dispatchEvent(new MouseEvent('mousemove', { clientX: x, clientY: y, bubbles: true }));
      const handler = performance.now() - started;
      requestAnimationFrame(() => setTimeout(() => {
        const shown = )JS" + page::query(page::track_map::kHoverTooltip) +
                                R"JS( !== null;
        results.push({ handler, total: performance.now() - started, shown });
        move++;
        setTimeout(next, 50);
      }, 0));
    };
    next();
)JS";

// Watches the line's canvas after an action: the renderer resizes and moves it when it draws the
// line anew. Resolves with the time from the start to the end of the frame after the last such
// change, and the longest frame gap meanwhile.
const std::string kAfterRedraw = R"JS(
    window.benchRedraw = (started, done) => {
      const canvas = )JS" + page::query(page::track_map::kTrackLineCanvas) +
                                 R"JS(;
      let changed = null, last = performance.now(), longest = 0;
      const observer = new MutationObserver(() => { changed = performance.now(); });
      observer.observe(canvas, { attributes: true });
      const frame = () => {
        const now = performance.now();
        longest = Math.max(longest, now - last);
        last = now;
        if (now - started > 1500 || (changed !== null && now - changed > 400)) {
          observer.disconnect();
          done({ time: changed === null ? -1 : changed - started, longest });
          return;
        }
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
      // The frame that shows the change ends after the change itself.
      const original = done;
      done = (result) => requestAnimationFrame(() => setTimeout(() => original(result), 0));
    };
)JS";

const std::string kZoom = R"JS(
    const done = arguments[0];
    const started = performance.now();
    window.benchRedraw(started, done);
    )JS" + page::query(page::track_map::kZoomInButton) +
                          R"JS(.click();
)JS";

// Readies the timing of a drag that the driver makes: frames are watched from now on, and the
// release starts the wait for the line drawn anew.
constexpr std::string_view kWatchPan = R"JS(
    window.benchPan = null;
    let last = performance.now(), longest = 0, watching = true;
    const frame = () => {
      const now = performance.now();
      longest = Math.max(longest, now - last);
      last = now;
      if (watching) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);
    document.addEventListener('mouseup', () => {
      window.benchRedraw(performance.now(), (result) => {
        watching = false;
        window.benchPan = { ...result, longest: Math.max(longest, result.longest) };
      });
    }, { capture: true, once: true });
)JS";

const std::string kRecolour = R"JS(
    const done = arguments[0];
    const chip = [...)JS" + page::query_all(page::track_map::kChannelPickerButton) +
                              R"JS(]
      .find((button) => button.innerText === 'HR');
    const started = performance.now();
    chip.click();
    requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(() => done(performance.now() - started), 0)));
)JS";

void MapOfADroppedTrack(benchmark::State& state) {
    Harness harness(cobblestrand::bench::program_to_drive());
    harness.seed_setting("onboarding.json", R"({"completed": true})");
    const auto track = write_track(harness.scratch(), static_cast<int>(state.range(0)));
    double to_data = 0, to_line = 0, to_all = 0, longest = 0, first_hover = 0, handler = 0;
    double zoom = 0, zoom_frame = 0, pan = 0, pan_frame = 0, recolour = 0, warm_line = 0,
           warm_all = 0;
    double rss = 0, peak = 0;
    std::vector<double> hovers;
    for (auto _ : state) {
        auto session = cobblestrand::bench::start_for_drops(harness);
        session->execute(kWatchFrames);
        cobblestrand::bench::drop_files(*session, Json::array({track.string()}), true);
        const Json frames = cobblestrand::bench::poll(
            *session, "window.benchFrames.all !== null && window.benchFrames", 120);
        if (frames.is_null()) {
            state.SkipWithError("the map and the charts never showed");
            return;
        }
        const double data = frames["data"].get<double>();
        state.SetIterationTime((frames["line"].get<double>() - data) / 1000.0);
        to_data += data - frames["dropped"].get<double>();
        to_line += frames["line"].get<double>() - data;
        to_all += frames["all"].get<double>() - data;
        longest = std::max(longest, frames["longest"].get<double>());

        const Json places = session->execute(kLinePlaces);
        const Json moves = session->execute_async(kTimeHovers, Json::array({places}));
        for (std::size_t i = 0; i < moves.size(); ++i) {
            if (!moves[i]["shown"].get<bool>()) {
                state.SkipWithError("a move over the line showed no hover");
                return;
            }
            handler = std::max(handler, moves[i]["handler"].get<double>());
            if (i == 0)
                first_hover += moves[i]["total"].get<double>();
            else
                hovers.push_back(moves[i]["total"].get<double>());
        }
        session->execute(kAfterRedraw);
        const Json zoomed = session->execute_async(kZoom);
        zoom += zoomed["time"].get<double>();
        zoom_frame = std::max(zoom_frame, zoomed["longest"].get<double>());
        session->execute(kWatchPan);
        // A drag of 300 px to the left and 120 px up over 300 ms, as a hand makes it.
        const Json middle = session->execute(
            "const r = " + page::query(page::track_map::kMap) +
            ".getBoundingClientRect();"
            "return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];");
        const int x = middle[0], y = middle[1];
        session->pointer_actions(Json::array(
            {{{"type", "pointerMove"}, {"x", x}, {"y", y}, {"duration", 0}},
             {{"type", "pointerDown"}, {"button", 0}},
             {{"type", "pointerMove"}, {"x", x - 300}, {"y", y - 120}, {"duration", 300}},
             {{"type", "pointerUp"}, {"button", 0}}}));
        Json panned;
        for (int i = 0; i < 200 && (panned = session->execute("return window.benchPan;")).is_null();
             ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        if (panned.is_null()) {
            state.SkipWithError("the pan never ended");
            return;
        }
        pan += panned["time"].get<double>();
        pan_frame = std::max(pan_frame, panned["longest"].get<double>());
        recolour += session->execute_async(kRecolour).get<double>();
        const auto memory = cobblestrand::bench::web_process_memory(harness);
        rss += static_cast<double>(memory.now_kib) / 1024;
        peak = std::max(peak, static_cast<double>(memory.peak_kib) / 1024);
        // The same track dropped again: the map and the charts draw once more, their code now
        // loaded, so that the time is the drawing's own.
        session->execute("window.benchAgain = true;");
        session->execute(kWatchFrames);
        cobblestrand::bench::drop_files(*session, Json::array({track.string()}), true);
        const Json again = cobblestrand::bench::poll(
            *session, "window.benchFrames.all !== null && window.benchFrames", 120);
        if (again.is_null()) {
            state.SkipWithError("the second copy never showed");
            return;
        }
        warm_line += again["line"].get<double>() - again["data"].get<double>();
        warm_all += again["all"].get<double>() - again["data"].get<double>();
    }
    const double iterations = static_cast<double>(state.iterations());
    std::sort(hovers.begin(), hovers.end());
    state.counters["drop_to_data_ms"] = to_data / iterations;
    state.counters["data_to_line_ms"] = to_line / iterations;
    state.counters["data_to_all_ms"] = to_all / iterations;
    state.counters["longest_frame_ms"] = longest;
    state.counters["first_hover_ms"] = first_hover / iterations;
    state.counters["hover_median_ms"] = hovers.empty() ? 0 : hovers[hovers.size() / 2];
    state.counters["hover_p95_ms"] = hovers.empty() ? 0 : hovers[hovers.size() * 95 / 100];
    state.counters["hover_max_ms"] = hovers.empty() ? 0 : hovers.back();
    state.counters["hover_handler_ms"] = handler;
    state.counters["zoom_ms"] = zoom / iterations;
    state.counters["zoom_frame_ms"] = zoom_frame;
    state.counters["pan_ms"] = pan / iterations;
    state.counters["pan_frame_ms"] = pan_frame;
    state.counters["recolour_ms"] = recolour / iterations;
    state.counters["warm_data_to_line_ms"] = warm_line / iterations;
    state.counters["warm_data_to_all_ms"] = warm_all / iterations;
    state.counters["web_rss_mb"] = rss / iterations;
    state.counters["web_peak_mb"] = peak;
}

BENCHMARK(MapOfADroppedTrack)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Arg(1'000'000)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace
