#include "shell/program_identity.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include "shell/supervised_program.h"
#include "support/file_descriptor.h"
#include "support/number_text.h"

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
    const std::string flag(kIdentifyFlag);
    char* const argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(flag.c_str()),
                          nullptr};
    Result<std::unique_ptr<SupervisedProgram>, int> started = fail(0);
    for (int attempt = 0;; ++attempt) {
        started = SupervisedProgram::start(program.c_str(), argv, input.get());
        if (started.ok() || started.error() != ETXTBSY || attempt == kBusyRetries) {
            break;
        }
        std::this_thread::sleep_for(kBusyPause);
    }
    input.reset();  // the program's copy is its only one: its end is the end of the output
    if (!started.ok()) {
        return does_not_start(std::strerror(started.error()));
    }
    SupervisedProgram& trial = *started.value();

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
    std::optional<SupervisedProgram::End> end;
    if (answered) {
        end = trial.wait_for_end(deadline);
    }
    if (!end) {
        return does_not_start("it was still running after " + seconds_text(limit));
    }
    trial.finish();
    if (end->kind == SupervisedProgram::End::Kind::unseen) {
        return does_not_start("its end could not be seen");
    }
    if (end->kind == SupervisedProgram::End::Kind::killed) {
        return does_not_start("it was ended by signal ", end->number);
    }
    if (end->number != 0) {
        return does_not_start("it ended with status ", end->number);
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
