// What the benchmarks of the real window share: a program whose page listens to drops, files
// dropped on it through the test seam, the wait for what the page reports, and the memory of the
// page's web process.
#pragma once

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "harness.h"
#include "page_elements.h"
#include "process_memory.h"

namespace cobblestrand::bench {

using e2e::Harness;
using e2e::Json;
using e2e::Session;

// The end-to-end build of the program, or the one that COBBLESTRAND_BENCH_PROGRAM names (the
// end-to-end build of another checkout), so that two builds can be timed in turn by the same
// benchmark.
inline std::string program_to_drive() {
    const char* other = std::getenv("COBBLESTRAND_BENCH_PROGRAM");
    return other != nullptr && *other != '\0' ? other : COBBLESTRAND_E2E_PROGRAM;
}

// The program, started once its page listens to drops: a drop before that goes unseen.
inline std::unique_ptr<Session> start_for_drops(const Harness& harness) {
    auto session = harness.start_program();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    return session;
}

// Drops the files on the window as the desktop would. With `mark_watcher`, the moment is noted
// first in the page's frame watcher (`window.benchFrames.dropped`).
inline void drop_files(const Session& session, const Json& paths, bool mark_watcher) {
    session.execute_async(R"JS(
        const [paths, mark, done] = arguments;
        if (mark) window.benchFrames.dropped = performance.now();
        window.__COBBLESTRAND_BRIDGE__.invoke('test_seam:drop_files', { paths }).then(() => done(true));
    )JS",
                          Json::array({paths, mark_watcher}));
}

// The value of the script's expression once it is truthy, asked every 25 ms; null when it never
// is within `seconds`.
inline Json poll(const Session& session, std::string_view expression, int seconds) {
    const std::string script = "return (" + std::string(expression) + ") || null;";
    for (int i = 0; i < seconds * 40; ++i) {
        Json value = session.execute(script);
        if (!value.is_null()) return value;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return nullptr;
}

// The resident memory of the program's first web process, the one that shows its page; zeros
// while there is none.
inline ResidentMemory web_process_memory(const Harness& harness) {
    const std::vector<pid_t> pids = harness.web_process_pids();
    return pids.empty() ? ResidentMemory{} : resident_memory(pids.front());
}

// A script's arrow function that tells whether the map's track line holds paint yet: its canvas
// read back, every seventh pixel's opacity.
inline std::string track_line_painted_function() {
    return R"JS(() => {
      const canvas = )JS" +
           e2e::page::query(e2e::page::track_map::kTrackLineCanvas) + R"JS(;
      if (!canvas || canvas.width === 0) return false;
      const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
      for (let i = 3; i < data.length; i += 4 * 7) if (data[i] !== 0) return true;
      return false;
    })JS";
}

// A click on the elevation chart over point `index` of `count`: the chart's horizontal axis runs
// from the first point at its left end to the last at its right.
inline void click_elevation_chart(const Session& session, int index, int count) {
    namespace page = e2e::page;
    const Json place = session.execute(
        "const axis = " +
            page::query(page::inside(page::charts::chart_card("elevation"),
                                     page::charts::kXAxisLineElement)) +
            ".getBoundingClientRect();"
            "return [axis.left + axis.width * arguments[0] / arguments[1], axis.top - 30];",
        Json::array({index, count - 1}));
    session.pointer_actions(
        Json::array({{{"type", "pointerMove"},
                      {"x", static_cast<int>(std::lround(place[0].get<double>()))},
                      {"y", static_cast<int>(std::lround(place[1].get<double>()))},
                      {"duration", 0}},
                     {{"type", "pointerDown"}, {"button", 0}},
                     {{"type", "pointerUp"}, {"button", 0}}}));
}

// Marks 1,000 points on the elevation chart with clicks one pixel apart along its plot; dispatched,
// as the driver's pointer would take minutes for them.
inline void mark_thousand_points(const Session& session) {
    namespace page = e2e::page;
    session.execute(R"JS(
        const card = )JS" +
                    page::query(page::charts::chart_card("elevation")) +
                    R"JS(;
        const layer = card.querySelector()JS" +
                    page::script_text(page::charts::kHoverLayer) + R"JS();
        const axis = card.querySelector()JS" +
                    page::script_text(page::charts::kXAxisLineElement) +
                    R"JS().getBoundingClientRect();
        for (let n = 0; n < 1000; n++) {
          const x = Math.ceil(axis.left) + 2 + n;
          layer.dispatchEvent(new MouseEvent('click', { clientX: x, clientY: axis.top - 30, bubbles: true }));
        }
    )JS");
}

}  // namespace cobblestrand::bench
