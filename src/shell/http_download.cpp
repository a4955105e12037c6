/*
 * Fetches one address with a libcurl handle made for that call and gives back the whole body or a
 * plain text saying why not. While curl_easy_perform blocks, libcurl calls on_body for the data
 * and on_progress for the time limits and the cancel flag; both work on the one Transfer on the
 * stack of get. A callback can only tell libcurl to stop, so it leaves its reason there as a flag,
 * and get makes the text from the flags and the result code afterwards.
 */
#include "shell/http_download.h"

#include <curl/curl.h>

#include <memory>

#include "shell/update_manifest.h"
#include "support/number_text.h"

namespace cobblestrand::shell {
namespace {

using Clock = std::chrono::steady_clock;

struct Transfer {
    CURL* curl = nullptr;
    const DownloadLimits& limits;
    const DownloadProgress& progress;
    const std::atomic<bool>& cancelled;
    Clock::time_point began;
    std::string body;
    bool started = false;
    bool too_large = false;
    bool overdue = false;
    bool too_slow = false;
    bool broke = false;  // out of memory

    bool past_deadline() const {
        return limits.deadline && Clock::now() - began >= *limits.deadline;
    }

    // Counts from `began`, so the time to connect lowers the average too. At 1000 bytes a second
    // with a grace of 10 seconds, nothing is judged up to 10 seconds; at 20 seconds 19999 bytes
    // are too few and 20000 are enough.
    bool below_minimum_rate(curl_off_t received) const {
        if (!limits.minimum_rate) {
            return false;
        }
        const std::chrono::duration<double> elapsed = Clock::now() - began;
        return elapsed > limits.minimum_rate->grace &&
               static_cast<double>(received) <
                   elapsed.count() * static_cast<double>(limits.minimum_rate->bytes_per_second);
    }

    // Called for each part and once more after success, so that an empty body is reported too;
    // `started` lets only the first call through. libcurl gives -1 for a length that was not
    // announced.
    void start() {
        if (started) {
            return;
        }
        started = true;
        curl_off_t length = -1;
        curl_easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        if (progress.started) {
            progress.started(length >= 0
                                 ? std::optional<std::uint64_t>(static_cast<std::uint64_t>(length))
                                 : std::nullopt);
        }
    }
};

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Checked before storing, so the body stays within the cap; exactly max_bytes still fits. A
    // return value other than `bytes` makes libcurl fail the transfer with a write error.
    if (transfer.body.size() + bytes > transfer.limits.max_bytes) {
        transfer.too_large = true;
        return 0;  // ends the transfer
    }
    // Nothing may be thrown through the library.
    try {
        transfer.start();
        transfer.body.append(data, bytes);
        if (transfer.progress.received) {
            transfer.progress.received(bytes);
        }
    } catch (...) {
        transfer.broke = true;
        return 0;
    }
    return bytes;
}

// Called at least about once a second, also while nothing arrives.
int on_progress(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
    auto& transfer = *static_cast<Transfer*>(user);
    transfer.overdue = transfer.past_deadline();
    transfer.too_slow = transfer.below_minimum_rate(received);
    // Any of them ends the transfer.
    return transfer.overdue || transfer.too_slow || transfer.cancelled.load() ? 1 : 0;
}

std::string with_number(std::string text, std::uint64_t number, std::string_view after) {
    support::append_integer(text, number);
    text.append(after);
    return text;
}

}  // namespace

CurlDownloader::CurlDownloader(PlainHttp plain_http) : plain_http_(plain_http) {
    // Paired with the cleanup in the destructor, so no download may be running when the object is
    // destroyed.
    curl_global_init(CURL_GLOBAL_DEFAULT);
}

CurlDownloader::~CurlDownloader() { curl_global_cleanup(); }

Result<std::string, std::string> CurlDownloader::get(const std::string& url,
                                                     const DownloadLimits& limits,
                                                     const DownloadProgress& progress,
                                                     const std::atomic<bool>& cancelled) {
    if (!download_address_allowed(url, plain_http_)) {
        return fail((plain_http_ == PlainHttp::refused
                         ? "Only HTTPS addresses are fetched, not "
                         : "Only HTTPS addresses (or plain HTTP on 127.0.0.1) are fetched, not ") +
                    url);
    }
    const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                   &curl_easy_cleanup);
    if (!curl) {
        return fail(std::string("The download could not start"));
    }
    Transfer transfer{curl.get(), limits, progress, cancelled, Clock::now(), {},
                      false,      false,  false,    false,     false};
    const long stall = static_cast<long>(limits.stall_timeout.count());
    CURL* handle = curl.get();
    curl_easy_setopt(handle, CURLOPT_URL, url.c_str());
    curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR,
                     plain_http_ == PlainHttp::refused ? "https" : "http,https");
    // A redirect may lead elsewhere, but never away from HTTPS.
    curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(handle, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    // Without this libcurl may use signals for its timeouts, which does not go with several
    // threads.
    curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    // A status of 400 or more fails the transfer, so that an error page is not returned as the
    // body.
    curl_easy_setopt(handle, CURLOPT_FAILONERROR, 1L);
    // Two kinds of stall: no connection within `stall` seconds, and later less than 1 byte a
    // second for that long. Both end as CURLE_OPERATION_TIMEDOUT.
    curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, stall);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, stall);
    // The extra second lets the callback stop first, and keeps a deadline of 0 from being passed
    // as 0, which libcurl takes as no limit.
    if (limits.deadline) {
        // The progress callback keeps the deadline; this is for a phase in which libcurl does not
        // call it.
        curl_easy_setopt(handle, CURLOPT_TIMEOUT, static_cast<long>(limits.deadline->count()) + 1);
    }
    // Refuses an announced length over the cap before the body comes; on_body catches an answer
    // that announces none.
    curl_easy_setopt(handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.max_bytes));
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &on_progress);
    curl_easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);

    const CURLcode code = curl_easy_perform(handle);
    if (code == CURLE_OK) {
        transfer.start();
        return std::move(transfer.body);
    }
    if (transfer.broke) {
        return fail(std::string("The download did not fit in memory"));
    }
    if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED) {
        return fail(with_number("The server sends more than ", limits.max_bytes, " bytes"));
    }
    if (code == CURLE_HTTP_RETURNED_ERROR) {
        long status = 0;
        curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
        return fail(with_number("The server answered with status ",
                                static_cast<std::uint64_t>(status), ""));
    }
    // The timeout code is shared by the deadline and a stall, so the clock decides: with a
    // deadline of 60 seconds, libcurl's own limit ends the transfer at 61 and past_deadline is
    // true. Both conditions hold only when a deadline is set, so it can be read here.
    if (transfer.overdue || (code == CURLE_OPERATION_TIMEDOUT && transfer.past_deadline())) {
        return fail(with_number("The server did not send the whole answer within ",
                                static_cast<std::uint64_t>(limits.deadline->count()), " seconds"));
    }
    if (code == CURLE_OPERATION_TIMEDOUT) {
        return fail(with_number("The server stalled: nothing came for ",
                                static_cast<std::uint64_t>(stall), " seconds"));
    }
    if (transfer.too_slow) {
        return fail(with_number("The server sends too slowly: less than ",
                                limits.minimum_rate->bytes_per_second,
                                " bytes a second on average"));
    }
    if (code == CURLE_ABORTED_BY_CALLBACK && cancelled.load()) {
        return fail(std::string("The download was called off"));
    }
    return fail(std::string(curl_easy_strerror(code)));
}

}  // namespace cobblestrand::shell
