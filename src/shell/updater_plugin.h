// The "updater" plug-in: `check` reads the release server's manifest and offers a newer release
// through a handle; `download_and_install` downloads it, reporting progress over a channel,
// verifies its signature against the built-in key and that it is a program for this machine,
// writes it beside the program file, starts it there to hear that it is this program in the
// version offered, and only then puts it in place of the program file. The network work runs on a
// worker; the page's answers go back through the page session.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "config/build_settings.h"
#include "shell/channels.h"
#include "shell/http_download.h"
#include "shell/page_session.h"
#include "shell/plugin.h"
#include "shell/resource_table.h"
#include "shell/update_manifest.h"

namespace cobblestrand::shell {

// A manifest is a few hundred bytes: a server that has not sent it whole by then is not going to.
inline constexpr std::chrono::seconds kManifestDeadline{30};
// A quarter of a 1 Mbit/s line: the largest package (256 MiB) still comes over a slow line, in
// at most 2 h 16 min at this pace, while a server that trickles it is given up on once the first
// minute has passed.
inline constexpr MinimumRate kPackageMinimumRate{32 * 1024, std::chrono::seconds{60}};

struct UpdaterSettings {
    std::vector<std::string> endpoints;  // manifest addresses, tried in order
    std::string public_key;              // base64 of a minisign public-key file
    ReleaseVersion installed;
    std::string platform{this_platform()};
    std::filesystem::path program;  // the file an update replaces
    // What a new program file must answer to be installed: this identifier and the version
    // offered.
    std::string identifier{config::build_settings::kIdentifier};
    PlainHttp plain_http = PlainHttp::refused;  // where the package may lie
    DownloadLimits manifest_limits{kMaxManifestBytes, kStallTimeout, kManifestDeadline,
                                   std::nullopt};
    DownloadLimits package_limits{kMaxPackageBytes, kStallTimeout, std::nullopt,
                                  kPackageMinimumRate};
};

class UpdaterPlugin final : public Plugin {
  public:
    // Runs each task off the main thread.
    using Worker = std::function<void(std::function<void()>)>;

    UpdaterPlugin(UpdaterSettings settings, PageSession& session, Channels& channels,
                  ResourceTable& resources, std::shared_ptr<Downloader> downloader, Worker worker);
    // Calls off a download still running, so that the window closes without waiting for it.
    ~UpdaterPlugin() override;

    std::string_view key() const override { return "updater"; }
    // check -> null or {rid, version}; download_and_install {rid, onEvent: channel} -> null once
    // the update is in place. onEvent gets {"event": "Started", "data": {"contentLength"}},
    // {"event": "Progress", "data": {"chunkLength"}} and {"event": "Finished"}.
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

  private:
    struct Shared;

    void check(commands::ReplyHandle& reply);
    void download_and_install(const Json& arguments, commands::ReplyHandle& reply);

    PageSession& session_;
    Channels& channels_;
    ResourceTable& resources_;
    std::shared_ptr<Shared> shared_;
    Worker worker_;  // last, so that it goes first, while everything its tasks use is still there
};

}  // namespace cobblestrand::shell
