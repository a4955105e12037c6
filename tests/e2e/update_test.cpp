// Updating the real program from a release server on 127.0.0.1 that the test runs, with a key
// made by the test: the offer at start, the download, the signature check, the check that it is a
// program of this machine, the trial run in which the new file says that it is this program in the
// version offered, the installation over a copy of the program and the restart into the new file;
// and every way it can fail, after which the program goes on.
#include <elf.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sodium.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

#include "config/build_settings.h"
#include "shell/update_manifest.h"
#include "shell/update_signing.h"
#include "workspace_fixture.h"

extern char** environ;

namespace cobblestrand::e2e {
namespace {

using namespace page;

using namespace std::chrono_literals;

std::string decimal(std::uint64_t value) {
    char text[24];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

// A release server: each path answers as the test set it; any other path answers 404.
class ReleaseServer {
  public:
    struct Answer {
        int status = 200;
        std::string body;
        // Sends this many bytes of the body (announcing all of it), then nothing more.
        std::optional<std::size_t> stall_after;
    };

    ReleaseServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (listener_ < 0 ||
            ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 16) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            throw WebDriverError("the release server cannot listen");
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }

    ~ReleaseServer() {
        stopping_ = true;
        thread_.join();
        for (std::thread& connection : connections_) {
            connection.join();
        }
        ::close(listener_);
    }

    std::string url(std::string_view path) const {
        return "http://127.0.0.1:" + decimal(static_cast<std::uint64_t>(port_)) + std::string(path);
    }

    void answer(const std::string& path, Answer answer) {
        const std::lock_guard lock(mutex_);
        answers_[path] = std::move(answer);
    }

    std::size_t requests_for(const std::string& path) const {
        const std::lock_guard lock(mutex_);
        return static_cast<std::size_t>(std::count(requested_.begin(), requested_.end(), path));
    }

  private:
    void serve() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) {
                continue;
            }
            const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection >= 0) {
                connections_.emplace_back([this, connection] {
                    reply(connection);
                    ::close(connection);
                });
            }
        }
    }

    // Waits for the connection to have something to read, or to close; false once stopping.
    bool wait_for_peer(int connection) const {
        while (!stopping_) {
            pollfd peer{connection, POLLIN, 0};
            if (::poll(&peer, 1, 50) > 0) {
                return true;
            }
        }
        return false;
    }

    void reply(int connection) {
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos && wait_for_peer(connection)) {
            const ssize_t count = ::recv(connection, buffer, sizeof buffer, 0);
            if (count <= 0) {
                return;
            }
            request.append(buffer, static_cast<std::size_t>(count));
        }
        const std::size_t start = request.find(' ') + 1;
        const std::string path = request.substr(start, request.find(' ', start) - start);
        Answer answer{404, "no such file", std::nullopt};
        {
            const std::lock_guard lock(mutex_);
            requested_.push_back(path);
            if (const auto found = answers_.find(path); found != answers_.end()) {
                answer = found->second;
            }
        }
        std::string head = "HTTP/1.1 " + decimal(static_cast<std::uint64_t>(answer.status)) +
                           (answer.status == 200 ? " OK" : " Failed") +
                           "\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                           decimal(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        const std::string sent =
            head + answer.body.substr(0, answer.stall_after.value_or(answer.body.size()));
        for (std::size_t at = 0; at < sent.size();) {
            const ssize_t count =
                ::send(connection, sent.data() + at, sent.size() - at, MSG_NOSIGNAL);
            if (count <= 0) {
                return;
            }
            at += static_cast<std::size_t>(count);
        }
        if (answer.stall_after) {
            // Nothing more until the client gives up.
            while (wait_for_peer(connection) && ::recv(connection, buffer, sizeof buffer, 0) > 0) {
            }
        }
    }

    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::vector<std::thread> connections_;  // of the server's thread alone
    mutable std::mutex mutex_;
    std::map<std::string, Answer> answers_;
    std::vector<std::string> requested_;
};

std::string base64(std::string_view text) {
    std::string out(sodium_base64_ENCODED_LEN(text.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(text.data()),
                      text.size(), sodium_base64_VARIANT_ORIGINAL);
    out.pop_back();
    return out;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What the program under test needs before it starts: the release server, the test's key, and a
// copy of the program of its own, which an update may replace.
struct UpdateSetup {
    UpdateSetup() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cobblestrand-update-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw WebDriverError("cannot make a folder for the update test");
        }
        folder = pattern;
        std::filesystem::create_directories(folder / "bin");
        program = folder / "bin" / "cobblestrand_e2e";
        // A link is enough: an update renames a new file over the name, the built file stays.
        std::error_code linked;
        std::filesystem::create_hard_link(COBBLESTRAND_E2E_PROGRAM, program, linked);
        if (linked) {
            std::filesystem::copy_file(COBBLESTRAND_E2E_PROGRAM, program);
        }
        std::ofstream(folder / "update.key") << shell::secret_key_file_text(key.secret);
    }
    ~UpdateSetup() {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    UpdateSetup(const UpdateSetup&) = delete;
    UpdateSetup& operator=(const UpdateSetup&) = delete;

    std::vector<std::string> environment() const {
        return {
            "COBBLESTRAND_TEST_UPDATE_ENDPOINT=" + server.url("/latest-windows-linux.json"),
            "COBBLESTRAND_TEST_UPDATE_KEY=" + base64(shell::public_key_file_text(key.public_key)),
            "COBBLESTRAND_TEST_UPDATE_STALL_SECONDS=2"};
    }

    std::filesystem::path folder;
    std::filesystem::path program;
    shell::MinisignKeyPair key = shell::new_key_pair();
    ReleaseServer server;
};

class Updates : protected UpdateSetup, public Workspace {
  protected:
    Updates() : UpdateSetup(), Workspace(program.string(), environment()) {}

    const std::string platform{shell::this_platform()};
    const std::string package_path = "/files/cobblestrand-1.2.0-" + platform;

    // The new program: it answers as release 1.2.0 when asked who it is, and otherwise only notes
    // how it was started.
    static std::string new_program() { return read_file(COBBLESTRAND_RESTART_PROBE); }

    // Signs `content` as release 1.2.0 with scripts/sign-update's signer and serves the result.
    void publish_with_signer(const std::string& content) {
        std::ofstream(folder / "built", std::ios::binary) << content;
        const std::vector<std::string> arguments{COBBLESTRAND_SIGN_UPDATE,
                                                 (folder / "update.key").string(),
                                                 (folder / "built").string(),
                                                 "1.2.0",
                                                 platform,
                                                 server.url("/files"),
                                                 (folder / "release").string()};
        std::vector<char*> argv;
        for (const std::string& argument : arguments) {
            argv.push_back(const_cast<char*>(argument.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = -1;
        ASSERT_EQ(::posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ), 0);
        int status = 0;
        ::waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        server.answer("/latest-windows-linux.json",
                      {200, read_file(folder / "release" / "latest-windows-linux.json"), {}});
        server.answer(
            package_path,
            {200, read_file(folder / "release" / ("cobblestrand-1.2.0-" + platform)), {}});
    }

    // Serves a manifest of `version` whose package is `package`, signed as given.
    void publish(std::string_view version, const std::string& signature,
                 ReleaseServer::Answer package) {
        server.answer("/latest-windows-linux.json",
                      {200,
                       shell::manifest_text(version, platform, server.url(package_path), signature),
                       {}});
        server.answer(package_path, std::move(package));
    }

    std::string signature_of(const std::string& content, const shell::MinisignSecretKey& secret,
                             std::string_view version = "1.2.0") const {
        return shell::sign(secret, content, shell::trusted_comment_for(version, platform));
    }

    // A new start of the front end, which looks for an update once.
    void start_again() {
        const std::size_t checks = server.requests_for("/latest-windows-linux.json");
        session->refresh();
        harness.wait_for_page(*session);
        wait_for("true", "the page");
        for (int i = 0; i < 400 && server.requests_for("/latest-windows-linux.json") == checks;
             ++i) {
            std::this_thread::sleep_for(25ms);
        }
        ASSERT_GT(server.requests_for("/latest-windows-linux.json"), checks) << "no update check";
    }

    void accept_offer(std::string_view version = "1.2.0") {
        wait_for("document.body.innerText.includes('Version " + std::string(version) +
                     " is ready to install.')",
                 "the offer");
        click_notification_button("Install & Restart");
    }

    std::string installed() const { return read_file(program); }
};

TEST_F(Updates, InstallsASignedReleaseAndTheRestartRunsTheNewProgramFile) {
    struct stat before {};
    ASSERT_EQ(::stat(program.c_str(), &before), 0);
    publish_with_signer(new_program());
    start_again();
    wait_for(query(notice::kNotification), "the offer");
    EXPECT_EQ(notifications(),
              Json::array({"Update available | Version 1.2.0 is ready to install."}));
    save_screenshot("update-offered");

    accept_offer();
    const auto marker = folder / "restarted";
    for (int i = 0; i < 600 && !std::filesystem::exists(marker); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(std::filesystem::exists(marker)) << "the program did not start again";
    EXPECT_EQ(installed(), new_program());
    struct stat after {};
    ASSERT_EQ(::stat(program.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_NE(after.st_ino, before.st_ino) << "a new file in place, not the old one written over";
    // The new file, started by the path the program had at start, with the same arguments.
    EXPECT_EQ(read_file(marker), program.string() + " --automation\n");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(program.parent_path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"cobblestrand_e2e"});
    EXPECT_EQ(server.requests_for(package_path), 1u);
}

// The ELF machine of a processor that is not this one.
std::uint16_t another_processor() {
    std::uint16_t machine = 0;
    const std::string program = read_file(COBBLESTRAND_RESTART_PROBE);
    std::memcpy(&machine, program.data() + offsetof(Elf64_Ehdr, e_machine), sizeof machine);
    return machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
}

// A copy of a program of this machine that names `machine` in its ELF header.
std::string built_for(std::string program, std::uint16_t machine) {
    std::memcpy(program.data() + offsetof(Elf64_Ehdr, e_machine), &machine, sizeof machine);
    return program;
}

std::string random_bytes(std::size_t count) {
    std::mt19937 generator(7);
    std::string bytes(count, '\0');
    for (char& byte : bytes) {
        byte = static_cast<char>(generator() & 0xff);
    }
    return bytes;
}

TEST_F(Updates, AFailedInstallSaysSoAndTheProgramGoesOnUnchanged) {
    const std::string package = new_program();
    const std::string original = installed();
    const shell::MinisignKeyPair other_key = shell::new_key_pair();
    const std::string noise = random_bytes(64 * 1024);
    const std::uint16_t other_processor = another_processor();
    const std::string foreign = built_for(package, other_processor);
    const std::string header_over_noise = package.substr(0, sizeof(Elf64_Ehdr)) + noise;
    const std::string library = read_file(COBBLESTRAND_EXTENSION_MODULE);
    const std::string other_program = read_file("/bin/true");
    const std::string this_program = original;  // answers its own version, not the one offered
    const std::string not_this = "The update does not say that it is " +
                                 std::string(config::build_settings::kIdentifier) +
                                 " 1.2.0: it answers ";
    struct Case {
        const char* what;
        std::string signature;
        ReleaseServer::Answer package;
        std::string why;                   // as the updater words it; the page shows its own text
        const char* screenshot = nullptr;  // of the failure notice
    };
    const Case cases[] = {
        {"a signature of another file",
         signature_of("#!/bin/sh\nexit 0\n", key.secret),
         {200, package, {}},
         "The update's signature does not match the downloaded file"},
        {"a signature by another key",
         signature_of(package, other_key.secret),
         {200, package, {}},
         "The update is signed with the key " + shell::key_id_text(other_key.public_key.key_id) +
             ", not with the program's key " + shell::key_id_text(key.public_key.key_id)},
        {"a signature of an older release",
         signature_of(package, key.secret, "1.1.0"),
         {200, package, {}},
         "The update's signature is for \"cobblestrand 1.1.0 " + platform +
             "\", not for \"cobblestrand 1.2.0 " + platform + "\""},
        {"a failed download",
         signature_of(package, key.secret),
         {500, "server error", {}},
         "Could not download the update: The server answered with status 500"},
        {"a stalled download",
         signature_of(package, key.secret),
         {200, package, std::size_t{20}},
         "Could not download the update: The server stalled: nothing came for 2 seconds"},
        // Signed as they should be, but the system would not run them.
        {"random bytes",
         signature_of(noise, key.secret),
         {200, noise, {}},
         "The update is no program for this computer: it is not an ELF file"},
        {"a program for another processor",
         signature_of(foreign, key.secret),
         {200, foreign, {}},
         "The update is no program for this computer: it is built for another processor (ELF "
         "machine " +
             decimal(other_processor) + ")"},
        {"a right header over random bytes",
         signature_of(header_over_noise, key.secret),
         {200, header_over_noise, {}},
         "The update is no program for this computer: it has no loadable segment",
         "update-failed-no-program"},
        {"a shared library of this machine",
         signature_of(library, key.secret),
         {200, library, {}},
         "The update is no program for this computer: it is a shared library, not a program"},
        // Programs that start here, but are not this program's release 1.2.0.
        {"another program",
         signature_of(other_program, key.secret),
         {200, other_program, {}},
         not_this + "nothing",
         "update-failed-other-program"},
        {"this program, which is another version",
         signature_of(this_program, key.secret),
         {200, this_program, {}},
         not_this + "\"" + std::string(config::build_settings::kIdentifier) + " " +
             std::string(config::build_settings::kVersion) + "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        publish("1.2.0", c.signature, c.package);
        start_again();
        accept_offer();
        if (c.package.stall_after) {
            wait_for("document.body.innerText.includes('Downloading update...')", "the download");
            save_screenshot("update-downloading");
        }
        wait_for("document.body.innerText.includes('Update failed')", "the failure", 30s);
        wait_for("!" + query(notice::kRemoved), "the offer gone");
        EXPECT_EQ(notifications(), Json::array({"Update failed | Unknown error"}));
        if (&c == &cases[0]) {
            save_screenshot("update-failed");
        }
        if (c.screenshot != nullptr) {
            save_screenshot(c.screenshot);
        }
        EXPECT_EQ(installed(), original);
        EXPECT_FALSE(std::filesystem::exists(folder / "restarted"));
        // The program still answers, and the same update fails for the reason above.
        const Json offer = invoke("plugin:updater|check");
        ASSERT_EQ(offer["value"]["version"], "1.2.0") << offer;
        EXPECT_EQ(invoke("plugin:updater|download_and_install", {{"rid", offer["value"]["rid"]}}),
                  refused(c.why));
        EXPECT_EQ(installed(), original);
    }
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(program.parent_path())) {
        left.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(left, std::vector<std::string>{"cobblestrand_e2e"});
}

TEST_F(Updates, ARestartThatCannotStartSaysSoAndTheProgramGoesOn) {
    // A new release that passes its trial run and then takes away its own file's right to be
    // run, so that it is installed and its restart cannot start.
    std::ofstream(folder / "unrunnable-once-tried") << "";
    publish_with_signer(new_program());
    start_again();
    accept_offer();
    wait_for("document.body.innerText.includes('Update failed')", "the failure", 30s);
    wait_for("!" + query(notice::kRemoved), "the offer gone");
    EXPECT_EQ(notifications(), Json::array({"Update failed | Unknown error"}));
    save_screenshot("update-restart-failed");
    EXPECT_EQ(installed(), new_program()) << "the update itself is in place";
    EXPECT_FALSE(std::filesystem::exists(folder / "restarted"));
    // The window still answers, and the restart says why it did not happen.
    const Json again = invoke("plugin:process|restart");
    ASSERT_TRUE(again.contains("rejected")) << again;
    EXPECT_TRUE(
        again["rejected"].get<std::string>().starts_with("Cobblestrand could not start again: "))
        << again;
}

TEST_F(Updates, NothingThatTheTrialRunLeavesBehindOutlivesIt) {
    // Asked who it is, the new release leaves a process in a session of its own.
    std::ofstream(folder / "leave-a-process") << "";
    const std::string package = new_program();
    const auto left_running = folder / "left-running";
    const auto expect_left_process_gone = [&] {
        const std::string written = read_file(left_running);
        pid_t left = 0;
        std::from_chars(written.data(), written.data() + written.size(), left);
        ASSERT_GT(left, 0) << "the trial run left nothing";
        bool gone = false;
        for (int i = 0; i < 100 && !(gone = ::kill(left, 0) != 0 && errno == ESRCH); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_TRUE(gone) << "a process of the trial file lives on";
        if (!gone) {
            ::kill(left, SIGKILL);
        }
    };

    // Offered as another release than the one it answers, it fails its trial run.
    publish("1.3.0", signature_of(package, key.secret, "1.3.0"), {200, package, {}});
    start_again();
    accept_offer("1.3.0");
    wait_for("document.body.innerText.includes('Update failed')", "the failure", 30s);
    wait_for("!" + query(notice::kRemoved), "the offer gone");
    EXPECT_EQ(notifications(), Json::array({"Update failed | Unknown error"}));
    EXPECT_EQ(installed(), read_file(COBBLESTRAND_E2E_PROGRAM));
    expect_left_process_gone();

    // Offered as the release it answers, it is installed.
    std::filesystem::remove(left_running);
    publish_with_signer(package);
    start_again();
    accept_offer();
    for (int i = 0; i < 600 && !std::filesystem::exists(folder / "restarted"); ++i) {
        std::this_thread::sleep_for(50ms);
    }
    ASSERT_TRUE(std::filesystem::exists(folder / "restarted")) << "the program did not start again";
    EXPECT_EQ(installed(), package);
    expect_left_process_gone();
}

TEST_F(Updates, NoNewerReleaseAndAnOversizedManifestOfferNothing) {
    const std::string package = new_program();
    publish("1.1.1", signature_of(package, key.secret, "1.1.1"), {200, package, {}});
    start_again();
    EXPECT_EQ(invoke("plugin:updater|check"), value(nullptr));

    std::string oversized = shell::manifest_text("1.2.0", platform, server.url(package_path),
                                                 signature_of(package, key.secret));
    oversized.insert(1, std::string(shell::kMaxManifestBytes, ' '));
    server.answer("/latest-windows-linux.json", {200, oversized, {}});
    start_again();
    EXPECT_EQ(invoke("plugin:updater|check"), refused("Could not read the update manifest at " +
                                                      server.url("/latest-windows-linux.json") +
                                                      ": The server sends more than 65536 bytes"));
    // The front end's own check of this start has ended by now, as the call above did.
    EXPECT_EQ(notifications(), Json::array());
    EXPECT_EQ(server.requests_for(package_path), 0u);
    EXPECT_EQ(installed(), read_file(COBBLESTRAND_E2E_PROGRAM));
}

}  // namespace
}  // namespace cobblestrand::e2e
