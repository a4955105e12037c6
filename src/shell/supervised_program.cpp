#include "shell/supervised_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>

extern char** environ;

// The supervisor is a fork of a program with many threads that does not exec: from the fork to
// its end it makes only async-signal-safe calls and pure computations, on what was made before
// the fork (no allocation, no lock, no exception). A fork is the simplest supervisor there is: the
// same code in the program and in its tests, and no other file to start.
namespace cobblestrand::shell {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What the supervisor tells the caller, each in one write, which a pipe delivers whole: first
// whether the program started, then how it ended, if it ends before it is finished.
struct Report {
    enum class Kind : int { started, not_started, ended };
    Kind kind;
    int code;    // ended: CLD_EXITED, CLD_KILLED or CLD_DUMPED
    int number;  // not_started: the error number; ended: the exit status or the signal
};

struct Launch {
    const char* program;
    char* const* argv;
    int output;
    int reports;        // the supervisor's end
    int control;        // the supervisor's end
    int control_other;  // the caller's end: while the supervisor held it, it would never close
};

// How long the supervisor waits before it looks again at killed children that have not ended.
constexpr timespec kDyingPause{0, 1'000'000};

void send(int reports, Report report) {
    // A caller that has gone does not read it; what follows does not depend on it.
    [[maybe_unused]] const ssize_t written = ::write(reports, &report, sizeof report);
}

[[noreturn]] void send_and_end(int reports, Report report) {
    send(reports, report);
    ::_exit(0);
}

bool read_report(int reports, Report& report) {
    for (;;) {
        const ssize_t count = ::read(reports, &report, sizeof report);
        if (count == static_cast<ssize_t>(sizeof report)) {
            return true;
        }
        if (count >= 0 || errno != EINTR) {
            return false;
        }
    }
}

void wake(int) {}

void set_handler(int signal, void (*handler)(int), int flags = 0) {
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    ::sigaction(signal, &action, nullptr);
}

// The caller's handlers would run the caller's code on descriptors that the supervisor does not
// have, or has under other numbers.
void reset_handlers() {
    for (int signal = 1; signal < NSIG; ++signal) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN &&
            action.sa_handler != SIG_DFL) {
            set_handler(signal, SIG_DFL);
        }
    }
}

// Held by the supervisor, the caller's other descriptors would stay open for as long as the
// program runs: a pipe or a socket of the window would not see its other end close.
void close_all_but(std::array<int, 3> keep) {
    std::sort(keep.begin(), keep.end());
    int first = 3;
    for (const int fd : keep) {
        if (fd < first) {
            continue;
        }
        if (fd > first) {
            ::close_range(static_cast<unsigned>(first), static_cast<unsigned>(fd - 1), 0);
        }
        first = fd + 1;
    }
    ::close_range(static_cast<unsigned>(first), ~0U, 0);
}

// Puts `fd` at `target` as the program gets it: open across its exec.
bool move_to(int fd, int target) {
    return fd == target ? ::fcntl(fd, F_SETFD, 0) == 0 : ::dup2(fd, target) == target;
}

// The program's side of the supervisor's fork. Whatever keeps it from starting is written to
// `failure`, which its exec closes.
[[noreturn]] void run_program(const Launch& launch, int failure) {
    int nothing = -1;
    // Standard output first: the output may lie at 0.
    const bool ready = ::setpgid(0, 0) == 0 && move_to(launch.output, STDOUT_FILENO) &&
                       (nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0 &&
                       move_to(nothing, STDIN_FILENO);
    if (ready) {
        // SIGPIPE, which the caller ignores, and SIGCHLD, which the supervisor catches, as a
        // program expects them; no signal blocked.
        set_handler(SIGPIPE, SIG_DFL);
        set_handler(SIGCHLD, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        ::execve(launch.program, launch.argv, environ);
    }
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(failure, &error, sizeof error);
    ::_exit(127);
}

// Until the caller says to finish (or has gone): tells it when the program has ended, without
// reaping it, so that its process group keeps its number until it has been killed.
void wait_for_finish(const Launch& launch, pid_t program) {
    sigset_t all_but_children;
    sigfillset(&all_but_children);
    sigdelset(&all_but_children, SIGCHLD);
    bool ended = false;
    for (;;) {
        siginfo_t info{};
        if (!ended &&
            ::waitid(P_PID, static_cast<id_t>(program), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == program) {
            ended = true;
            send(launch.reports, {Report::Kind::ended, info.si_code, info.si_status});
        }
        // SIGCHLD, blocked but between these two looks, interrupts the wait.
        pollfd control{launch.control, POLLIN, 0};
        if (::ppoll(&control, 1, nullptr, &all_but_children) >= 0 || errno != EINTR) {
            return;
        }
    }
}

// Kills every child that the supervisor has now; false when it cannot know them.
bool kill_children() {
    const int list = ::open("/proc/thread-self/children", O_RDONLY | O_CLOEXEC);
    if (list < 0) {
        return false;
    }
    // Children beyond what one read brings are killed in a later round, once these are reaped.
    char text[4096];
    const ssize_t size = ::read(list, text, sizeof text);
    ::close(list);
    if (size < 0) {
        return false;
    }
    const char* at = text;
    const char* const end = text + size;
    while (at < end) {
        pid_t child = 0;
        const auto [next, error] = std::from_chars(at, end, child);
        // Each number ends with a space: one without is cut off.
        if (error != std::errc() || next == end || *next != ' ') {
            break;
        }
        if (child > 0) {
            ::kill(child, SIGKILL);
        }
        at = next + 1;
    }
    return true;
}

// Kills and reaps until the supervisor has no child: an orphan of a killed child becomes its
// child, and no descendant is left once it has none.
void end_all_children(pid_t program) {
    for (;;) {
        if (!kill_children()) {
            // Without the list only the program's group can be ended; what left it goes on.
            ::kill(program, SIGKILL);
            ::waitpid(program, nullptr, 0);
            return;
        }
        bool reaped = false;
        for (;;) {
            const pid_t ended = ::waitpid(-1, nullptr, WNOHANG);
            if (ended > 0) {
                reaped = true;
                continue;
            }
            if (ended < 0 && errno == ECHILD) {
                return;
            }
            break;
        }
        if (!reaped) {
            ::nanosleep(&kDyingPause, nullptr);
        }
    }
}

[[noreturn]] void supervise(const Launch& launch) {
    ::close(launch.control_other);
    close_all_but({launch.output, launch.reports, launch.control});
    reset_handlers();
    set_handler(SIGCHLD, wake, SA_NOCLDSTOP);
    set_handler(SIGPIPE, SIG_IGN);  // a report to a caller that has gone
    if (::prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        send_and_end(launch.reports, {Report::Kind::not_started, 0, errno});
    }
    int failure[2];
    if (::pipe2(failure, O_CLOEXEC) != 0) {
        send_and_end(launch.reports, {Report::Kind::not_started, 0, errno});
    }
    // No fork handlers: they are not async-signal-safe.
    const pid_t program = ::_Fork();
    if (program == 0) {
        ::close(failure[0]);
        run_program(launch, failure[1]);
    }
    const int fork_error = errno;
    ::close(failure[1]);
    if (program < 0) {
        send_and_end(launch.reports, {Report::Kind::not_started, 0, fork_error});
    }
    int error = 0;
    if (::read(failure[0], &error, sizeof error) == static_cast<ssize_t>(sizeof error)) {
        ::waitpid(program, nullptr, 0);
        send_and_end(launch.reports, {Report::Kind::not_started, 0, error});
    }
    ::close(failure[0]);
    ::close(launch.output);  // the program's copy is the only one: its end is the end of the output
    send(launch.reports, {Report::Kind::started, 0, 0});
    wait_for_finish(launch, program);
    ::kill(-program, SIGKILL);
    end_all_children(program);
    ::_exit(0);
}

}  // namespace

Result<std::unique_ptr<SupervisedProgram>, int> SupervisedProgram::start(const char* program,
                                                                         char* const argv[],
                                                                         int output) {
    std::unique_ptr<SupervisedProgram> started(new SupervisedProgram(-1, -1, -1));
    int reports[2];
    if (::pipe2(reports, O_CLOEXEC) != 0) {
        return fail(errno);
    }
    started->reports_.reset(reports[0]);
    support::FileDescriptor supervisor_reports(reports[1]);
    int control[2];
    if (::pipe2(control, O_CLOEXEC) != 0) {
        return fail(errno);
    }
    started->control_.reset(control[1]);
    support::FileDescriptor supervisor_control(control[0]);
    const Launch launch{program, argv, output, reports[1], control[0], control[1]};

    // No signal reaches the supervisor before it has put the caller's handlers away.
    sigset_t everything;
    sigfillset(&everything);
    sigset_t previous;
    ::pthread_sigmask(SIG_SETMASK, &everything, &previous);
    const pid_t supervisor = ::fork();
    if (supervisor == 0) {
        supervise(launch);
    }
    const int fork_error = errno;
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    if (supervisor < 0) {
        return fail(fork_error);
    }
    started->supervisor_ = supervisor;
    supervisor_reports.reset();
    supervisor_control.reset();

    Report first{};
    if (!read_report(started->reports_.get(), first) || first.kind != Report::Kind::started) {
        started->finish();
        return fail(first.kind == Report::Kind::not_started ? first.number : ECHILD);
    }
    return started;
}

std::optional<SupervisedProgram::End> SupervisedProgram::wait_for_end(Clock::time_point deadline) {
    while (!end_) {
        const auto left =
            std::max(std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()), 0ms);
        pollfd readable{reports_.get(), POLLIN, 0};
        const int ready = ::poll(&readable, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            return std::nullopt;
        }
        Report report{};
        if (!read_report(reports_.get(), report) || report.kind != Report::Kind::ended) {
            end_ = End{End::Kind::unseen, 0};
        } else {
            end_ = End{report.code == CLD_EXITED ? End::Kind::exited : End::Kind::killed,
                       report.number};
        }
    }
    return end_;
}

void SupervisedProgram::finish() {
    if (finished_) {
        return;
    }
    finished_ = true;
    control_.reset();
    if (supervisor_ > 0) {
        int status = 0;
        while (::waitpid(supervisor_, &status, 0) < 0 && errno == EINTR) {
        }
    }
}

}  // namespace cobblestrand::shell
