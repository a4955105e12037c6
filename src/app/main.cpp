// The program's entry point.
#include <cstdio>
#include <string>
#include <string_view>

#include "app/run.h"
#include "config/build_settings.h"
#include "shell/program_identity.h"

int main(int argc, char** argv) {
    // Asked who it is (the updater asks a new program file so before installing it), the program
    // answers and ends before anything else starts: no window, no settings, no web process.
    if (argc > 1 && std::string_view(argv[1]) == cobblestrand::shell::kIdentifyFlag) {
        namespace build = cobblestrand::config::build_settings;
        const std::string line =
            cobblestrand::shell::identity_line(build::kIdentifier, build::kVersion);
        const bool written = std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
        return std::fflush(stdout) == 0 && written ? 0 : 1;
    }
    return cobblestrand::app::run(argc, argv);
}
