/*
 * Plays a whole update against a fake download server, from the question whether a newer release
 * exists to the replaced program file. A check reads the manifest and answers with a handle; an
 * install takes that handle, downloads the package, verifies it and swaps the file, while channel
 * messages tell the page how far it is. Worker and main thread are both queues that the tests
 * empty by hand. This lets a test stop between two steps, to change the page, start a second
 * install or destroy the plug-in. The program being replaced lies in a temporary folder.
 */
#include <gtest/gtest.h>

#include <sodium.h>

#include <deque>
#include <fstream>
#include <iterator>
#include <map>

#include "fake_main_thread.h"
#include "reply_capture.h"
#include "shell/update_signing.h"
#include "shell/updater_plugin.h"
#include "test_support/temp_folder.h"
#include "test_support/this_machine_program.h"

namespace cobblestrand::shell {
namespace {

using commands::Reply;

constexpr std::string_view kEndpoint = "https://releases.example/latest-windows-linux.json";
constexpr std::string_view kPackageUrl = "https://releases.example/cobblestrand-1.2.0";

// Answers at once from a table of addresses and writes down each request, so tests can check
// afterwards what was asked for and with which limits.
class FakeDownloader final : public Downloader {
  public:
    std::map<std::string, Result<std::string, std::string>, std::less<>> answers;
    struct Request {
        std::string url;
        DownloadLimits limits;
        bool cancelled;
    };
    // In the order of the calls. After one check and one install, entry 0 is the manifest and
    // entry 1 the package.
    std::vector<Request> requests;

    Result<std::string, std::string> get(const std::string& url, const DownloadLimits& limits,
                                         const DownloadProgress& progress,
                                         const std::atomic<bool>& cancelled) override {
        // Noted before the lookup, so failed requests count too. The cancel flag is read at this
        // moment only; the fake records it and carries on.
        requests.push_back({url, limits, cancelled.load()});
        const auto answer = answers.find(url);
        // An address without an entry behaves like a server that cannot be reached.
        if (answer == answers.end()) {
            return fail(std::string("Could not resolve host"));
        }
        if (!answer->second.ok()) {
            return answer->second;
        }
        const std::string& body = answer->second.value();
        // Either callback may be empty, so both are tested before use.
        if (progress.started) {
            progress.started(body.size());
        }
        // In parts of 100 KiB, as a network would deliver them.
        for (std::size_t at = 0; at < body.size() && progress.received; at += 100 * 1024) {
            // The last part is whatever remains: 250 KiB arrive as 100, 100 and 50.
            progress.received(std::min<std::size_t>(100 * 1024, body.size() - at));
        }
        return body;
    }
};

// Opened as binary so that a program's bytes arrive unchanged. A file that cannot be opened gives
// an empty text.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string base64(const std::string& text) {
    // The length from libsodium includes the closing zero byte, which the encoder writes as well;
    // pop_back drops it afterwards. Three bytes of input need 5 characters here and leave 4.
    std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

// Sets up an installed program, a key pair, a page session and the plug-in between them. Tests
// publish a release, send commands through start or call, and let the queues run with settle.
class Updater : public ::testing::Test {
  protected:
    Updater() {
        program = folder.write("bin/cobblestrand", "the program as installed");
        std::filesystem::permissions(program, std::filesystem::perms(0755));
        // Comes last, since the settings take the path of the program written above.
        plugin = make_plugin();
    }

    std::unique_ptr<UpdaterPlugin> make_plugin() {
        UpdaterSettings settings;
        settings.endpoints = {std::string(kEndpoint)};
        // The plug-in expects the text of the public key file in base64, not the bare key.
        settings.public_key = base64(public_key_file_text(key.public_key));
        // Version 1.1.1 without pre-release parts, so the published 1.2.0 counts as newer.
        settings.installed = {1, 1, 1, {}};
        settings.platform = "linux-x86_64";
        settings.program = program;
        return std::make_unique<UpdaterPlugin>(
            settings, session, channels, resources, downloader,
            [this](std::function<void()> task) { worker_tasks.push_back(std::move(task)); });
    }

    // The release server offers `package` as 1.2.0, signed as given.
    void publish(const std::string& package, const std::string& signature) {
        // Replaces what an earlier call left, so a test can publish several times in a loop.
        downloader->answers.insert_or_assign(
            std::string(kEndpoint), manifest_text("1.2.0", "linux-x86_64", kPackageUrl, signature));
        downloader->answers.insert_or_assign(std::string(kPackageUrl), package);
    }
    void publish(const std::string& package) {
        // The comment has to name the program, the version and the platform of the offer, because
        // the install compares it with the release it was offered.
        publish(package, sign(key.secret, package, "cobblestrand 1.2.0 linux-x86_64"));
    }

    // Runs the plug-in's work and what it hands to the main thread until nothing is left.
    void settle() {
        // Work on one side can create work on the other. The main thread gets its turn only when
        // the worker queue is empty, and the loop ends once it had nothing to run either.
        while (!worker_tasks.empty() || main_thread.run_pending() > 0) {
            while (!worker_tasks.empty()) {
                // Taken out of the queue before it runs, so the queue holds only what is still to
                // do.
                auto task = std::move(worker_tasks.front());
                worker_tasks.pop_front();
                task();
            }
        }
    }

    // The answer, filled in once the plug-in gives it.
    std::shared_ptr<std::optional<Reply>> start(std::string_view command,
                                                const Json& arguments = Json::object()) {
        // Shared between the test and the callback, because the answer may come long after this
        // function has returned, or not at all.
        auto answer = std::make_shared<std::optional<Reply>>();
        commands::ReplyHandle reply = [answer](Reply r) {
            EXPECT_FALSE(*answer) << "answered twice";
            *answer = std::move(r);
        };
        EXPECT_TRUE(plugin->handle(command, arguments, reply));
        return answer;
    }

    std::optional<Reply> call(std::string_view command, const Json& arguments = Json::object()) {
        // The result stays empty if the plug-in gave no answer even after all queued work was
        // done.
        const auto answer = start(command, arguments);
        settle();
        return *answer;
    }

    // The handle of the offer that `check` answers.
    std::uint64_t offered_handle() {
        const auto reply = call("check");
        EXPECT_TRUE(reply);
        const Json offer = reply ? value_of(*reply) : Json();
        EXPECT_EQ(offer.value("version", ""), "1.2.0") << offer;
        return offer.value("rid", std::uint64_t{0});
    }

    // The channel is an object with a marker member and a number, here 7; the messages about the
    // download go to it.
    Json install_arguments(std::uint64_t rid) const {
        return {{"rid", rid}, {"onEvent", {{"__cobblestrandChannel", 7}}}};
    }

    // The channel messages the page got, as {"event", "data"}.
    std::vector<Json> events() const {
        std::vector<Json> found;
        for (const std::string& script : scripts) {
            // The message is the third argument of the script's call: it starts after the second
            // comma and ends two characters before the end. In f(7,0,{"a":1}); it starts at 6, and
            // 15 - 6 - 2 leaves its 7 characters.
            const std::size_t start = script.find(',', script.find(',') + 1) + 1;
            found.push_back(Json::parse(script.substr(start, script.size() - start - 2)));
        }
        return found;
    }

    std::vector<std::string> event_names() const {
        std::vector<std::string> names;
        for (const Json& event : events()) {
            names.push_back(event["event"]);
        }
        return names;
    }

    // The order of these members matters. Each is declared after those it refers to, and the
    // plug-in comes last, so it is destroyed while everything it uses still exists.
    testing::TempFolder folder;
    std::filesystem::path program;
    MinisignKeyPair key = new_key_pair();
    FakeMainThread main_thread;
    PageSession session{main_thread};
    std::vector<std::string> scripts;
    Channels channels{session, [this](const std::string& script) { scripts.push_back(script); }};
    ResourceTable resources;
    // The fixture keeps its own share, so the requests can still be read after the plug-in is
    // gone.
    std::shared_ptr<FakeDownloader> downloader = std::make_shared<FakeDownloader>();
    std::deque<std::function<void()>> worker_tasks;
    std::unique_ptr<UpdaterPlugin> plugin;
};

TEST_F(Updater, CheckAnswersNullOrANewerReleaseWithItsHandle) {
    // Signs "x" and not a package. A check does not notice, as it downloads the manifest alone.
    const std::string signature = sign(key.secret, "x", "cobblestrand 1.2.0 linux-x86_64");
    struct Case {
        const char* what;
        std::optional<std::string> manifest;  // nothing: the server cannot be reached
        std::optional<Reply> expected;        // nothing: an offer
    };
    const Case cases[] = {
        {"the same version", manifest_text("1.1.1", "linux-x86_64", kPackageUrl, signature),
         value_reply(nullptr)},
        {"an older version", manifest_text("1.0.0", "linux-x86_64", kPackageUrl, signature),
         value_reply(nullptr)},
        {"only for another platform",
         manifest_text("2.0.0", "linux-aarch64", kPackageUrl, signature), value_reply(nullptr)},
        {"a newer version", manifest_text("1.2.0", "linux-x86_64", kPackageUrl, signature),
         std::nullopt},
        {"no manifest", std::nullopt,
         Reply::refusal("Could not read the update manifest at " + std::string(kEndpoint) +
                        ": Could not resolve host")},
        {"a broken manifest", std::string("{"),
         Reply::refusal("The update manifest is not a JSON object")},
    };
    for (const Case& c : cases) {
        // Each case starts with a server that knows no address; the case without a manifest leaves
        // it so.
        downloader->answers.clear();
        if (c.manifest) {
            downloader->answers.insert_or_assign(std::string(kEndpoint), *c.manifest);
        }
        const auto reply = call("check");
        ASSERT_TRUE(reply) << c.what;
        if (c.expected) {
            EXPECT_EQ(*reply, *c.expected) << c.what;
        } else {
            const Json offer = value_of(*reply);
            EXPECT_EQ(offer["version"], "1.2.0") << c.what;
            // Only the type is checked, as the number of the handle is up to the table.
            EXPECT_TRUE(offer["rid"].is_number_unsigned()) << c.what;
        }
    }
    // Covers the requests of all the cases: each went to the manifest's address, so no check
    // fetched a package.
    for (const auto& request : downloader->requests) {
        EXPECT_EQ(request.url, kEndpoint);
        EXPECT_EQ(request.limits.max_bytes, kMaxManifestBytes);
        // A server that sends a byte now and then never stalls: the whole manifest has a deadline.
        EXPECT_EQ(request.limits.deadline, kManifestDeadline);
    }
}

TEST_F(Updater, MakesNoHandleForAPageThatHasGoneMeanwhile) {
    publish("new program");
    const auto reply = start("check");
    // Runs the worker's part alone, not settle. The result now waits for the main thread, which is
    // the gap in which the page changes.
    while (!worker_tasks.empty()) {
        worker_tasks.front()();
        worker_tasks.pop_front();
    }
    session.begin_new_page();
    settle();
    // The page that asked is gone, so its answer is dropped and no offer enters the table. The
    // install below therefore finds no handle.
    EXPECT_FALSE(*reply);
    EXPECT_EQ(call("download_and_install", install_arguments(1)),
              Reply::refusal("The handle 1 is not in use"));
}

TEST_F(Updater, InstallsAVerifiedUpdateAfterReportingTheDownload) {
    // Data after a program's end does not keep it from starting.
    const std::string package = testing::new_release_program() + std::string(700 * 1024, 'P');
    publish(package);
    const auto rid = offered_handle();

    EXPECT_EQ(call("download_and_install", install_arguments(rid)), value_reply(nullptr));

    // The file equals the package byte for byte, including the data added after the program.
    EXPECT_EQ(folder.read("bin/cobblestrand"), package);
    const auto all = events();
    // Started, at least one Progress and Finished; the checks below rely on the first and the last
    // being there.
    ASSERT_GE(all.size(), 3u);
    EXPECT_EQ(all.front(),
              (Json{{"event", "Started"}, {"data", {{"contentLength", package.size()}}}}));
    EXPECT_EQ(all.back(), (Json{{"event", "Finished"}}));
    std::size_t reported = 0;
    // Leaves out the first and last message. The pieces in between have to add up to the package,
    // so nothing is lost when several parts are reported together.
    for (std::size_t i = 1; i + 1 < all.size(); ++i) {
        EXPECT_EQ(all[i]["event"], "Progress");
        reported += all[i]["data"]["chunkLength"].get<std::size_t>();
    }
    EXPECT_EQ(reported, package.size());
    // 700 KiB plus the program arrive in at least 8 parts. One message for each, with Started and
    // Finished, would already make 10.
    EXPECT_LT(all.size(), 10u) << "progress in steps, not per packet";
    // One request from the check and one from the install; this is asserted because the lines
    // below read the second.
    ASSERT_EQ(downloader->requests.size(), 2u);
    EXPECT_EQ(downloader->requests[1].url, kPackageUrl);
    EXPECT_EQ(downloader->requests[1].limits.max_bytes, kMaxPackageBytes);
    // The package may take long on a slow line, but not at a trickle.
    ASSERT_TRUE(downloader->requests[1].limits.minimum_rate);
    EXPECT_EQ(downloader->requests[1].limits.minimum_rate->bytes_per_second,
              kPackageMinimumRate.bytes_per_second);
}

TEST_F(Updater, InstallsNothingUnlessTheSignatureHoldsForThisReleaseAndItIsThisProgram) {
    const std::string package = "new program";
    const auto other_key = new_key_pair();
    // A real program that ends without printing anything. It gets past the signature and the ELF
    // check and fails only when asked who it is.
    const std::string other_program = read_file("/bin/true");
    struct Case {
        const char* what;
        std::string signature;
        std::optional<Result<std::string, std::string>> served;  // else the package
        std::string error;
        bool downloaded;
    };
    // Each case breaks one condition and expects its own message. The last two carry a correct
    // signature, which shows that signing alone is not enough: the file must also be a program,
    // and must name itself and the offered version.
    const Case cases[] = {
        {"a signature of another file",
         sign(key.secret, "old program", "cobblestrand 1.2.0 linux-x86_64"), std::nullopt,
         "The update's signature does not match the downloaded file", true},
        {"another key", sign(other_key.secret, package, "cobblestrand 1.2.0 linux-x86_64"),
         std::nullopt,
         "The update is signed with the key " + key_id_text(other_key.public_key.key_id) +
             ", not with the program's key " + key_id_text(key.public_key.key_id),
         true},
        {"an older release's signature",
         sign(key.secret, package, "cobblestrand 1.1.0 linux-x86_64"), std::nullopt,
         "The update's signature is for \"cobblestrand 1.1.0 linux-x86_64\", not for "
         "\"cobblestrand 1.2.0 linux-x86_64\"",
         true},
        {"a failed download", sign(key.secret, package, "cobblestrand 1.2.0 linux-x86_64"),
         Result<std::string, std::string>(fail(std::string("The server answered with status 404"))),
         "Could not download the update: The server answered with status 404", false},
        {"a file signed as it should be that is no program",
         sign(key.secret, package, "cobblestrand 1.2.0 linux-x86_64"), std::nullopt,
         "The update is no program for this computer: it is not an ELF file", true},
        {"another program of this machine, signed as it should be",
         sign(key.secret, other_program, "cobblestrand 1.2.0 linux-x86_64"), other_program,
         "The update does not say that it is " + std::string(config::build_settings::kIdentifier) +
             " 1.2.0: it answers nothing",
         true},
    };
    for (const Case& c : cases) {
        // Removes the messages of the case before, so the names read below belong to this one.
        scripts.clear();
        publish(package, c.signature);
        // Has to follow publish, which has just put the normal package under the same address.
        if (c.served) {
            downloader->answers.insert_or_assign(std::string(kPackageUrl), *c.served);
        }
        const auto rid = offered_handle();
        EXPECT_EQ(call("download_and_install", install_arguments(rid)), Reply::refusal(c.error))
            << c.what;
        EXPECT_EQ(folder.read("bin/cobblestrand"), "the program as installed") << c.what;
        // The folder holds one entry, the old program, so a refused update leaves no partial file
        // beside it.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(program.parent_path()),
                                std::filesystem::directory_iterator()),
                  1)
            << c.what;
        const auto names = event_names();
        // Finished tells that the download ended, not that the install succeeded: it is also sent
        // when the file is refused afterwards, but not when the download failed.
        EXPECT_EQ(!names.empty() && names.back() == "Finished", c.downloaded) << c.what;
    }
}

TEST_F(Updater, TakesOneInstallAtATimeAndOnlyThroughALiveHandle) {
    const std::string package = testing::new_release_program();
    publish(package);
    const auto rid = offered_handle();
    EXPECT_EQ(call("download_and_install", install_arguments(99)),
              Reply::refusal("The handle 99 is not in use"));
    // Neither this refusal nor the one before it counts as a running install, since the next start
    // is accepted.
    EXPECT_EQ(call("download_and_install", {{"rid", rid}, {"onEvent", "events"}}),
              Reply::refusal("Command plugin:updater|download_and_install: the argument onEvent "
                             "must be a channel"));

    // Without settle the first install only waits in the queue, yet it already blocks the second,
    // which is refused during its own call.
    const auto first = start("download_and_install", install_arguments(rid));
    const auto second = start("download_and_install", install_arguments(rid));
    EXPECT_EQ(*second, Reply::refusal("An update is being installed already"));
    EXPECT_FALSE(*first);
    settle();
    EXPECT_EQ(*first, value_reply(nullptr));
    EXPECT_EQ(folder.read("bin/cobblestrand"), package);
    // The handle outlives the install, so the same offer can be installed again until the page
    // closes it.
    EXPECT_EQ(call("download_and_install", install_arguments(rid)), value_reply(nullptr))
        << "free again once the first has ended";

    ResourcesPlugin handles(resources);
    EXPECT_EQ(call_plugin(handles, "close", {{"rid", rid}}), value_reply(nullptr));
    EXPECT_EQ(call("download_and_install", install_arguments(rid)),
              Reply::refusal(ResourceTable::unknown_text(rid)));
}

TEST_F(Updater, CallsOffItsDownloadWhenItGoes) {
    publish("new program");
    const auto rid = offered_handle();
    (void)start("download_and_install", install_arguments(rid));
    // The install is queued but has not run. Its task runs after the plug-in is destroyed, so it
    // may use nothing that went with it.
    plugin.reset();
    settle();
    ASSERT_EQ(downloader->requests.size(), 2u);
    // The flag was already set when the download was asked for, so a real download could stop at
    // its start.
    EXPECT_TRUE(downloader->requests[1].cancelled);
}

}  // namespace
}  // namespace cobblestrand::shell
