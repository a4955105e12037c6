/*
 * Chooses by the device folder whether the page is painted on the CPU, and carries the choice in
 * environment variables. choose_page_painting must run before anything reads them and before other
 * threads start, as setenv may clash with a getenv elsewhere; page_painted_on_cpu then reads the
 * outcome.
 */
#include "shell/page_painting.h"

#include <cstdlib>
#include <string_view>
#include <system_error>

namespace cobblestrand::shell {

bool has_render_node(const std::filesystem::path& device_folder) {
    // Without exceptions: a folder that cannot be read counts as none, and the program starts.
    std::error_code error;
    for (std::filesystem::directory_iterator entry(device_folder, error), end;
         !error && entry != end; entry.increment(error)) {
        if (entry->path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

// A variable that is already set, even to an empty text, wins over the look at the folder.
bool should_paint_on_cpu(const std::filesystem::path& device_folder, const char* current) {
    return current == nullptr && !has_render_node(device_folder);
}

void choose_page_painting(const std::filesystem::path& device_folder) {
    if (should_paint_on_cpu(device_folder, std::getenv(kCpuPaintingVariable))) {
        ::setenv(kCpuPaintingVariable, "1", 0);
        ::setenv(kSoftwareGlThreadsVariable, kSoftwareGlThreads, 0);
    }
}

bool page_painted_on_cpu() {
    const char* value = std::getenv(kCpuPaintingVariable);
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace cobblestrand::shell
