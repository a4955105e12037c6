// A program started so that nothing it starts outlives it. A process group is not enough for that:
// a child that calls setsid() leaves it, and, once its parent has ended, belongs to init. So the
// program runs under a supervisor, a fork of the caller that is the child subreaper of everything
// the program leaves behind (Linux re-parents an orphan to its nearest subreaper ancestor instead
// of init). Finished, the supervisor kills the program's process group and then every child it
// has, and reaps them, until it has none left: no process descended from the program remains, in
// whatever session or group it put itself.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>

#include "error/result.h"
#include "support/file_descriptor.h"

namespace cobblestrand::shell {

class SupervisedProgram {
  public:
    // How the program ended, as its supervisor saw it.
    struct End {
        enum class Kind {
            exited,  // by itself: `number` is its exit status
            killed,  // by a signal: `number` is the signal
            unseen,  // its supervisor went away without saying
        };
        Kind kind;
        int number;
    };

    // Starts `program` with `argv` (which ends with nullptr), without a shell, in a process group
    // of its own, with standard input from /dev/null and standard output into `output`, and with
    // no other descriptor of the caller. Fails with the error number of why it did not start.
    // Safe to call from any thread of a program with many threads.
    static Result<std::unique_ptr<SupervisedProgram>, int> start(const char* program,
                                                                 char* const argv[], int output);

    ~SupervisedProgram() { finish(); }
    SupervisedProgram(const SupervisedProgram&) = delete;
    SupervisedProgram& operator=(const SupervisedProgram&) = delete;

    // Waits until the program has ended, at most until `deadline`: how it ended, or nothing while
    // it runs. What it left behind still runs until `finish`, and the program keeps its process
    // group.
    std::optional<End> wait_for_end(std::chrono::steady_clock::time_point deadline);

    // Kills the program, its process group and every process descended from it, and returns once
    // all of them and the supervisor are reaped. Called at the latest when this goes.
    void finish();

  private:
    SupervisedProgram(pid_t supervisor, int reports, int control)
        : supervisor_(supervisor), reports_(reports), control_(control) {}

    pid_t supervisor_;
    support::FileDescriptor reports_;  // what the supervisor says, in order
    support::FileDescriptor control_;  // its closing tells the supervisor to finish
    std::optional<End> end_;
    bool finished_ = false;
};

}  // namespace cobblestrand::shell
