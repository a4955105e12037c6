// Stands in for a new release in the update tests: a program of this machine that answers
// `--identify` as the release it is published as would, and otherwise only notes how it was
// started, in the file "restarted" one folder above its own.
//
// When the file "unrunnable-once-tried" lies there too, it takes away its own file's right to be
// run after answering, so that the update installs and its restart cannot start.
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    const std::filesystem::path program = argv[0];
    const std::filesystem::path folder = program.parent_path().parent_path();
    if (argc > 1 && std::string_view(argv[1]) == "--identify") {
        std::cout << COBBLESTRAND_PROBE_IDENTIFIER " " COBBLESTRAND_PROBE_VERSION "\n"
                  << std::flush;
        if (std::filesystem::exists(folder / "unrunnable-once-tried")) {
            ::chmod(program.c_str(), 0644);
        }
        return std::cout ? 0 : 1;
    }
    std::ofstream marker(folder / "restarted");
    marker << argv[0];
    for (int i = 1; i < argc; ++i) {
        marker << ' ' << argv[i];
    }
    marker << '\n';
    return marker ? 0 : 1;
}
