// The resident memory of a process as the kernel counts it in /proc/<pid>/status: what it holds
// now (VmRSS) and the most it has held (VmHWM), a mark that this process can reset for itself.
#pragma once

#include <sys/types.h>

#include <charconv>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

namespace cobblestrand::bench {

struct ResidentMemory {
    std::uint64_t now_kib = 0;
    std::uint64_t peak_kib = 0;
};

// Of the process `process` ("self" or a pid); zeros where the kernel tells nothing.
inline ResidentMemory resident_memory(std::string_view process = "self") {
    ResidentMemory memory;
    std::ifstream status("/proc/" + std::string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        // "VmHWM:\t  123456 kB"
        const bool now = line.starts_with("VmRSS:");
        if (!now && !line.starts_with("VmHWM:")) continue;
        const std::size_t digits = line.find_first_of("0123456789");
        std::uint64_t kib = 0;
        if (digits != std::string::npos)
            std::from_chars(line.data() + digits, line.data() + line.size(), kib);
        (now ? memory.now_kib : memory.peak_kib) = kib;
    }
    return memory;
}

inline ResidentMemory resident_memory(pid_t pid) {
    char number[16];
    return resident_memory(
        std::string_view(number, std::to_chars(number, number + sizeof number, pid).ptr));
}

// Starts this process's peak anew from what it holds now.
inline void reset_peak_memory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// This process's peak since it started or since the last reset, in bytes.
inline double peak_memory_bytes() {
    return static_cast<double>(resident_memory().peak_kib) * 1024.0;
}

}  // namespace cobblestrand::bench
