// cobblestrand-host: the program's command layer without its window, for tests and benchmarks.
//
// Reads one request per line on standard input,
//     {"id":N,"cmd":"import_file","args":{"path":"ride.gpx"}}
// and writes one line per reply on standard output, in the order the replies complete:
//     {"id":N,"ok":true,"data":...}   or   {"id":N,"ok":false,"error":...}
// where the error is the AppError object of a failed command or the plain text of a refusal.
// At the end of input it waits for every outstanding reply, then exits. When a reply cannot be
// written (its reader has gone), it takes no further requests, waits for those under way and
// exits with status 1.
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <iostream>
#include <mutex>
#include <string>

#include <nlohmann/json.hpp>

#include "commands/dispatcher.h"
#include "commands/point_answer.h"
#include "support/file_io.h"
#include "support/json_nesting.h"
#include "support/json_writer.h"

namespace {

using namespace cobblestrand;

// The request object around arguments that the dispatcher itself takes up to 64 levels deep.
// Deeper text is refused before parsing: printing it back would recurse once per level.
constexpr int kMaxRequestNesting = 65;

class ReplyWriter {
  public:
    void write(const std::string& id_json, bool ok, std::string_view key,
               std::string_view json_value) {
        std::string head = "{\"id\":";
        head += id_json;
        head += ok ? ",\"ok\":true,\"" : ",\"ok\":false,\"";
        head += key;
        head += "\":";
        // The value may be hundreds of megabytes: written as it is, not copied into the line.
        std::lock_guard lock(mutex_);
        if (failed()) {
            return;
        }
        errno = 0;
        if (std::fwrite(head.data(), 1, head.size(), stdout) != head.size() ||
            std::fwrite(json_value.data(), 1, json_value.size(), stdout) != json_value.size() ||
            std::fwrite("}\n", 1, 2, stdout) != 2 || std::fflush(stdout) != 0) {
            failure_.store(errno != 0 ? errno : EIO);
        }
    }

    // Whether a reply could not be written; the system's text of why, once it has failed.
    bool failed() const { return failure_.load() != 0; }
    std::string failure_text() const { return support::system_error_text(failure_.load()); }

    void write_reply(const std::string& id_json, const commands::Reply& reply) {
        switch (reply.kind) {
            case commands::ReplyKind::Value:
                write(id_json, true, "data", reply.body);
                break;
            case commands::ReplyKind::PointColumns:  // never asked for here; its text all the same
                write(id_json, true, "data", reply.points->json());
                break;
            case commands::ReplyKind::CommandError:
                write(id_json, false, "error", reply.body);
                break;
            case commands::ReplyKind::Refusal:
                write_refusal(id_json, reply.body);
                break;
        }
    }

    void write_refusal(const std::string& id_json, std::string_view text) {
        std::string quoted;
        support::append_json_string(quoted, text);
        write(id_json, false, "error", quoted);
    }

  private:
    std::mutex mutex_;
    std::atomic<int> failure_{0};
};

class Outstanding {
  public:
    void add() {
        std::lock_guard lock(mutex_);
        ++count_;
    }
    void done() {
        std::lock_guard lock(mutex_);
        if (--count_ == 0) {
            all_done_.notify_all();
        }
    }
    void wait() {
        std::unique_lock lock(mutex_);
        all_done_.wait(lock, [this] { return count_ == 0; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable all_done_;
    long count_ = 0;
};

}  // namespace

int main() {
    // A reader that has gone makes a write fail with EPIPE, answered below, instead of ending
    // the process with the commands under way.
    std::signal(SIGPIPE, SIG_IGN);
    std::ios::sync_with_stdio(false);
    ReplyWriter writer;
    Outstanding outstanding;
    {
        commands::AnalyticsLaunchClaim analytics_launch;  // one for the host's run
        auto dispatcher = commands::create_dispatcher(analytics_launch, {});
        std::string line;
        while (!writer.failed() && std::getline(std::cin, line)) {
            if (line.empty()) {
                continue;
            }
            if (support::json_nests_deeper_than(line, kMaxRequestNesting)) {
                writer.write_refusal("null", "Request is nested too deeply");
                continue;
            }
            const nlohmann::json request =
                nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
            if (request.is_discarded() || !request.is_object() || !request.contains("cmd") ||
                !request["cmd"].is_string()) {
                writer.write_refusal(
                    request.is_object() && request.contains("id") ? request["id"].dump() : "null",
                    "Request must be a JSON object with a string \"cmd\"");
                continue;
            }
            const std::string id = request.contains("id") ? request["id"].dump() : "null";
            const std::string command = request["cmd"].get<std::string>();
            const std::string arguments = request.contains("args") ? request["args"].dump() : "{}";
            outstanding.add();
            const bool taken = dispatcher->dispatch(
                command, arguments, [&writer, &outstanding, id](commands::Reply reply) {
                    writer.write_reply(id, reply);
                    outstanding.done();
                });
            if (!taken) {
                writer.write_refusal(id, "Command " + command + " not found");
                outstanding.done();
            }
        }
        outstanding.wait();
    }
    if (writer.failed()) {
        const std::string text =
            "cobblestrand-host: replies could not be written: " + writer.failure_text() + "\n";
        std::fputs(text.c_str(), stderr);
        return 1;
    }
    return 0;
}
