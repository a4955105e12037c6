// Stands in for a new release in the update tests: a program of this machine that answers
// `--identify` as the release it is published as would, and otherwise only notes how it was
// started, in the file "restarted" one folder above its own.
//
// When the file "unrunnable-once-tried" lies there too, it takes away its own file's right to be
// run after answering, so that the update installs and its restart cannot start. When the file
// "leave-a-process" lies there, it leaves a process behind before answering: one in a session of
// its own, which notes its number in the file "left-running" there and sleeps.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

namespace {

void leave_a_process(const std::filesystem::path& folder) {
    int noted[2];
    if (::pipe(noted) != 0) {
        return;
    }
    if (::fork() == 0) {
        ::close(noted[0]);
        ::setsid();
        // Nothing of the trial's: its output closes when the program ends.
        const int nothing = ::open("/dev/null", O_RDWR);
        ::dup2(nothing, STDIN_FILENO);
        ::dup2(nothing, STDOUT_FILENO);
        ::dup2(nothing, STDERR_FILENO);
        char number[16];
        char* end = std::to_chars(number, number + sizeof number, ::getpid()).ptr;
        std::ofstream(folder / "left-running") << std::string(number, end) << '\n';
        ::close(noted[1]);
        ::sleep(30);
        ::_exit(0);
    }
    ::close(noted[1]);
    char byte = 0;
    [[maybe_unused]] const ssize_t noted_end = ::read(noted[0], &byte, 1);  // its number is written
    ::close(noted[0]);
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path program = argv[0];
    const std::filesystem::path folder = program.parent_path().parent_path();
    if (argc > 1 && std::string_view(argv[1]) == "--identify") {
        if (std::filesystem::exists(folder / "leave-a-process")) {
            leave_a_process(folder);
        }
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
