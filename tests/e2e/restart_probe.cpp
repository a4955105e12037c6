// Stands in for a new release in the update tests: a program of this machine that only notes how
// it was started, in the file "restarted" one folder above its own.
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
    const std::filesystem::path program = argv[0];
    std::ofstream marker(program.parent_path().parent_path() / "restarted");
    marker << argv[0];
    for (int i = 1; i < argc; ++i) {
        marker << ' ' << argv[i];
    }
    marker << '\n';
    return marker ? 0 : 1;
}
