/*
 * Downloads from a local HTTP server that sends at a chosen pace, to test when CurlDownloader
 * gives up and when it waits. Each test starts a server, passes limits to fetch, and looks at the
 * body or error and often at the time taken. The slow answer would complete if left alone, so an
 * early end can only come from the limit under test. The last test checks that plain HTTP is
 * refused before a request is made.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "shell/http_download.h"
#include "test_support/local_http_server.h"

namespace cobblestrand::shell {
namespace {

using namespace std::chrono_literals;
using testing::LocalHttpServer;

struct Fetched {
    Result<std::string, std::string> body;
    std::chrono::steady_clock::duration took;
};

Fetched fetch(const LocalHttpServer& server, const DownloadLimits& limits,
              PlainHttp plain_http = PlainHttp::on_loopback) {
    CurlDownloader downloader(plain_http);
    const std::atomic<bool> cancelled{false};
    const auto began = std::chrono::steady_clock::now();
    // The flag stays false throughout, so a download here ends by itself or by its limits, not by
    // being cancelled.
    auto body = downloader.get(server.url("/latest-windows-linux.json"), limits, {}, cancelled);
    return {std::move(body), std::chrono::steady_clock::now() - began};
}

// With no arguments there is neither a deadline nor a minimum rate, so a test turns on just the
// limit it is about.
DownloadLimits limits(std::optional<std::chrono::seconds> deadline = std::nullopt,
                      std::optional<MinimumRate> minimum_rate = std::nullopt) {
    return {1024 * 1024, kStallTimeout, deadline, minimum_rate};
}

// Forty bytes, one every tenth of a second: a server that never stalls, yet takes four seconds.
const LocalHttpServer::Pace kTrickle{0ms, 1, 100ms};
const std::string kTrickled(40, 't');

TEST(CurlDownloader, GivesUpOnAServerThatTricklesPastTheDeadline) {
    const LocalHttpServer server(kTrickled, kTrickle);
    const auto fetched = fetch(server, limits(2s));
    ASSERT_FALSE(fetched.body.ok());
    EXPECT_EQ(fetched.body.error(), "The server did not send the whole answer within 2 seconds");
    // The whole answer would take 4 s. Ending before 3.5 s shows that the 2 s deadline cut it off,
    // with room for a slow test machine.
    EXPECT_LT(fetched.took, 3500ms);
}

TEST(CurlDownloader, GivesUpOnAServerBelowTheMinimumRateOnceTheGraceHasPassed) {
    const LocalHttpServer server(kTrickled, kTrickle);
    // The server sends about 10 bytes a second, far below 1000, but may not be judged before the
    // first second is over.
    const auto fetched = fetch(server, limits(std::nullopt, MinimumRate{1000, 1s}));
    ASSERT_FALSE(fetched.body.ok());
    EXPECT_EQ(fetched.body.error(),
              "The server sends too slowly: less than 1000 bytes a second on average");
    EXPECT_GE(fetched.took, 1s) << "not within the grace";
    EXPECT_LT(fetched.took, 3500ms);
}

TEST(CurlDownloader, TakesASlowStartWithinTheGraceAndThenAWholeAnswerInTime) {
    // Nothing for 1.5 s, then all of it at once: far faster than the minimum on average.
    const std::string body(256 * 1024, 'b');
    const LocalHttpServer server(body, {1500ms});
    // The silence of 1.5 s fits in the grace of 2 s. 256 KiB in about 1.5 s is then some 170,000
    // bytes a second on average, and the deadline of 5 s is far off.
    const auto fetched = fetch(server, limits(5s, MinimumRate{1000, 2s}));
    ASSERT_TRUE(fetched.body.ok()) << fetched.body.error();
    EXPECT_EQ(fetched.body.value(), body);
}

TEST(CurlDownloader, FetchesPlainHttpOnlyWhereItIsAllowed) {
    const LocalHttpServer server("manifest", {});
    const auto refused = fetch(server, limits(), PlainHttp::refused);
    ASSERT_FALSE(refused.body.ok());
    EXPECT_EQ(refused.body.error(),
              "Only HTTPS addresses are fetched, not " + server.url("/latest-windows-linux.json"));
    // Must be read before the second fetch, which does reach the same server.
    EXPECT_EQ(server.requests(), 0u);

    const auto allowed = fetch(server, limits(), PlainHttp::on_loopback);
    ASSERT_TRUE(allowed.body.ok()) << allowed.body.error();
    EXPECT_EQ(allowed.body.value(), "manifest");
}

}  // namespace
}  // namespace cobblestrand::shell
