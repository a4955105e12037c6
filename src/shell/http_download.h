// Fetching the update manifest and the update itself over HTTPS (plain HTTP only from 127.0.0.1,
// and only where the program allows it), with a cap on the size, a limit on how long the server
// may stall, and a deadline or a slowest pace for the whole answer.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "error/result.h"
#include "shell/update_manifest.h"

namespace cobblestrand::shell {

// The slowest pace of a download: once `grace` has passed since it began, the body must have
// come at `bytes_per_second` or faster on average since the beginning.
struct MinimumRate {
    std::uint64_t bytes_per_second = 0;
    std::chrono::seconds grace{0};
};

inline constexpr std::chrono::seconds kStallTimeout{30};

struct DownloadLimits {
    std::size_t max_bytes = 0;
    // A server that sends nothing for this long has stalled, also before it answered at all.
    std::chrono::seconds stall_timeout = kStallTimeout;
    // A server that sends a byte now and then never stalls: these bound the whole answer.
    std::optional<std::chrono::seconds> deadline;
    std::optional<MinimumRate> minimum_rate;
};

struct DownloadProgress {
    // Once, when the answer begins: its length when the server announced it.
    std::function<void(std::optional<std::uint64_t> length)> started;
    // For every part received.
    std::function<void(std::size_t bytes)> received;
};

class Downloader {
  public:
    virtual ~Downloader() = default;

    // Blocks until the whole body is there or the download failed (plain text that says why).
    // Ends early, failing, once `cancelled` is set. Runs on any thread but the main thread.
    virtual Result<std::string, std::string> get(const std::string& url,
                                                 const DownloadLimits& limits,
                                                 const DownloadProgress& progress,
                                                 const std::atomic<bool>& cancelled) = 0;
};

class CurlDownloader final : public Downloader {
  public:
    // On the main thread, before any download.
    explicit CurlDownloader(PlainHttp plain_http);
    ~CurlDownloader() override;
    CurlDownloader(const CurlDownloader&) = delete;
    CurlDownloader& operator=(const CurlDownloader&) = delete;

    Result<std::string, std::string> get(const std::string& url, const DownloadLimits& limits,
                                         const DownloadProgress& progress,
                                         const std::atomic<bool>& cancelled) override;

  private:
    PlainHttp plain_http_;
};

}  // namespace cobblestrand::shell
