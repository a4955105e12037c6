#include "shell/program_identity.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <optional>
#include <thread>

#include "support/file_descriptor.h"
#include "support/number_text.h"

extern char** environ;

namespace cobblestrand::shell {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// More than any identity line; what comes beyond is not read.
constexpr std::size_t kMostAnswerBytes = 4096;
// The new file cannot be started while a descriptor that may write to it is open anywhere
// (ETXTBSY). The updater has closed its own, but a fork of another thread copies every open
// descriptor and holds the copies until its exec closes them: a moment, which a few short retries
// outlast.
constexpr int kBusyRetries = 50;
constexpr auto kBusyPause = 20ms;
// How often a program that has closed its output is looked at until it has ended.
constexpr auto kEndPause = 2ms;

Failure<std::string> does_not_start(std::string_view why) {
    std::string text = "The update does not start on this computer: ";
    text.append(why);
    return fail(std::move(text));
}

Failure<std::string> does_not_start(std::string_view why, std::int64_t number) {
    std::string text(why);
    support::append_integer(text, number);
    return does_not_start(text);
}

// What the program wrote, as a refusal quotes it: one short line of printable characters.
std::string quote_answer(std::string_view answer) {
    constexpr std::size_t kMostQuoted = 100;
    if (answer.ends_with('\n')) {
        answer.remove_suffix(1);
    }
    std::string text = "\"";
    for (const char c : answer.substr(0, kMostQuoted)) {
        text.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    }
    text.append(answer.size() > kMostQuoted ? "...\"" : "\"");
    return text;
}

// The spawn settings: a process group of the program's own, no signal blocked, and SIGPIPE, which
// this program ignores, back to its default; standard input from /dev/null, standard output into
// `output`.
class SpawnSettings {
  public:
    explicit SpawnSettings(int output) {
        posix_spawn_file_actions_init(&actions_);
        posix_spawnattr_init(&attributes_);
        sigset_t none;
        sigemptyset(&none);
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        const short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        const int results[] = {
            posix_spawn_file_actions_addopen(&actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0),
            posix_spawn_file_actions_adddup2(&actions_, output, STDOUT_FILENO),
            posix_spawnattr_setflags(&attributes_, flags),
            posix_spawnattr_setpgroup(&attributes_, 0),
            posix_spawnattr_setsigmask(&attributes_, &none),
            posix_spawnattr_setsigdefault(&attributes_, &pipe),
        };
        ok_ = std::all_of(std::begin(results), std::end(results), [](int e) { return e == 0; });
    }
    ~SpawnSettings() {
        posix_spawnattr_destroy(&attributes_);
        posix_spawn_file_actions_destroy(&actions_);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    bool ok() const { return ok_; }
    const posix_spawn_file_actions_t* actions() const { return &actions_; }
    const posix_spawnattr_t* attributes() const { return &attributes_; }

  private:
    posix_spawn_file_actions_t actions_;
    posix_spawnattr_t attributes_;
    bool ok_ = false;
};

// The started program. Whatever happens, it does not outlive the trial: it is killed with its
// process group and reaped at the latest when this goes.
class Child {
  public:
    explicit Child(pid_t pid) : pid_(pid) {}
    ~Child() {
        if (!reaped_) {
            (void)finish();
        }
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    // Whether it has ended. It is not reaped yet, so that its process group keeps its number
    // until everything in it has been killed.
    bool ended() const {
        siginfo_t info{};
        return ::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               info.si_pid == pid_;
    }

    // Kills what is left of its process group and reaps it: its wait status, or nothing when it
    // cannot be had.
    std::optional<int> finish() {
        ::kill(-pid_, SIGKILL);
        reaped_ = true;
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0) {
            if (errno != EINTR) {
                return std::nullopt;
            }
        }
        return status;
    }

  private:
    pid_t pid_;
    bool reaped_ = false;
};

std::string seconds_text(std::chrono::seconds limit) {
    std::string text;
    support::append_integer(text, static_cast<std::int64_t>(limit.count()));
    text.append(limit == 1s ? " second" : " seconds");
    return text;
}

}  // namespace

std::string identity_line(std::string_view identifier, std::string_view version) {
    std::string line(identifier);
    line.append(" ").append(version).append("\n");
    return line;
}

Result<void, std::string> try_new_program(const std::filesystem::path& program,
                                          std::string_view identifier, std::string_view version,
                                          std::chrono::seconds limit) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        return does_not_start(std::strerror(errno));
    }
    support::FileDescriptor output(ends[0]);
    support::FileDescriptor input(ends[1]);
    const SpawnSettings settings(input.get());
    if (!settings.ok()) {
        return does_not_start("it cannot be started from here");
    }
    const std::string flag(kIdentifyFlag);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(flag.c_str()),
                          nullptr};
    pid_t pid = -1;
    int error = 0;
    for (int attempt = 0;; ++attempt) {
        error = ::posix_spawn(&pid, program.c_str(), settings.actions(), settings.attributes(),
                              argv, environ);
        if (error != ETXTBSY || attempt == kBusyRetries) {
            break;
        }
        std::this_thread::sleep_for(kBusyPause);
    }
    input.reset();  // the program's copy is its only one: its end is the end of the output
    if (error != 0) {
        return does_not_start(std::strerror(error));
    }
    Child child(pid);

    const auto deadline = Clock::now() + limit;
    std::string answer;
    bool answered = false;  // its output has closed
    while (!answered) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left <= 0ms) {
            break;
        }
        pollfd readable{output.get(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready <= 0) {
            continue;  // interrupted, or the time is up
        }
        char buffer[512];
        const ssize_t count = ::read(output.get(), buffer, sizeof buffer);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) {
            continue;
        }
        if (count <= 0) {
            answered = true;
        } else if (answer.size() < kMostAnswerBytes) {
            answer.append(buffer, std::min(static_cast<std::size_t>(count),
                                           kMostAnswerBytes - answer.size()));
        }
    }
    bool ended = false;
    while (answered && !(ended = child.ended()) && Clock::now() < deadline) {
        std::this_thread::sleep_for(kEndPause);
    }
    if (!ended) {
        return does_not_start("it was still running after " + seconds_text(limit));
    }
    const auto status = child.finish();
    if (!status) {
        return does_not_start("its end could not be seen");
    }
    if (WIFSIGNALED(*status)) {
        return does_not_start("it was ended by signal ", WTERMSIG(*status));
    }
    if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
        return does_not_start("it ended with status ", WEXITSTATUS(*status));
    }
    const std::string expected = identity_line(identifier, version);
    if (answer == expected || answer + "\n" == expected) {
        return {};
    }
    std::string text = "The update does not say that it is ";
    text.append(std::string_view(expected).substr(0, expected.size() - 1)).append(": it answers ");
    text.append(answer.empty() ? "nothing" : quote_answer(answer));
    return fail(std::move(text));
}

}  // namespace cobblestrand::shell
