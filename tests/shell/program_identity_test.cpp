/*
 * Tests the trial that a new program must pass: it is run with a flag that asks for its identity,
 * under a time limit, and is accepted if it answers with the expected identifier and version and
 * then ends with status 0. Shell scripts written to a temporary folder play the good and bad
 * programs, and a real executable is tried as well. The later tests look at what surrounds the
 * trial: helper processes must be gone afterwards, and descriptors held by the caller or by
 * another fork must not upset it.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <fstream>
#include <thread>

#include "config/build_settings.h"
#include "shell/program_identity.h"
#include "test_support/temp_folder.h"
#include "test_support/this_machine_program.h"

namespace cobblestrand::shell {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kIdentifier = config::build_settings::kIdentifier;
// Opens the errors for a program that could not be run or did not end properly. The other prefix
// is for one that ran to its end but gave a different answer.
const std::string kDoesNotStart = "The update does not start on this computer: ";
const std::string kNotThis =
    "The update does not say that it is " + std::string(kIdentifier) + " 1.2.0: it answers ";

std::filesystem::path write_program(const testing::TempFolder& folder, std::string_view name,
                                    std::string_view content, std::filesystem::perms permissions) {
    // The permissions are set after writing, so the mode is exact whatever the umask is.
    const auto path = folder.write(name, content);
    std::filesystem::permissions(path, permissions);
    return path;
}

// The first line makes the kernel run the file through /bin/sh, with the script's own path in $0.
// The scripts below use that path to find their folder.
std::filesystem::path write_script(const testing::TempFolder& folder, std::string_view name,
                                   std::string_view body) {
    return write_program(folder, name, "#!/bin/sh\n" + std::string(body) + "\n",
                         std::filesystem::perms(0755));
}

// Whether the process runs (a zombie has ended).
bool running(pid_t pid) {
    // Room for the digits of a 32-bit process number. to_chars adds no terminator, so the string
    // is built from the range up to the returned pointer.
    char number[16];
    const std::string digits(number, std::to_chars(number, number + sizeof number, pid).ptr);
    std::ifstream stat("/proc/" + digits + "/stat");
    std::string line;
    if (!std::getline(stat, line)) {
        return false;
    }
    // The command name stands in parentheses and may itself contain spaces or brackets, so the
    // search starts from the last one. In \"42 (sleep) S 1\" the bracket is at index 9 and the
    // state letter at 11.
    const std::size_t state = line.rfind(')') + 2;
    return state < line.size() && line[state] != 'Z';
}

TEST(TrialRun, TakesOnlyAProgramThatAnswersWithThisIdentityAndVersionAndEnds) {
    testing::TempFolder folder;
    const std::string identity = std::string(kIdentifier) + " 1.2.0";
    struct Case {
        const char* what;
        std::string script;  // the body of a shell script
        std::string error;   // empty: taken
    };
    // Exit codes 8 and 9 in the first scripts would reveal input that is not empty or arguments
    // other than the single flag. In a quoted answer, bytes such as a newline or zero appear as
    // question marks, and the text is cut after 100 characters: 9000 zero bytes become 100
    // question marks and three dots. A correct answer does not count if the status is not 0.
    const Case cases[] = {
        {"the identity line, asked by its flag",
         "[ \"$1\" = --identify ] && [ $# = 1 ] || exit 9\necho '" + identity + "'", ""},
        {"the identity without its newline", "printf '" + identity + "'", ""},
        {"an input that is empty", "read line && exit 8\necho '" + identity + "'", ""},

        {"nothing", "exit 0", kNotThis + "nothing"},
        {"another program's identity", "echo 'org.example.other 1.2.0'",
         kNotThis + "\"org.example.other 1.2.0\""},
        {"another version", "echo '" + std::string(kIdentifier) + " 1.1.1'",
         kNotThis + "\"" + std::string(kIdentifier) + " 1.1.1\""},
        {"more than the identity line", "echo '" + identity + "'\necho 'and more'",
         kNotThis + "\"" + identity + "?and more\""},
        {"a long answer of any bytes", "head -c 9000 /dev/zero",
         kNotThis + "\"" + std::string(100, '?') + "...\""},
        {"the identity, then a failure", "echo '" + identity + "'\nexit 3",
         kDoesNotStart + "it ended with status 3"},
        {"a crash", "kill -SEGV $$", kDoesNotStart + "it was ended by signal 11"},
    };
    for (const Case& c : cases) {
        const auto program = write_script(folder, "bin/.cobblestrand.update-case", c.script);
        const auto tried = try_new_program(program, kIdentifier, "1.2.0", 2s);
        // Success is compared as an empty text, so one expectation covers both the accepted and
        // the refused cases.
        EXPECT_EQ(tried.ok() ? "" : tried.error(), c.error) << c.what;
    }
}

TEST(TrialRun, AsksARealProgramWhoItIs) {
    testing::TempFolder folder;
    const auto program =
        write_program(folder, "bin/.cobblestrand.update-real", testing::new_release_program(),
                      std::filesystem::perms(0755));
    const auto release = try_new_program(program, kIdentifier, "1.2.0");
    EXPECT_TRUE(release.ok()) << release.error();
    // The same file is asked again with another version expected. It still answers 1.2.0, and the
    // error must name both versions.
    const auto other = try_new_program(program, kIdentifier, "1.3.0");
    ASSERT_FALSE(other.ok());
    EXPECT_EQ(other.error(), "The update does not say that it is " + std::string(kIdentifier) +
                                 " 1.3.0: it answers \"" + std::string(kIdentifier) + " 1.2.0\"");
    // It was asked, not started: a start would have noted itself.
    EXPECT_FALSE(std::filesystem::exists(folder / "restarted"));
}

TEST(TrialRun, SaysWhyAFileDoesNotStart) {
    testing::TempFolder folder;
    const std::string program = testing::new_release_program();
    struct Case {
        const char* what;
        std::filesystem::path file;
        std::string error;
    };
    // All three fail before any code of the program runs, and the system's own error text must
    // reach the caller. The first file has the content of a real program, so the missing execute
    // bit is its sole defect; the second may be run but has no format the kernel knows.
    const Case cases[] = {
        {"a program that may not be run",
         write_program(folder, "unrunnable", program, std::filesystem::perms(0644)),
         kDoesNotStart + "Permission denied"},
        {"a file the system cannot run",
         write_program(folder, "data", "no program", std::filesystem::perms(0755)),
         kDoesNotStart + "Exec format error"},
        {"no file", folder / "missing", kDoesNotStart + "No such file or directory"},
    };
    for (const Case& c : cases) {
        const auto tried = try_new_program(c.file, kIdentifier, "1.2.0", 2s);
        EXPECT_EQ(tried.ok() ? "" : tried.error(), c.error) << c.what;
    }
}

TEST(TrialRun, KillsAProgramStillRunningAtTheLimitWithItsProcessGroup) {
    testing::TempFolder folder;
    const std::string identity = std::string(kIdentifier) + " 1.2.0";
    struct Case {
        const char* what;
        std::string script;
    };
    // The scripts note the number of a background sleep in a file. A right answer does not save a
    // program that stays. In the last case the script itself has ended, but the sleep inherited
    // its output, so the end of the output does not come and the trial still runs into the limit.
    const Case cases[] = {
        {"silent", "sleep 30 &\necho $! > \"$(dirname \"$0\")/helper\"\nwait"},
        {"answering, then staying",
         "sleep 30 &\necho $! > \"$(dirname \"$0\")/helper\"\necho '" + identity + "'\nwait"},
        {"ended, with a helper that keeps its output",
         "sleep 30 &\necho $! > \"$(dirname \"$0\")/helper\"\necho '" + identity + "'"},
    };
    for (const Case& c : cases) {
        // Removes the number noted by the previous case, which could otherwise be taken for this
        // one's helper.
        std::filesystem::remove(folder / "helper");
        const auto program = write_script(folder, "program", c.script);
        const auto started = std::chrono::steady_clock::now();
        const auto tried = try_new_program(program, kIdentifier, "1.2.0", 1s);
        const auto took = std::chrono::steady_clock::now() - started;
        EXPECT_EQ(tried.ok() ? "" : tried.error(),
                  kDoesNotStart + "it was still running after 1 second")
            << c.what;
        // The lower bound shows that the program got its full second, the upper one that nobody
        // waited for the sleep of 30 seconds.
        EXPECT_GE(took, 1s) << c.what;
        EXPECT_LT(took, 3s) << c.what;
        const std::string written = folder.read("helper");
        pid_t helper = 0;
        std::from_chars(written.data(), written.data() + written.size(), helper);
        ASSERT_GT(helper, 0) << c.what;
        // A killed process takes a moment to disappear, so it is given up to 100 times 10 ms,
        // about one second.
        for (int i = 0; i < 100 && running(helper); ++i) {
            std::this_thread::sleep_for(10ms);
        }
        EXPECT_FALSE(running(helper)) << c.what << ": the helper in its process group lives on";
    }
}

TEST(TrialRun, LeavesNothingRunningThatTheProgramStartedWhateverSessionItMovedTo) {
    testing::TempFolder folder;
    const std::string identity = std::string(kIdentifier) + " 1.2.0";
    // Notes its number in "left" beside the program, and stays.
    const std::string staying =
        "sh -c 'echo $$ > \"$0/left\"; exec sleep 30' \"$folder\" </dev/null >/dev/null 2>&1";
    struct Leaver {
        const char* what;
        std::string start;
    };
    const Leaver leavers[] = {
        {"a child in a session of its own", "setsid " + staying + " &"},
        {"a grandchild, forked twice, in a session of its own", "setsid --fork " + staying},
    };
    struct Outcome {
        const char* what;
        std::string end;  // of the script, after the answer
        std::chrono::seconds limit;
        std::string error;
    };
    // What was left behind must be gone however the trial ends, so both ways of leaving a process
    // are combined with these three endings.
    const Outcome outcomes[] = {
        {"passing", "", 2s, ""},
        {"failing", "exit 3", 2s, kDoesNotStart + "it ended with status 3"},
        {"out of time", "exec sleep 30", 1s, kDoesNotStart + "it was still running after 1 second"},
    };
    for (const Leaver& leaver : leavers) {
        for (const Outcome& outcome : outcomes) {
            SCOPED_TRACE(std::string(leaver.what) + ", " + outcome.what);
            std::filesystem::remove(folder / "left");
            // The script answers only once the file has content. The process to be left behind is
            // then sure to be running in its new session before the script ends.
            const auto program =
                write_script(folder, "program",
                             "folder=\"$(dirname \"$0\")\"\n" + leaver.start +
                                 "\nwhile [ ! -s \"$folder/left\" ]; do sleep 0.01; done\necho '" +
                                 identity + "'\n" + outcome.end);
            const auto tried = try_new_program(program, kIdentifier, "1.2.0", outcome.limit);
            EXPECT_EQ(tried.ok() ? "" : tried.error(), outcome.error);
            const std::string written = folder.read("left");
            pid_t left = 0;
            std::from_chars(written.data(), written.data() + written.size(), left);
            ASSERT_GT(left, 0) << "nothing was left";
            bool gone = false;
            // Signal 0 delivers nothing and just asks whether the process exists. ESRCH alone
            // counts as gone, so a zombie that nobody has collected still counts as left, unlike
            // in running().
            for (int i = 0; i < 100 && !(gone = ::kill(left, 0) != 0 && errno == ESRCH); ++i) {
                std::this_thread::sleep_for(10ms);
            }
            EXPECT_TRUE(gone) << "what the trial left lives on";
            // Ends the leftover process, so that a failed case does not leave a sleep behind for
            // the following ones.
            if (!gone) {
                ::kill(left, SIGKILL);
            }
        }
    }
}

// The trial runs under a fork of the caller, which must not keep the caller's descriptors open
// while the program runs.
TEST(TrialRun, HoldsNoneOfTheCallersDescriptors) {
    testing::TempFolder folder;
    int ends[2];
    // Close-on-exec makes the tried program drop both ends by itself, so a copy that stays open
    // can only belong to a fork that does not exec.
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    // The sleep keeps the trial going while the pipe is examined, between about 300 and 600 ms
    // after the start.
    const auto program =
        write_script(folder, "program", "sleep 1\necho '" + std::string(kIdentifier) + " 1.2.0'");
    std::thread trial([&] { EXPECT_TRUE(try_new_program(program, kIdentifier, "1.2.0").ok()); });
    // Gives the trial time to fork before the writing end is closed here. Closed earlier, there
    // would be no copy for the fork to hold, and the test would prove nothing.
    std::this_thread::sleep_for(300ms);
    ::close(ends[1]);
    // Once the last writing end is closed, poll reports a hang-up, which needs no request, and
    // returns 1. A copy still open would let it time out with 0.
    pollfd closed{ends[0], POLLIN, 0};
    EXPECT_EQ(::poll(&closed, 1, 300), 1) << "the pipe's other end is still open somewhere";
    trial.join();
    ::close(ends[0]);
}

TEST(TrialRun, WaitsOutACopyOfTheWritingDescriptorThatAnotherForkHolds) {
    testing::TempFolder folder;
    const auto path = folder / "program";
    // Linux refuses to execute a file that is open for writing, which is the state this test
    // brings about with a second process.
    const int writing = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0755);
    ASSERT_GE(writing, 0);
    const std::string program = testing::new_release_program();
    ASSERT_EQ(::write(writing, program.data(), program.size()),
              static_cast<ssize_t>(program.size()));
    // Another thread's fork, before its exec: it holds a copy of every descriptor for a moment.
    const pid_t fork_in_between = ::fork();
    ASSERT_GE(fork_in_between, 0);
    // The child does not exec, so close-on-exec has no effect and its copy stays open for 200 ms
    // after the parent has closed its own. It leaves through _exit to avoid running the test
    // program's cleanup a second time.
    if (fork_in_between == 0) {
        ::usleep(200 * 1000);
        ::_exit(0);
    }
    ::close(writing);
    // Starts while the child still holds the file open for writing, so the trial has to outlast
    // that and must not report the busy file as a failure.
    const auto tried = try_new_program(path, kIdentifier, "1.2.0");
    EXPECT_TRUE(tried.ok()) << tried.error();
    // Collects the child so that it does not remain as a zombie.
    int status = 0;
    ::waitpid(fork_in_between, &status, 0);
}

}  // namespace
}  // namespace cobblestrand::shell
