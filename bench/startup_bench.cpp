// How long the window takes to show the page: the real program started by WebKitWebDriver under
// Xvfb, timed to the page's first painted frame.
//   process_ms: from the program's process start (its start time in /proc) to the painted frame
//   wall time:  from asking the driver for a session to the painted frame (adds the driver's own
//               start-up and connection)
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>

#include "harness.h"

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

void WindowShowsThePage(benchmark::State& state) {
    Harness harness(COBBLESTRAND_PROGRAM);
    double process_total = 0;
    for (auto _ : state) {
        const auto asked = std::chrono::steady_clock::now();
        auto session = harness.start_program();
        const double painted_epoch_ms = session->execute_async(
            "const done = arguments[0];"
            "requestAnimationFrame(() => requestAnimationFrame(() => done(performance.timeOrigin + "
            "performance.now())));");
        const auto painted = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(painted - asked).count());
        const pid_t pid = harness.program_pid();
        if (pid > 0) {
            process_total += painted_epoch_ms - process_start_ms(pid);
        }
    }
    state.counters["process_ms"] = process_total / static_cast<double>(state.iterations());
}

BENCHMARK(WindowShowsThePage)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace
