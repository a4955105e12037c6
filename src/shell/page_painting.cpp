#include "shell/page_painting.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace cobblestrand::shell {

bool has_render_node(const std::filesystem::path& device_folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(device_folder, error);
    if (error) return false;
    for (const auto& entry : entries) {
        if (entry.path().filename().string().starts_with("renderD")) return true;
    }
    return false;
}

bool should_paint_on_cpu(const std::filesystem::path& device_folder, const char* current) {
    return current == nullptr && !has_render_node(device_folder);
}

void choose_page_painting(const std::filesystem::path& device_folder) {
    const std::string variable(kCpuPaintingVariable);
    if (should_paint_on_cpu(device_folder, std::getenv(variable.c_str()))) {
        ::setenv(variable.c_str(), "1", 0);
    }
}

}  // namespace cobblestrand::shell
