/*
 * Builds a private world for one end-to-end test, runs the real program in it and takes it down
 * again. Harness's constructor works in a fixed order: scratch folders, then Xvfb, whose display
 * name goes into the environment, then WebKitWebDriver with that environment, which the program it
 * launches inherits. start_program() opens a session through the driver, wait_for_page() polls
 * until scripts can reach the bridge, and invoke() then sends commands over it. The process
 * queries read /proc, starting from the driver's pid. ChildProcess ties each helper's process
 * group to an object's lifetime, so destroying the members ends the processes.
 */
#include "harness.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace cobblestrand::e2e {
namespace {

using namespace std::chrono_literals;

std::string decimal(long value) {
    char text[24];
    // to_chars ignores the locale, so a port never gets a thousands separator. It writes no
    // terminating null, hence the string is built from the range up to end.
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    return std::string(text, end);
}

// A port that was free a moment ago (the driver binds it right after).
int free_local_port() {
    // The socket serves to ask the kernel for a port: sin_port stays 0 from the zero
    // initialisation, so bind picks a free one and getsockname reads it back.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    // The kernel stores the port in network byte order; the driver's command line needs it in the
    // host's.
    return ntohs(address.sin_port);
}

std::filesystem::path make_scratch() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "cobblestrand-e2e-XXXXXX").string();
    // mkdtemp replaces the six X's inside the string itself, so pattern holds the real folder name
    // once it returns.
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw WebDriverError("cannot make a scratch folder");
    }
    return pattern;
}

}  // namespace

// The child gets exactly the entries in environment and inherits nothing from the test's own
// variables, so whatever it needs must be listed there.
ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment,
                           const std::filesystem::path& log) {
    // These arrays borrow the strings' buffers, which is enough because argv and environment
    // outlive the spawn call. posix_spawn takes non-const pointers but does not change the text.
    std::vector<char*> args;
    for (const std::string& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    // The argument list has to end with a null pointer, and so does the environment below.
    args.push_back(nullptr);
    std::vector<char*> env;
    for (const std::string& entry : environment)
        env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Appending lets several processes share one log: each driver attempt in Harness writes to
    // program.log without erasing what the one before it left.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // File actions run in the order they were added, so standard error is duplicated from the log
    // and not from the test's own output.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so that ending it also ends the program the driver started.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 means a new group numbered like the child's own pid, which is why the destructor can
    // signal -pid_.
    posix_spawnattr_setpgroup(&attributes, 0);
    // The error comes back as the return value, not through errno.
    const int error = posix_spawnp(&pid_, args[0], &actions, &attributes, args.data(), env.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        pid_ = -1;
        throw WebDriverError("cannot start " + argv[0] + ": " + std::strerror(error));
    }
}

// waitpid gives 0 while the child lives. The call that finds it ended also reaps it, and later
// calls get -1, so the answer stays false from then on.
bool ChildProcess::running() const { return pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0; }

// Asks the whole group to end, gives the leader 50 times 20 ms, about one second, and then kills
// the group. The last wait blocks until the child is reaped, so no zombie stays behind.
ChildProcess::~ChildProcess() {
    if (pid_ <= 0) return;
    ::kill(-pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
        std::this_thread::sleep_for(20ms);
    }
    ::kill(-pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
}

Harness::Harness(std::string program, std::vector<std::string> environment)
    : program_(std::move(program)), scratch_(make_scratch()) {
    for (const char* folder : {"home", "data", "cache", "config", "runtime"}) {
        std::filesystem::create_directories(scratch_ / folder);
    }
    // The runtime folder must be accessible to its owner alone, which the default creation mode
    // does not ensure.
    std::filesystem::permissions(scratch_ / "runtime", std::filesystem::perms::owner_all);
    // The desktop's user folders, so that the program finds a Documents folder.
    std::filesystem::create_directories(documents_folder());
    // $HOME is written literally and resolved by whoever reads the file, giving the same folder as
    // documents_folder(). The temporary stream closes at the end of the statement, so the file is
    // complete before the driver starts.
    std::ofstream(scratch_ / "config" / "user-dirs.dirs")
        << "XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n";

    // A plain pipe's descriptors survive the spawn under the same numbers, so the number passed to
    // -displayfd is valid inside Xvfb.
    int display_pipe[2];
    if (::pipe(display_pipe) != 0) throw WebDriverError("cannot make a pipe");
    // Xvfb writes the number of the display it chose to the descriptor.
    xvfb_ = std::make_unique<ChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", decimal(display_pipe[1]), "-screen", "0",
                                 "1920x1200x24", "-nolisten", "tcp", "-noreset"},
        std::vector<std::string>{"PATH=/usr/bin:/bin"}, scratch_ / "xvfb.log");
    ::close(display_pipe[1]);
    char number[16] = {};
    // Blocks until Xvfb reports its display. The test's write end is closed by now, so if Xvfb
    // exits without writing, the read returns 0 instead of hanging.
    const ssize_t count = ::read(display_pipe[0], number, sizeof number - 1);
    ::close(display_pipe[0]);
    if (count <= 0) throw WebDriverError("Xvfb did not start");
    // Drops the newline if it came with this read: "5\n" has count 2, so one character is kept and
    // the name is ":5".
    display_ =
        ":" +
        std::string(number, static_cast<std::size_t>(count - (number[count - 1] == '\n' ? 1 : 0)));

    // Needs display_, so Xvfb must be up first. The caller's entries follow these. The bus address
    // names a socket in the scratch folder, which keeps the program off the user's session bus.
    environment.insert(environment.begin(),
                       {
                           "PATH=/usr/bin:/bin",
                           "DISPLAY=" + display_,
                           "GDK_BACKEND=x11",
                           "HOME=" + (scratch_ / "home").string(),
                           "XDG_DATA_HOME=" + (scratch_ / "data").string(),
                           "XDG_CACHE_HOME=" + (scratch_ / "cache").string(),
                           "XDG_CONFIG_HOME=" + (scratch_ / "config").string(),
                           "XDG_RUNTIME_DIR=" + (scratch_ / "runtime").string(),
                           "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (scratch_ / "no-bus").string(),
                           "NO_AT_BRIDGE=1",
                           "LANG=C.UTF-8",
                       });
    // Another test may take the free port first: then the next one is tried.
    for (int attempt = 0; attempt < 3 && !driver_; ++attempt) {
        const int port = free_local_port();
        // The new driver is started before the assignment ends the one from a failed attempt.
        driver_process_ = std::make_unique<ChildProcess>(
            std::vector<std::string>{"WebKitWebDriver", "--port=" + decimal(port)}, environment,
            scratch_ / "program.log");
        auto driver = std::make_unique<WebDriver>("http://127.0.0.1:" + decimal(port));
        // Waits up to 250 rounds of 20 ms, about 5 s plus the time the requests take.
        for (int i = 0; i < 250 && !driver->ready(); ++i) {
            std::this_thread::sleep_for(20ms);
        }
        // A driver that answers while ours has ended (it could not bind the port) is another
        // test's.
        std::this_thread::sleep_for(50ms);
        if (driver->ready() && driver_process_->running()) {
            driver_ = std::move(driver);
        }
    }
    if (!driver_) throw WebDriverError("WebKitWebDriver did not start");
}

Harness::~Harness() {
    // The driver's group goes first because the program in it still uses the display, and the
    // folder goes last, when its users have ended. The error code keeps a failed removal from
    // throwing out of the destructor.
    driver_process_.reset();
    xvfb_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(scratch_, ignored);
}

std::string Harness::program_log() const {
    std::ifstream in(scratch_ / "program.log");
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

pid_t Harness::program_pid() const {
    // The driver starts the program from any of its threads; the newest living child is it.
    const std::filesystem::path tasks = "/proc/" + decimal(driver_process_->pid()) + "/task";
    // With the error code, a task folder that cannot be opened gives an empty loop and the result
    // -1 rather than an exception. The children file lists what one thread started, so each
    // thread's is read.
    std::error_code error;
    pid_t newest = -1;
    for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
        std::ifstream children(task.path() / "children");
        for (std::string child; children >> child;) {
            pid_t pid = -1;
            std::from_chars(child.data(), child.data() + child.size(), pid);
            std::ifstream stat("/proc/" + child + "/stat");
            const std::string line((std::istreambuf_iterator<char>(stat)),
                                   std::istreambuf_iterator<char>());
            // The command name may itself contain parentheses, so the last one marks its end. The
            // state letter is two characters on: in "812 (a) b) S 640" that is S. Z is a zombie,
            // which has ended but is not yet reaped.
            const std::size_t state = line.rfind(')');
            if (state != std::string::npos && state + 2 < line.size() && line[state + 2] != 'Z' &&
                pid > newest) {
                newest = pid;
            }
        }
    }
    return newest;
}

// Finds direct children of the program by scanning the process table. If program_pid() gives -1,
// no parent matches and the list is empty.
std::vector<pid_t> Harness::web_process_pids() const {
    const pid_t program = program_pid();
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        pid_t pid = 0;
        // Skips entries such as "self" that are not process numbers.
        if (std::from_chars(name.data(), name.data() + name.size(), pid).ec != std::errc()) {
            continue;
        }
        std::ifstream stat(entry.path() / "stat");
        const std::string line((std::istreambuf_iterator<char>(stat)),
                               std::istreambuf_iterator<char>());
        // "pid (command) state parent ..."; the kernel cuts the command to 15 characters.
        const std::size_t open = line.find('('), close = line.rfind(')');
        // Also covers a process that ended after it was listed, whose stat reads as empty. In "913
        // (WebKitWebProces) S 812" the parent starts four characters after the closing
        // parenthesis, and from_chars stops at the space behind it.
        if (open == std::string::npos || close == std::string::npos || close + 4 >= line.size()) {
            continue;
        }
        pid_t parent = 0;
        std::from_chars(line.data() + close + 4, line.data() + line.size(), parent);
        if (parent == program && line.compare(open + 1, 15, "WebKitWebProces") == 0) {
            found.push_back(pid);
        }
    }
    return found;
}

void Harness::seed_setting(const std::string& file_name, std::string_view content) const {
    // The program has not run yet, so its data folder may not exist.
    std::filesystem::create_directories(data_folder());
    std::ofstream(data_folder() / file_name) << content;
}

std::filesystem::path Harness::data_folder() const {
    // Must stay under the folder given as XDG_DATA_HOME in the constructor, or seeded settings
    // would not reach the program.
    return scratch_ / "data" / "org.cobblestrand.desktop";
}

std::unique_ptr<Session> Harness::start_program() const {
    auto session =
        std::make_unique<Session>(*driver_, program_, std::vector<std::string>{"--automation"});
    wait_for_page(*session);
    return session;
}

std::unique_ptr<Session> Harness::reconnect_to_program() const {
    // The driver told the program where to offer its automation server.
    std::ifstream environ_file("/proc/" + decimal(program_pid()) + "/environ");
    const std::string environment((std::istreambuf_iterator<char>(environ_file)),
                                  std::istreambuf_iterator<char>());
    constexpr std::string_view kServer = "WEBKIT_INSPECTOR_SERVER=";
    // Entries in environ are separated by null characters, so the value runs from behind the
    // equals sign to the next null. An unreadable file gives an empty string and ends in the throw
    // below.
    const std::size_t at = environment.find(kServer);
    if (at == std::string::npos) {
        throw WebDriverError("the program has no automation server to reconnect to");
    }
    const std::size_t start = at + kServer.size();
    auto session = std::make_unique<Session>(
        *driver_, environment.substr(start, environment.find('\0', start) - start));
    wait_for_page(*session);
    return session;
}

void Harness::wait_for_page(const Session& session) const {
    std::string last_error;
    // 500 rounds of 20 ms make about 10 s, plus the time the scripts take. The page must be
    // complete and the bridge present in the same round, since invoke() relies on both.
    for (int i = 0; i < 500; ++i) {
        try {
            if (session.execute("return document.readyState === 'complete' && "
                                "!!window.__COBBLESTRAND_BRIDGE__;") == true) {
                return;
            }
        } catch (const WebDriverError& error) {
            last_error = error.what();  // no page to run the script in yet
            // The driver has dropped the session: the page's process ended meanwhile.
            if (last_error.find("invalid session id") != std::string::npos) break;
        }
        std::this_thread::sleep_for(20ms);
    }
    // Reached by timeout or by a dropped session. The program's log is added because the scratch
    // folder is deleted with the harness.
    throw WebDriverError("the page did not load: " + last_error + "\n" + program_log());
}

Json Harness::invoke(const Session& session, std::string_view command,
                     const Json& arguments) const {
    // The driver appends its callback as the last argument, received as done. An undefined result
    // becomes null because JSON would drop the key, and an Error is unpacked because it would
    // serialise as an empty object. A rejection is returned, not thrown, so callers check which
    // key is present.
    return session.execute_async(R"JS(
        const [command, args, done] = arguments;
        window.__COBBLESTRAND_BRIDGE__.invoke(command, args).then(
          (value) => done({ value: value === undefined ? null : value }),
          (rejected) => done({ rejected: rejected instanceof Error ? { error: rejected.message } : rejected }));
    )JS",
                                 Json::array({command, arguments}));
}

}  // namespace cobblestrand::e2e
