// The processor time of a process and of every process it started, as the kernel counts it in
// /proc/<pid>/stat: the time on the cores of all their threads, in user space and in the kernel.
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace cobblestrand::bench {

namespace process_times_detail {

struct ProcessTimes {
    pid_t parent = 0;
    unsigned long long ticks = 0;  // user and system time of all its threads
};

// "pid (command) state parent ... utime stime ...": the command may hold spaces and parentheses,
// so the fields are counted from the last ')'.
inline bool read_times(const std::filesystem::path& stat_file, ProcessTimes& times) {
    std::ifstream stat(stat_file);
    const std::string line((std::istreambuf_iterator<char>(stat)),
                           std::istreambuf_iterator<char>());
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos) return false;
    std::vector<std::string_view> fields;
    std::string_view rest = std::string_view(line).substr(close + 1);
    while (!rest.empty()) {
        const std::size_t start = rest.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        rest.remove_prefix(start);
        const std::size_t end = rest.find(' ');
        fields.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end);
    }
    // fields[0] is the state (the third field of the line), so the parent (4th) is fields[1],
    // utime (14th) fields[11] and stime (15th) fields[12].
    if (fields.size() < 13) return false;
    unsigned long long user = 0, system = 0;
    std::from_chars(fields[1].data(), fields[1].data() + fields[1].size(), times.parent);
    std::from_chars(fields[11].data(), fields[11].data() + fields[11].size(), user);
    std::from_chars(fields[12].data(), fields[12].data() + fields[12].size(), system);
    times.ticks = user + system;
    return true;
}

}  // namespace process_times_detail

// The processor seconds that `root` and all the processes below it (children, their children...)
// living now have used so far; 0 when `root` is gone.
inline double process_tree_cpu_seconds(pid_t root) {
    std::map<pid_t, process_times_detail::ProcessTimes> processes;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        const auto [end, parse_error] =
            std::from_chars(name.data(), name.data() + name.size(), pid);
        if (parse_error != std::errc() || end != name.data() + name.size()) continue;
        process_times_detail::ProcessTimes times;
        if (process_times_detail::read_times(entry.path() / "stat", times)) processes[pid] = times;
    }
    unsigned long long ticks = 0;
    std::vector<pid_t> pending{root};
    while (!pending.empty()) {
        const pid_t pid = pending.back();
        pending.pop_back();
        const auto found = processes.find(pid);
        if (found == processes.end()) continue;
        ticks += found->second.ticks;
        for (const auto& [child, times] : processes)
            if (times.parent == pid) pending.push_back(child);
    }
    return static_cast<double>(ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

}  // namespace cobblestrand::bench
