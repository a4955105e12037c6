// The command host as a process of its own, with pipes for its standard streams.
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "test_support/temp_folder.h"

// POSIX leaves this declaration to the program. It is passed on so that the host gets this
// process's environment.
extern char** environ;

namespace cobblestrand {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// This process ignores SIGPIPE meanwhile, so that writing to a host that has gone fails instead.
class IgnoredBrokenPipe {
  public:
    // Build this before the HostProcess it protects. Locals are destroyed in reverse order, so the
    // earlier handling of SIGPIPE then comes back only after the host's pipes are closed.
    IgnoredBrokenPipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~IgnoredBrokenPipe() { ::sigaction(SIGPIPE, &previous_, nullptr); }
    IgnoredBrokenPipe(const IgnoredBrokenPipe&) = delete;
    IgnoredBrokenPipe& operator=(const IgnoredBrokenPipe&) = delete;

  private:
    struct sigaction previous_ {};
};

// Owns one running host and this process's ends of its three pipes. Requests go out and replies
// come back as JSON, one value to a line. Destroying it kills a host that is still running.
class HostProcess {
  public:
    HostProcess() {
        int input[2];
        int output[2];
        int errors[2];
        // Close-on-exec keeps the host from inheriting the original descriptors; the copies made
        // by dup2 below stay open in it. Without it the host would hold a reading end of its own
        // output pipe, and its writes would not fail after stop_reading.
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0 ||
            ::pipe2(errors, O_CLOEXEC) != 0) {
            ADD_FAILURE() << "no pipes";
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_adddup2(&actions, output[1], 1);
        posix_spawn_file_actions_adddup2(&actions, errors[1], 2);
        // The host starts with SIGPIPE as a program is started, whatever this process does with it.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t default_signals;
        sigemptyset(&default_signals);
        sigaddset(&default_signals, SIGPIPE);
        // An ignored signal stays ignored across exec, so the host would otherwise inherit what
        // IgnoredBrokenPipe set up here.
        posix_spawnattr_setsigdefault(&attributes, &default_signals);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
        // A writable array, because argv takes pointers to non-const characters.
        char program[] = COBBLESTRAND_HOST_PROGRAM;
        char* argv[] = {program, nullptr};
        if (::posix_spawn(&pid_, program, &actions, &attributes, argv, environ) != 0) {
            ADD_FAILURE() << "cannot start " << program;
            pid_ = -1;
        }
        posix_spawnattr_destroy(&attributes);
        // This process then gives up the ends that the host uses. If it kept the writing ends,
        // reads of the host's output and errors would never reach their end; if it kept the
        // reading end of the input, writes to a host that has gone would not fail.
        posix_spawn_file_actions_destroy(&actions);
        ::close(input[0]);
        ::close(output[1]);
        ::close(errors[1]);
        input_ = input[1];
        output_ = output[0];
        errors_ = errors[0];
    }

    ~HostProcess() {
        // A host that status() has already waited for must not be signalled, since its process id
        // may belong to another process by now. The test for a positive id matters too: kill with
        // -1 would signal every process it may reach.
        if (pid_ > 0 && !status_.has_value()) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        for (const int fd : {input_, output_, errors_}) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
    }
    HostProcess(const HostProcess&) = delete;
    HostProcess& operator=(const HostProcess&) = delete;

    // False once the host no longer takes input.
    bool send(const nlohmann::json& request) {
        const std::string line = request.dump() + "\n";
        std::string_view rest = line;
        // A pipe may take only part of a long line, so the loop goes on with what is left.
        while (!rest.empty()) {
            const ssize_t written = ::write(input_, rest.data(), rest.size());
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return false;
            }
            rest.remove_prefix(static_cast<std::size_t>(written));
        }
        return true;
    }

    // The next reply line, or nothing when none comes before `deadline`.
    std::optional<nlohmann::json> reply(Clock::time_point deadline) {
        for (;;) {
            // Lines already received are handed out first, even after the deadline. One read may
            // bring several replies, or only a part of one.
            if (const auto end = received_.find('\n'); end != std::string::npos) {
                const std::string line = received_.substr(0, end);
                received_.erase(0, end + 1);
                return nlohmann::json::parse(line);
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            pollfd watched{output_, POLLIN, 0};
            // A timeout, a failed poll and less than a whole millisecond left all count as no
            // reply.
            if (left.count() <= 0 || ::poll(&watched, 1, static_cast<int>(left.count())) <= 0) {
                return std::nullopt;
            }
            char piece[65536];
            const ssize_t got = ::read(output_, piece, sizeof piece);
            if (got <= 0) {
                return std::nullopt;
            }
            received_.append(piece, static_cast<std::size_t>(got));
        }
    }

    void stop_reading() {
        ::close(output_);
        // Keeps the destructor from closing the same number again, which another file could have
        // been given meanwhile.
        output_ = -1;
    }

    // The wait status once the host has ended, nothing while it runs.
    std::optional<int> status() {
        int status = 0;
        // WNOHANG returns 0 while the host runs. An ended process can be waited for only once, so
        // its status is kept for later calls and for the destructor.
        if (!status_.has_value() && pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
        }
        return status_;
    }

    // What the host wrote to its standard error, once it has ended.
    std::string error_output() {
        std::string text;
        char piece[4096];
        ssize_t got = 0;
        // Reads to the end of the pipe, so it would block while the host still holds its standard
        // error open.
        while ((got = ::read(errors_, piece, sizeof piece)) > 0) {
            text.append(piece, static_cast<std::size_t>(got));
        }
        return text;
    }

  private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    int errors_ = -1;
    // Bytes read from the host but not yet returned by reply(); the last line may be incomplete.
    std::string received_;
    std::optional<int> status_;
};

nlohmann::json request(int id, const std::string& command,
                       nlohmann::json arguments = nlohmann::json::object()) {
    return {{"id", id}, {"cmd", command}, {"args", std::move(arguments)}};
}

TEST(CommandHost, EndsOnItsOwnWithoutASignalOnceItsRepliesHaveNoReader) {
    IgnoredBrokenPipe ignored;
    HostProcess host;
    host.stop_reading();
    // Its input stays open and requests keep coming: the failed reply alone must end it.
    const auto deadline = Clock::now() + 10s;
    // Each call of status() also collects the host if it has ended. The result of send is not
    // looked at, because it may fail between the host's end and the next check.
    for (int id = 1; !host.status().has_value() && Clock::now() < deadline; ++id) {
        host.send(request(id, "list_files"));
        std::this_thread::sleep_for(20ms);
    }
    const auto status = host.status();
    ASSERT_TRUE(status.has_value()) << "the host is still running";
    // The host began with the default action for SIGPIPE, which ends a process by signal. A normal
    // exit therefore shows that the host dealt with the failed write itself.
    ASSERT_TRUE(WIFEXITED(*status)) << "ended by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(host.error_output(),
              "cobblestrand-host: replies could not be written: Broken pipe (os error 32)\n");
}

// A track whose GPX text is far larger than what a pipe holds.
std::string long_track_gpx() {
    std::string out =
        R"(<gpx version="1.1" xmlns="http://www.topografix.com/GPX/1/1"><trk><trkseg>)";
    // Each line has 34 bytes, which makes about 102000 in all, against the 65536 that a Linux pipe
    // holds by default. Latitudes run from 46.1000 to 46.3999.
    for (int i = 0; i < 3000; ++i) {
        out += "<trkpt lat=\"46." + std::to_string(1000 + i) + "\" lon=\"14.5\"/>\n";
    }
    out += "</trkseg></trk></gpx>";
    return out;
}

// The reader end of a named pipe, held by this process: either open and never read, or a thread
// that waits for a writer to open the pipe and then closes its end at once.
class PipeReader {
  public:
    enum class Kind { NeverReads, ClosesAtOnce };

    PipeReader(std::string path, Kind kind) : path_(std::move(path)) {
        if (kind == Kind::NeverReads) {
            // With O_NONBLOCK the open returns at once though no writer is there yet. From then on
            // the pipe has a reader, so a writer could open it without waiting.
            fd_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK);
            EXPECT_GE(fd_, 0);
        } else {
            // The open blocks until a writer comes, so it needs a thread of its own. The thread
            // uses this object's members, so the object must stay in place until the join.
            waiting_ = std::thread([this] {
                const int fd = ::open(path_.c_str(), O_RDONLY);
                if (fd >= 0) {
                    ::close(fd);
                }
                done_.store(true);
            });
        }
    }

    ~PipeReader() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
        if (waiting_.joinable()) {
            // Lets a reader still waiting go: opening for writing succeeds while it waits.
            while (!done_.load()) {
                // Without a reader this open fails instead of blocking. It is repeated because the
                // thread may not have reached its own open yet.
                if (const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK); writer >= 0) {
                    ::close(writer);
                }
                std::this_thread::sleep_for(1ms);
            }
            waiting_.join();
        }
    }
    PipeReader(const PipeReader&) = delete;
    PipeReader& operator=(const PipeReader&) = delete;

    // Whether any byte was written into the pipe while this reader held it open.
    bool received_bytes() const {
        char byte = 0;
        // An empty pipe gives 0 or an error here, never a positive count. A reader that closes at
        // once has no descriptor in `fd_`, so the answer for it is always false.
        return fd_ >= 0 && ::read(fd_, &byte, 1) > 0;
    }

  private:
    std::string path_;
    int fd_ = -1;
    std::atomic<bool> done_{false};
    std::thread waiting_;
};

// A host that opened the pipe and wrote the track would get stuck on the reader that never reads,
// once the pipe was full, and would meet a broken pipe with the other. Both must give the same
// refusal.
TEST(CommandHost, ExportToAPipeIsRefusedAtOnceAndTheNextCommandIsAnswered) {
    IgnoredBrokenPipe ignored;
    testing::TempFolder folder;
    const std::string track = folder.write("long.gpx", long_track_gpx()).string();
    const std::string pipe = folder.file("out.gpx");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

    for (const auto kind : {PipeReader::Kind::NeverReads, PipeReader::Kind::ClosesAtOnce}) {
        SCOPED_TRACE(kind == PipeReader::Kind::NeverReads ? "a reader that never reads"
                                                          : "a reader that closes at once");
        PipeReader reader(pipe, kind);
        // Each round has a new host, so the imported track is expected as track_1 both times. The
        // host is declared after the reader and so is gone before the reader is released.
        HostProcess host;
        ASSERT_TRUE(host.send(request(1, "import_file", {{"path", track}})));
        const auto imported = host.reply(Clock::now() + 10s);
        ASSERT_TRUE(imported.has_value());
        ASSERT_EQ((*imported)["ok"], true) << imported->dump();

        const auto started = Clock::now();
        host.send(request(2, "export_file", {{"trackId", "track_1"}, {"outputPath", pipe}}));
        // Sent without waiting for the export's reply, so an export that hangs could hold this one
        // up as well.
        host.send(request(3, "list_files"));
        std::optional<nlohmann::json> exported;
        std::optional<nlohmann::json> listed;
        // The replies may come in either order and are told apart by id. Two replies of one kind
        // would leave the other empty, which the check after the loop catches.
        for (int i = 0; i < 2; ++i) {
            const auto reply = host.reply(started + 5s);
            ASSERT_TRUE(reply.has_value()) << "no reply came";
            ((*reply)["id"] == 2 ? exported : listed) = reply;
        }
        // Stricter than the 5 seconds allowed for the replies: a slow refusal is still read and
        // compared, but fails here.
        EXPECT_LT(Clock::now() - started, 1s);
        ASSERT_TRUE(exported.has_value() && listed.has_value());
        EXPECT_EQ(*exported,
                  nlohmann::json::parse(
                      R"j({"id":2,"ok":false,"error":{"IoError":)j"
                      R"j("out.gpx is not a regular file (a pipe, socket or device)"}})j"));
        EXPECT_EQ((*listed)["ok"], true);
        // The imported file is still the only one listed after the refused export.
        EXPECT_EQ((*listed)["data"].size(), 1u);
        EXPECT_FALSE(reader.received_bytes());
    }
}

}  // namespace
}  // namespace cobblestrand
