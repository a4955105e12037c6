// An HTTP server on 127.0.0.1 for tests of downloads: it answers every request with one body, at
// the pace the test sets, so that a slow, trickling or silent server can be shown.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>
#include <thread>

namespace cobblestrand::testing {

class LocalHttpServer {
  public:
    struct Pace {
        // After the head (which announces the whole length), before the body begins.
        std::chrono::milliseconds before_body{0};
        // Then the body in parts of this size, with this wait after each.
        std::size_t part_bytes = SIZE_MAX;
        std::chrono::milliseconds between_parts{0};
    };

    LocalHttpServer(std::string body, Pace pace);
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer&) = delete;
    LocalHttpServer& operator=(const LocalHttpServer&) = delete;

    // "http://127.0.0.1:<port>" followed by `path`.
    std::string url(std::string_view path) const;
    std::size_t requests() const { return requests_.load(); }

  private:
    void serve();
    void answer(int connection);
    // Waits for `time`, in short steps so that the server stops soon; false once it stops.
    bool wait(std::chrono::milliseconds time) const;

    const std::string body_;
    const Pace pace_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<std::size_t> requests_{0};
    std::thread thread_;  // last: it uses everything above
};

}  // namespace cobblestrand::testing
