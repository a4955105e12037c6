// How long the window takes to show the page: the real program started by WebKitWebDriver under
// Xvfb, timed to the first painted frame with the page's content, in turns with the least
// WebKitGTK program that shows a page (bench/bare_window), started and timed the same way.
//   process_ms: from the program's process start (its start time in /proc) to the painted frame
//   wall time:  from asking the driver for a session to the painted frame (adds the driver's own
//               start-up and connection); the benchmark's time is the real program's
//   bare_*:     the same for the bare window; behind_ms: how much later ours shows its page
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"
#include "page_elements.h"

namespace {

using cobblestrand::e2e::Harness;

// The process's start as milliseconds since the epoch.
double process_start_ms(pid_t pid) {
    std::ifstream stat_file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), std::istreambuf_iterator<char>());
    std::istringstream fields(stat.substr(stat.rfind(')') + 2));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index) {
    }
    long long ticks = 0;
    std::from_chars(field.data(), field.data() + field.size(), ticks);
    // The start time counts clock ticks since boot; the epoch time of that moment is now minus
    // the time since then.
    timespec boot{};
    timespec real{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_REALTIME, &real);
    const double since_boot_ms =
        static_cast<double>(boot.tv_sec) * 1000.0 + static_cast<double>(boot.tv_nsec) / 1e6;
    const double now_ms =
        static_cast<double>(real.tv_sec) * 1000.0 + static_cast<double>(real.tv_nsec) / 1e6;
    const double started_since_boot_ms =
        static_cast<double>(ticks) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return now_ms - (since_boot_ms - started_since_boot_ms);
}

struct Shown {
    double wall_ms = 0;
    double process_ms = 0;
};

// Waits, in the page, until an element matching `content` is there, then two animation frames
// more, by when the frame with it has been painted, and times that.
Shown time_until_shown(const Harness& harness, const std::string& content) {
    const auto asked = std::chrono::steady_clock::now();
    auto session = harness.start_program();
    const double painted_epoch_ms = session->execute_async(
        "const [content, done] = arguments;"
        "const painted = () => requestAnimationFrame(() => requestAnimationFrame(() =>"
        "  done(performance.timeOrigin + performance.now())));"
        "const check = () => document.querySelector(content) ? painted() : "
        "  requestAnimationFrame(check);"
        "check();",
        cobblestrand::e2e::Json::array({content}));
    const auto painted = std::chrono::steady_clock::now();
    Shown shown;
    shown.wall_ms = std::chrono::duration<double, std::milli>(painted - asked).count();
    const pid_t pid = harness.program_pid();
    if (pid > 0) {
        shown.process_ms = painted_epoch_ms - process_start_ms(pid);
    }
    return shown;
}

void WindowShowsThePage(benchmark::State& state) {
    Harness ours(COBBLESTRAND_PROGRAM);
    // Without a welcome dialog over it: the workspace is the page that shows.
    ours.seed_setting("onboarding.json", R"({"completed": true})");
    Harness bare(COBBLESTRAND_BARE_WINDOW);
    Shown ours_total;
    Shown bare_total;
    bool bare_first = true;
    for (auto _ : state) {
        // In turns, so that neither always starts on the other's warmed-up caches.
        Shown bare_shown;
        if (bare_first) {
            bare_shown = time_until_shown(bare, "#heading");
        }
        // React mounts the workspace into #root.
        const Shown ours_shown =
            time_until_shown(ours, std::string(cobblestrand::e2e::page::document::kRootContent));
        if (!bare_first) {
            bare_shown = time_until_shown(bare, "#heading");
        }
        bare_first = !bare_first;
        state.SetIterationTime(ours_shown.wall_ms / 1000.0);
        ours_total.wall_ms += ours_shown.wall_ms;
        ours_total.process_ms += ours_shown.process_ms;
        bare_total.wall_ms += bare_shown.wall_ms;
        bare_total.process_ms += bare_shown.process_ms;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["process_ms"] = ours_total.process_ms / iterations;
    state.counters["bare_process_ms"] = bare_total.process_ms / iterations;
    state.counters["bare_wall_ms"] = bare_total.wall_ms / iterations;
    state.counters["behind_ms"] = (ours_total.process_ms - bare_total.process_ms) / iterations;
}

BENCHMARK(WindowShowsThePage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
