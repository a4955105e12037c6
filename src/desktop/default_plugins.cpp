// The registered plug-ins' factories; the end-to-end build points the updater at the test's server.
#include "desktop/default_plugins.h"

#include <charconv>
#include <cstdlib>
#include <string_view>

#include "config/locale_tag.h"
#include "shell/http_download.h"
#include "shell/os_plugin.h"
#include "shell/process_plugin.h"
#include "shell/store_plugin.h"
#include "shell/updater_plugin.h"
#include "support/thread_pool.h"

namespace cobblestrand::desktop {
namespace {

#if COBBLESTRAND_TEST_SEAMS
// The end-to-end build never looks for updates on the release server: only at the address that a
// test gives it, with the test's own key and stall limit, and over plain HTTP from the test's
// server on 127.0.0.1.
void use_test_updater_settings(shell::UpdaterSettings& settings) {
    settings.plain_http = shell::PlainHttp::on_loopback;
    const auto variable = [](const char* name) {
        const char* value = std::getenv(name);
        return std::string_view(value != nullptr ? value : "");
    };
    settings.endpoints.clear();
    if (const auto endpoint = variable("COBBLESTRAND_TEST_UPDATE_ENDPOINT"); !endpoint.empty()) {
        settings.endpoints.emplace_back(endpoint);
    }
    settings.public_key = std::string(variable("COBBLESTRAND_TEST_UPDATE_KEY"));
    const auto stall = variable("COBBLESTRAND_TEST_UPDATE_STALL_SECONDS");
    long seconds = 0;
    if (const auto [end, error] =
            std::from_chars(stall.data(), stall.data() + stall.size(), seconds);
        error == std::errc() && end == stall.data() + stall.size() && seconds > 0) {
        settings.manifest_limits.stall_timeout = std::chrono::seconds(seconds);
        settings.package_limits.stall_timeout = std::chrono::seconds(seconds);
    }
}
#endif

}  // namespace

PluginFactory opener_plugin() {
    return [](ShellParts& parts) {
        return std::make_shared<shell::OpenerPlugin>(*parts.context.access_list, parts.opener);
    };
}

PluginFactory dialog_plugin() {
    return [](ShellParts& parts) { return std::make_shared<shell::DialogPlugin>(parts.dialogs); };
}

PluginFactory store_plugin() {
    return [](ShellParts& parts) {
        // One worker, so the files see the page's saves and reloads in the order it made them. It
        // goes with the plug-in, when the window has closed, after the saves still queued.
        auto file_worker = std::make_shared<support::ThreadPool>(1);
        return std::make_shared<shell::StorePlugin>(
            parts.stores, parts.resources,
            [file_worker](std::function<void()> task) { file_worker->submit(std::move(task)); });
    };
}

PluginFactory os_plugin() {
    return
        [](ShellParts&) { return std::make_shared<shell::OsPlugin>(&config::user_language_tag); };
}

PluginFactory process_plugin() {
    return [](ShellParts& parts) { return std::make_shared<shell::ProcessPlugin>(parts.restart); };
}

PluginFactory updater_plugin() {
    return [](ShellParts& parts) {
        shell::UpdaterSettings settings;
        settings.endpoints = parts.context.updater.endpoints;
        settings.public_key = parts.context.updater.pubkey;
        const auto& installed = parts.context.package.version;
        settings.installed = {installed.major, installed.minor, installed.patch, {}};
        settings.program = parts.program;
#if COBBLESTRAND_TEST_SEAMS
        use_test_updater_settings(settings);
#endif
        // Two workers, so that a check need not wait for a download. They go with the plug-in,
        // which calls off a download still running first.
        auto workers = std::make_shared<support::ThreadPool>(2);
        auto downloader = std::make_shared<shell::CurlDownloader>(settings.plain_http);
        return std::make_shared<shell::UpdaterPlugin>(
            std::move(settings), parts.session, parts.channels, parts.resources,
            std::move(downloader),
            [workers](std::function<void()> task) { workers->submit(std::move(task)); });
    };
}

}  // namespace cobblestrand::desktop
