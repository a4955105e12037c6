/*
 * Splits each command into a part on the calling thread, which reads the page number, the handle
 * or the channel, and a task for the worker, which does the network and file work. The two
 * commands meet in the resource table: a check leaves the offer there under a number, and an
 * install takes it from there by that number. Tasks hold the shared state by shared pointer, so
 * its settings, downloader and flags outlive the plug-in if a task does.
 */
#include "shell/updater_plugin.h"

#include "shell/elf_header.h"
#include "shell/minisign.h"
#include "shell/plugin_arguments.h"
#include "shell/program_file.h"
#include "shell/program_identity.h"

namespace cobblestrand::shell {
namespace {

// The page hears of the download in steps of this size, not of every packet.
constexpr std::size_t kProgressStep = 256 * 1024;

// Keeps the whole offer on this side. The page gets a number and the version, so the address and
// signature used for installing come from the manifest and not from the page's arguments.
struct UpdateResource final : Resource {
    explicit UpdateResource(UpdateOffer o) : offer(std::move(o)) {}
    UpdateOffer offer;
};

// Null data leaves the "data" member out altogether, which gives "Finished" its shape without one.
Json progress_event(std::string_view name, Json data) {
    Json event = {{"event", name}};
    if (!data.is_null()) {
        event["data"] = std::move(data);
    }
    return event;
}

}  // namespace

// The flags are atomic because the plug-in's thread and the worker both touch them. `cancelled` is
// never cleared once set; `installing` goes back to false after each attempt.
struct UpdaterPlugin::Shared {
    UpdaterSettings settings;
    std::shared_ptr<Downloader> downloader;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> installing{false};

    Result<std::optional<UpdateOffer>, std::string> look_for_update() const {
        if (settings.endpoints.empty()) {
            return fail(std::string("No address to look for updates at is set"));
        }
        std::string failure;
        // The first manifest that can be fetched decides, even when it offers nothing or cannot be
        // used: later addresses stand in for an unreachable one and are not searched for a newer
        // release. If all fail, the last failure is the one reported.
        for (const std::string& endpoint : settings.endpoints) {
            auto manifest = downloader->get(endpoint, settings.manifest_limits, {}, cancelled);
            if (!manifest.ok()) {
                failure = "Could not read the update manifest at " + endpoint + ": " +
                          std::move(manifest).error();
                continue;
            }
            return offer_from_manifest(manifest.value(), settings.installed, settings.platform,
                                       settings.plain_http);
        }
        return fail(std::move(failure));
    }

    Result<void, std::string> install(const UpdateOffer& offer, Channels& channels,
                                      const std::optional<ChannelTarget>& events) const {
        const auto send = [&](const Json& event) {
            if (events) {
                channels.send(*events, event);
            }
        };
        std::size_t unreported = 0;
        DownloadProgress progress;
        progress.started = [&](std::optional<std::uint64_t> length) {
            send(progress_event("Started",
                                {{"contentLength", length ? Json(*length) : Json(nullptr)}}));
        };
        progress.received = [&](std::size_t bytes) {
            unreported += bytes;
            // With packets of 100000 bytes the third brings the sum to 300000, past 262144, so one
            // event carries 300000 and the count restarts at 0. The chunk lengths therefore add up
            // to the bytes received, once the remainder is sent after the download.
            if (unreported >= kProgressStep) {
                send(progress_event("Progress", {{"chunkLength", unreported}}));
                unreported = 0;
            }
        };
        auto content = downloader->get(offer.url, settings.package_limits, progress, cancelled);
        if (!content.ok()) {
            return fail("Could not download the update: " + std::move(content).error());
        }
        if (unreported > 0) {
            send(progress_event("Progress", {{"chunkLength", unreported}}));
        }
        // Tells the page that the download is over, not that the update is in place: each check
        // below can still fail, and the command's reply carries that outcome.
        send(progress_event("Finished", nullptr));

        // Nothing is written before the file is known to come from us, for this release.
        const auto key = parse_encoded_public_key(settings.public_key);
        if (!key.ok()) {
            return fail("The program's update key is unusable: " + key.error());
        }
        const auto comment = verify_signature(key.value(), offer.signature, content.value());
        if (!comment.ok()) {
            return fail(comment.error());
        }
        // A valid signature alone is not enough. The signed comment must match the offered version
        // and this platform, or a genuine package of an older release could be passed off as the
        // new one.
        if (comment.value() != trusted_comment_for(offer.version, settings.platform)) {
            return fail("The update's signature is for \"" + comment.value() + "\", not for \"" +
                        trusted_comment_for(offer.version, settings.platform) + "\"");
        }
        if (auto runnable = check_program_for_this_machine(content.value()); !runnable.ok()) {
            return runnable;
        }
        // Written beside the program as it will be installed, the new file must start here and
        // say that it is this program, in the version offered, before it takes the old one's
        // place.
        return replace_program_file(
            settings.program, content.value(), [&](const std::filesystem::path& written) {
                return try_new_program(written, settings.identifier, offer.version);
            });
    }
};

UpdaterPlugin::UpdaterPlugin(UpdaterSettings settings, PageSession& session, Channels& channels,
                             ResourceTable& resources, std::shared_ptr<Downloader> downloader,
                             Worker worker)
    : session_(session),
      channels_(channels),
      resources_(resources),
      shared_(std::make_shared<Shared>()),
      worker_(std::move(worker)) {
    shared_->settings = std::move(settings);
    shared_->downloader = std::move(downloader);
}

// Sets the flag that every download was given by reference. It lives in the shared state, so a
// task can still read it while the plug-in is being taken down.
UpdaterPlugin::~UpdaterPlugin() { shared_->cancelled = true; }

// True means that the command was recognised and its reply is taken care of, refusals included;
// false leaves the reply unused.
bool UpdaterPlugin::handle(std::string_view command, const Json& arguments,
                           commands::ReplyHandle& reply) {
    if (command == "check") {
        check(reply);
        return true;
    }
    if (command == "download_and_install") {
        download_and_install(arguments, reply);
        return true;
    }
    return false;
}

void UpdaterPlugin::check(commands::ReplyHandle& reply) {
    // Read before the task starts, so that it names the page that asked even if another has been
    // loaded by the time the manifest arrives.
    const PageNumber page = session_.current_page();
    worker_([shared = shared_, &session = session_, &resources = resources_, page, reply] {
        std::optional<UpdateOffer> offer;
        commands::Reply answer = commands::Reply::refusal("Could not look for updates");
        try {
            auto found = shared->look_for_update();
            if (!found.ok()) {
                answer = commands::Reply::refusal(std::move(found).error());
            } else if (!found.value()) {
                answer = value_reply(nullptr);
            } else {
                offer = std::move(found).value();
            }
        } catch (...) {
            // answered with the text above
        }
        // Errors and "no update" need no handle, so they are answered straight from the worker.
        if (!offer) {
            reply(std::move(answer));
            return;
        }
        // The handle is made on the main thread, and only for the page that asked: a page that has
        // gone would never close it.
        session.post_to_page(page, [&resources, offer = std::move(*offer), reply]() mutable {
            // Copied first, because the next statement moves the offer into the resource.
            const std::string version = offer.version;
            const ResourceId rid =
                resources.add(std::make_shared<UpdateResource>(std::move(offer)));
            reply(value_reply({{"rid", rid}, {"version", version}}));
        });
    });
}

void UpdaterPlugin::download_and_install(const Json& arguments, commands::ReplyHandle& reply) {
    const PluginArguments args("plugin:updater|download_and_install", arguments);
    auto rid = args.unsigned_integer("rid");
    if (!rid.ok()) {
        reply(commands::Reply::refusal(rid.error()));
        return;
    }
    // A number above 4294967295 counts as unknown instead of being cast: cut to 32 bits,
    // 4294967297 would become 1 and could name another handle.
    const auto update = rid.value() > UINT32_MAX
                            ? nullptr
                            : resources_.get<UpdateResource>(static_cast<ResourceId>(rid.value()));
    if (!update) {
        reply(commands::Reply::refusal(ResourceTable::unknown_text(rid.value())));
        return;
    }
    // Without "onEvent" the target stays empty and the install runs without reporting progress; a
    // value that is not a channel is refused.
    std::optional<ChannelTarget> events;
    if (const auto on_event = arguments.find("onEvent"); on_event != arguments.end()) {
        const auto id = channel_id_of(*on_event);
        if (!id) {
            reply(commands::Reply::refusal(args.wrong("onEvent", "a channel")));
            return;
        }
        events = channels_.for_current_page(*id);
    }
    // Test and set are one step, so two requests cannot both pass. This comes after the argument
    // checks because their early returns would otherwise leave the flag set and block later
    // installs.
    if (shared_->installing.exchange(true)) {
        reply(commands::Reply::refusal("An update is being installed already"));
        return;
    }
    // The offer is copied into the task, so the install does not depend on the handle staying in
    // the table.
    worker_([shared = shared_, &channels = channels_, offer = update->offer, events, reply] {
        commands::Reply answer = commands::Reply::refusal("The update could not be installed");
        try {
            auto installed = shared->install(offer, channels, events);
            answer = installed.ok() ? value_reply(nullptr)
                                    : commands::Reply::refusal(std::move(installed).error());
        } catch (...) {
            // answered with the text above
        }
        // Cleared before the reply goes out, so that a page which tries again on hearing of a
        // failure is not told that an install is still running. Exceptions are caught above, so
        // they reach this line too.
        shared->installing = false;
        reply(std::move(answer));
    });
}

}  // namespace cobblestrand::shell
