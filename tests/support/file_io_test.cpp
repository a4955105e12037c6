/*
 * Exercises whole-file reading and replacement against a real file system, including pipes,
 * sockets, devices, missing permissions and full disks. Most tests build their files in the
 * fixture's temporary folder, call the function, then check three things: the exact error text,
 * the content left in the target, and the number of entries in the folder. That last count reveals
 * a temporary file left behind. Cases that depend on permissions run their call through an
 * unprivileged helper, and the full-disk cases mount a small file system of their own.
 */
#include "support/file_io.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <set>

#include "test_support/small_file_system.h"
#include "test_support/temp_folder.h"
#include "test_support/unprivileged.h"

namespace cobblestrand::support {
namespace {

namespace fs = std::filesystem;

// Files are set up with put(), a plain stream, so that the starting content does not depend on the
// replacement code under test. get() reads back through read_whole_file and expects it to succeed.
class FileIo : public ::testing::Test {
  protected:
    std::string path(const std::string& name) const { return temp_.file(name); }
    static void put(const std::string& path, const std::string& content) {
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string get(const std::string& path) { return read_whole_file(path).value(); }
    // Counts direct entries without descending into folders. A symbolic link counts as one entry.
    std::size_t entries() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    // Must stay declared before folder_, which binds a reference to this object's path; members
    // are initialized in order of declaration.
    testing::TempFolder temp_;
    const fs::path& folder_ = temp_.path();
};

TEST_F(FileIo, SystemTextsAreEnglishWhateverTheLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the string that the pointer refers to.
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_ALL, "de_DE.UTF-8");  // may not exist; the text must not depend on it anyway
    EXPECT_EQ(system_error_text(ENOENT), "No such file or directory (os error 2)");
    EXPECT_EQ(system_error_text(EACCES), "Permission denied (os error 13)");
    EXPECT_EQ(system_error_text(EISDIR), "Is a directory (os error 21)");
    std::setlocale(LC_ALL, saved.c_str());
}

TEST_F(FileIo, ReadAnswersTheSystemTextsAndRefusesWhatIsNotAFile) {
    put(path("track.gpx"), "<gpx/>");
    EXPECT_EQ(get(path("track.gpx")), "<gpx/>");
    // Reading follows a symbolic link to the regular file behind it.
    fs::create_symlink(path("track.gpx"), path("link.gpx"));
    EXPECT_EQ(get(path("link.gpx")), "<gpx/>");

    EXPECT_EQ(read_whole_file(path("missing.gpx")).error(),
              "No such file or directory (os error 2)");
    EXPECT_EQ(read_whole_file(folder_.string()).error(), "Is a directory (os error 21)");
    // A regular file used as a folder gives ENOTDIR, not the ENOENT of a missing name.
    EXPECT_EQ(read_whole_file(path("track.gpx") + "/inner.gpx").error(),
              "Not a directory (os error 20)");
    // The length is passed explicitly because construction from a plain C string would stop at the
    // NUL and leave just "a". The system calls would cut the name there too, and so could reach a
    // different file.
    EXPECT_EQ(read_whole_file(std::string("a\0b.gpx", 7)).error(),
              "file name contained an unexpected NUL byte");

    // A pipe without a writer would block a plain open or read forever.
    ASSERT_EQ(::mkfifo(path("pipe.gpx").c_str(), 0600), 0);
    EXPECT_EQ(read_whole_file(path("pipe.gpx")).error(),
              "pipe.gpx is not a regular file (a pipe, socket or device)");
    // /dev/zero never reaches an end of file, so the refusal has to come before any attempt to
    // read it whole.
    EXPECT_EQ(read_whole_file("/dev/zero").error(),
              "zero is not a regular file (a pipe, socket or device)");
    // Here a missing file is a success that holds no value, whereas read_whole_file reports it as
    // an error.
    EXPECT_EQ(read_whole_file_if_present(path("missing.json")).value(), std::nullopt);
    EXPECT_EQ(read_whole_file_if_present(path("track.gpx")).value(), "<gpx/>");
}

// Files under /proc report a size of 0 although they have content. A reader that took its length
// from stat would return an empty string here.
TEST_F(FileIo, ReadTakesFilesThatReportNoSize) {
    const auto content = read_whole_file("/proc/self/status");
    ASSERT_TRUE(content.ok());
    EXPECT_NE(content.value().find("Name:"), std::string::npos);
}

TEST_F(FileIo, ReplaceCreatesAndReplacesWholeContentLeavingNoTemporaryFile) {
    ASSERT_TRUE(replace_file_content(path("out.gpx"), "first version, longer").ok());
    EXPECT_EQ(get(path("out.gpx")), "first version, longer");
    // The second content is shorter than the first, so a tail left over from the old one would
    // show in the comparison.
    ASSERT_TRUE(replace_file_content(path("out.gpx"), "second").ok());
    EXPECT_EQ(get(path("out.gpx")), "second");
    ASSERT_TRUE(replace_file_content(path("empty.gpx"), "").ok());
    EXPECT_EQ(get(path("empty.gpx")), "");
    // The two entries are out.gpx and empty.gpx; a third would be a leftover temporary file.
    EXPECT_EQ(entries(), 2u);
}

TEST_F(FileIo, ReplaceKeepsPermissionsAndSymbolicLinks) {
    put(path("real.gpx"), "old");
    ::chmod(path("real.gpx").c_str(), 0640);
    fs::create_directories(folder_ / "links");
    // The link target is relative, so it has to be resolved from the folder "links" and not from
    // the working directory of the process.
    fs::create_symlink("../real.gpx", folder_ / "links" / "link.gpx");

    ASSERT_TRUE(replace_file_content(path("links/link.gpx"), "new").ok());
    // Renaming a new file onto the link's own path would turn the link into a regular file and
    // leave real.gpx with the old content.
    EXPECT_TRUE(fs::is_symlink(folder_ / "links" / "link.gpx"));
    EXPECT_EQ(get(path("real.gpx")), "new");
    struct stat info {};
    ASSERT_EQ(::stat(path("real.gpx").c_str(), &info), 0);
    // The mask drops the file type bits. A replacement made as a new file has its own mode, so
    // 0640 survives only if it is carried over.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Four targets that cannot be written: a missing parent, a file used as a parent, a folder, and a
// name with a NUL. The checks at the end prove that none of them altered keep.gpx or left an entry
// behind.
TEST_F(FileIo, ReplaceRefusesWithTheSystemTextsAndLeavesTheTargetAlone) {
    put(path("keep.gpx"), "precious");
    EXPECT_EQ(replace_file_content(path("no/such/folder/out.gpx"), "x").error(),
              "No such file or directory (os error 2)");
    EXPECT_EQ(replace_file_content(path("keep.gpx") + "/out.gpx", "x").error(),
              "Not a directory (os error 20)");
    EXPECT_EQ(replace_file_content(folder_.string(), "x").error(), "Is a directory (os error 21)");
    EXPECT_EQ(replace_file_content(std::string("o\0.gpx", 6), "x").error(),
              "file name contained an unexpected NUL byte");
    EXPECT_EQ(get(path("keep.gpx")), "precious");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileIo, ReplaceRefusesWhatIsNotARegularFileAtOnceWithoutWritingToIt) {
    // Two pipes cover two ways to go wrong: opening a pipe for writing blocks while it has no
    // reader, and with a reader the open succeeds and bytes could be delivered.
    ASSERT_EQ(::mkfifo(path("read.gpx").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(path("unread.gpx").c_str(), 0600), 0);
    fs::create_symlink(path("read.gpx"), path("link.gpx"));
    const int socket_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socket_path = path("socket.gpx");
    // Strictly smaller, so that at least one zero byte of the cleared address remains after the
    // copied path as its terminator.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(::bind(socket_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(socket_fd, 1), 0);
    // A reader that holds the pipe open and never reads; the other pipe's reader is gone.
    const int reader = ::open(path("read.gpx").c_str(), O_RDONLY | O_NONBLOCK);
    // O_NONBLOCK lets the reading end open although no writer exists; without it the test itself
    // would wait here.
    ASSERT_GE(reader, 0);
    // Taken after the pipes, the link and the socket exist, so any later difference comes from the
    // calls under test.
    const std::size_t entries_before = entries();

    // The refusal names the last component of the path as given: the link case reports link.gpx,
    // not the pipe it leads to.
    const struct {
        std::string target;
        std::string refusal;
    } cases[] = {
        {path("read.gpx"), "read.gpx is not a regular file (a pipe, socket or device)"},
        {path("unread.gpx"), "unread.gpx is not a regular file (a pipe, socket or device)"},
        {path("link.gpx"), "link.gpx is not a regular file (a pipe, socket or device)"},
        {socket_path, "socket.gpx is not a regular file (a pipe, socket or device)"},
        {"/dev/null", "null is not a regular file (a pipe, socket or device)"},
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        const auto result = replace_file_content(c.target, "<gpx/>");
        // The time limit catches a call that waits for a while and then gives up, which the error
        // text alone would not show.
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << c.target;
        ASSERT_FALSE(result.ok()) << c.target;
        EXPECT_EQ(result.error(), c.refusal);
    }
    char byte = 0;
    // On this non-blocking end, read returns 0 when no writer has the pipe open and -1 when one
    // does but sent nothing. A result of 1 would mean that content got through.
    EXPECT_LE(::read(reader, &byte, 1), 0) << "bytes reached the pipe";
    EXPECT_EQ(entries(), entries_before);
    ::close(reader);
    ::close(socket_fd);
}

// Renaming over a file needs write permission on the folder, not on the file. The folder stays
// writable here, so the refusal has to follow from the target's own mode 0444.
TEST_F(FileIo, ReplaceRefusesAReadOnlyTargetAndLeavesIt) {
    put(path("locked.gpx"), "precious");
    ::chmod(path("locked.gpx").c_str(), 0444);
    testing::give_to_unprivileged_user(folder_.string());
    const std::string target = path("locked.gpx");
    // Root passes permission checks regardless of the mode bits, so the call has to run without
    // those privileges. The outcome is judged inside the lambda, which hands back just a bool.
    EXPECT_TRUE(testing::passes_unprivileged([&] {
        const auto result = replace_file_content(target, "x");
        return !result.ok() && result.error() == "Permission denied (os error 13)";
    }));
    EXPECT_EQ(get(target), "precious");
    EXPECT_EQ(entries(), 1u);
}

// Writing in place would truncate the old content before the new one is safe, so a folder that
// takes no new file refuses the replacement even of a file that could be written.
TEST_F(FileIo, ReplaceRefusesWhereTheFolderTakesNoNewFileAndLeavesTheTarget) {
    put(path("out.gpx"), "old");
    testing::give_to_unprivileged_user(folder_.string());
    ::chmod(folder_.c_str(), 0555);
    const std::string target = path("out.gpx");
    EXPECT_TRUE(testing::passes_unprivileged([&] {
        const auto result = replace_file_content(target, "new");
        return !result.ok() && result.error() == "Permission denied (os error 13)";
    }));
    ::chmod(folder_.c_str(), 0755);
    // Read after the folder's mode is back at 0755, outside the unprivileged call.
    EXPECT_EQ(get(target), "old");
    EXPECT_EQ(entries(), 1u);
}

// A name near the file system's limit leaves no room for the temporary file's prefix and suffix
// unless that name is shortened; the file must still be replaced whole, by a new file.
TEST_F(FileIo, ReplaceTakesNamesNearTheLimitThroughATemporaryFileToo) {
    // 125 characters of two bytes make 250 bytes. The usual limit of 255 counts bytes, not
    // characters, and a cut at an odd offset would split one of them.
    std::string accented;
    for (int i = 0; i < 125; ++i) {
        accented += "\xC3\xA9";  // é, two bytes
    }
    const std::string ascii = std::string(246, 'l') + ".gpx";
    // The last name fills all 255 bytes, so not even one byte could be added to it.
    for (const std::string& name : {ascii, accented, std::string(255, 'm')}) {
        SCOPED_TRACE(name.size());
        put(path(name), "old");
        struct stat before {};
        ASSERT_EQ(::stat(path(name).c_str(), &before), 0);

        ASSERT_TRUE(replace_file_content(path(name), "new content").ok());
        EXPECT_EQ(get(path(name)), "new content");
        struct stat after {};
        ASSERT_EQ(::stat(path(name).c_str(), &after), 0);
        // The old file still exists while its replacement is written, so the new one must have
        // another inode number. Writing in place would keep the number.
        EXPECT_NE(after.st_ino, before.st_ino) << "written in place";
        EXPECT_EQ(entries(), 1u);
        // Clears the folder so that the next name again expects exactly one entry.
        fs::remove(path(name));
    }
}

// A set makes two listings comparable, since directory iteration has no fixed order.
std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

// On a file system with no block or no inode left, the replacement fails before the old content
// is touched, also for a name whose temporary file needs a shortened name.
TEST(FileIoOnAFullDisk, AFailedReplaceLeavesTheOldFileWholeAndNothingBesideIt) {
    enum class UsedUp { Blocks, Inodes };
    const std::string long_name = std::string(246, 'l') + ".gpx";
    const struct {
        const char* label;
        std::string name;
        UsedUp used_up;
    } cases[] = {
        {"no free block", "track.gpx", UsedUp::Blocks},
        {"no free inode", "track.gpx", UsedUp::Inodes},
        {"250-byte name, no free block", long_name, UsedUp::Blocks},
        {"250-byte name, no free inode", long_name, UsedUp::Inodes},
    };
    // Several pages each, so that a fragment of the new content could not pass for the old one.
    const std::string old_content(3 * 4096 + 17, 'o');
    // 64 KiB would fit on the empty 256 KiB file system, so the failure below is due to the space
    // used up beforehand.
    const std::string new_content(16 * 4096, 'n');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case gets a fresh file system, so the filler of one case cannot affect the next.
        testing::SmallFileSystem disk("size=256k,nr_inodes=32,mode=0700");
        if (!disk.mounted()) {
            // Skipping returns from the whole test, so the remaining cases do not run either.
            GTEST_SKIP() << disk.failure();
        }
        ASSERT_TRUE(replace_file_content(disk.file(c.name), old_content).ok());
        // The two shortages strike at different steps: without a free inode the temporary file
        // cannot be created, without a free block it can be created but not filled.
        if (c.used_up == UsedUp::Blocks) {
            disk.use_up_blocks("filler");
        } else {
            disk.use_up_inodes("filler-");
        }
        // Listed after the filling, so the filler files belong to both listings and only a
        // leftover of the failed replacement would differ.
        const std::set<std::string> names_before = names_in(disk.path());

        const auto result = replace_file_content(disk.file(c.name), new_content);
        // error() is asked for only on failure; an unexpected success shows up as "replaced" in
        // the message.
        EXPECT_EQ(result.ok() ? "replaced" : result.error(),
                  "No space left on device (os error 28)");
        EXPECT_EQ(read_whole_file(disk.file(c.name)).value(), old_content);
        EXPECT_EQ(names_in(disk.path()), names_before);
    }
}

// Mode 0000 denies reading even to the owner, though not to root, hence the unprivileged call.
TEST_F(FileIo, ReadAnswersPermissionDenied) {
    put(path("secret.gpx"), "x");
    ::chmod(path("secret.gpx").c_str(), 0000);
    testing::give_to_unprivileged_user(folder_.string());
    const std::string target = path("secret.gpx");
    EXPECT_TRUE(testing::passes_unprivileged([&] {
        const auto result = read_whole_file(target);
        return !result.ok() && result.error() == "Permission denied (os error 13)";
    }));
}

}  // namespace
}  // namespace cobblestrand::support
