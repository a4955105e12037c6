#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "shell/http_download.h"
#include "test_support/local_http_server.h"

namespace cobblestrand::shell {
namespace {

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
    auto body = downloader.get(server.url("/latest-windows-linux.json"), limits, {}, cancelled);
    return {std::move(body), std::chrono::steady_clock::now() - began};
}

DownloadLimits limits() {
    return {1024 * 1024};
}

TEST(CurlDownloader, FetchesPlainHttpOnlyWhereItIsAllowed) {
    const LocalHttpServer server("manifest", {});
    const auto refused = fetch(server, limits(), PlainHttp::refused);
    ASSERT_FALSE(refused.body.ok());
    EXPECT_EQ(refused.body.error(),
              "Only HTTPS addresses are fetched, not " + server.url("/latest-windows-linux.json"));
    EXPECT_EQ(server.requests(), 0u);

    const auto allowed = fetch(server, limits(), PlainHttp::on_loopback);
    ASSERT_TRUE(allowed.body.ok()) << allowed.body.error();
    EXPECT_EQ(allowed.body.value(), "manifest");
}

}  // namespace
}  // namespace cobblestrand::shell
