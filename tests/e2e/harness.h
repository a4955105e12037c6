// Runs the real program for a test: a private X server (Xvfb), WebKitWebDriver on a free local
// port, and a scratch home folder, so that nothing touches the user's display, files or network.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "webdriver.h"

namespace cobblestrand::e2e {

// A child process of the test, ended (by its id) when this goes away. Its output goes to `log`.
class ChildProcess {
  public:
    ChildProcess(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::filesystem::path& log);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    bool running() const;

  private:
    pid_t pid_ = -1;
};

class Harness {
  public:
    // `program`: the executable WebKitWebDriver starts; `environment`: "NAME=value" entries the
    // program gets besides the scratch folders and the display.
    explicit Harness(std::string program, std::vector<std::string> environment = {});
    ~Harness();

    // The program's application data folder in the scratch home
    // ("<data>/org.cobblestrand.desktop").
    std::filesystem::path data_folder() const;
    const std::filesystem::path& scratch() const { return scratch_; }
    // The private X server's name (":5").
    const std::string& display() const { return display_; }
    // What the driver and the program it started wrote to their standard error so far.
    std::string program_log() const;

    // Writes a settings file of the program before it starts, such as "onboarding.json".
    void seed_setting(const std::string& file_name, std::string_view content) const;
    // The Documents folder of the scratch home, where the desktop's user folders point.
    std::filesystem::path documents_folder() const { return scratch_ / "home" / "Documents"; }

    // Starts the program and waits until its page is loaded and the bridge is there.
    std::unique_ptr<Session> start_program() const;
    // A new session with the window of the program that is running, for when the driver has
    // dropped the first one (it does when the page's web process ends).
    std::unique_ptr<Session> reconnect_to_program() const;
    // A script that calls the bridge: resolves to {"value": v}, {"rejected": r} with r the
    // rejection (an Error becomes {"error": message}).
    Json invoke(const Session& session, std::string_view command,
                const Json& arguments = Json::object()) const;
    // Throws when the page is not there within 10 s, or at once when the driver has dropped the
    // session.
    void wait_for_page(const Session& session) const;
    // The program the driver started last, or -1 when the system does not list children.
    pid_t program_pid() const;
    // The web processes of that program (WebKit's processes that run its page).
    std::vector<pid_t> web_process_pids() const;

  private:
    std::string program_;
    std::filesystem::path scratch_;
    std::string display_;
    std::unique_ptr<ChildProcess> xvfb_;
    std::unique_ptr<ChildProcess> driver_process_;
    std::unique_ptr<WebDriver> driver_;
};

}  // namespace cobblestrand::e2e
