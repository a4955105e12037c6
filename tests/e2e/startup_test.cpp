// Starting the program where it cannot open its window.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace cobblestrand::e2e {
namespace {

// Runs the real program as a child with a hand-built environment, collects its stderr in a scratch
// file, and checks both exit status and text once it has ended.
TEST(Startup, WithoutADisplayTheProgramSaysThatRunningItFailedAndWhy) {
    std::string scratch =
        (std::filesystem::temp_directory_path() / "cobblestrand-startup-XXXXXX").string();
    // mkdtemp replaces the XXXXXX inside `scratch` itself, so the log path and HOME must be built
    // after this call.
    ASSERT_NE(::mkdtemp(scratch.data()), nullptr);
    const std::filesystem::path log = std::filesystem::path(scratch) / "stderr.log";
    // No DISPLAY and no WAYLAND_DISPLAY; a scratch home, so that nothing of the user's is read.
    std::string path = "PATH=/usr/bin:/bin";
    std::string home = "HOME=" + scratch;
    // These pointers borrow the strings' own buffers, so `path` and `home` must stay alive and
    // unchanged until the spawn; the null ends the list.
    std::vector<char*> environment{path.data(), home.data(), nullptr};
    std::string program = COBBLESTRAND_PROGRAM;
    std::vector<char*> argv{program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A file rather than a pipe: the child can write any amount without the test reading
    // alongside.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t pid = -1;
    ASSERT_EQ(::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment.data()), 0);
    posix_spawn_file_actions_destroy(&actions);

    int status = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // WNOHANG gives 0 while the child runs; its pid, or -1 on an error, ends the loop.
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << "the program did not end without a display";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream file(log);
    const std::string written{std::istreambuf_iterator<char>(file), {}};
    std::filesystem::remove_all(scratch);

    // Death by a signal fails here too, since WIFEXITED is then false.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << status;
    EXPECT_EQ(written,
              "error while running the application: no graphical display is available to open "
              "the window on (is DISPLAY or WAYLAND_DISPLAY set?)\n");
}

}  // namespace
}  // namespace cobblestrand::e2e
