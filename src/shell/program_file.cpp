/*
 * Locates the running executable through /proc and swaps its file for new content by way of a
 * temporary file beside it. The order matters: content, mode, flush and close come first, then the
 * caller's check, and last the rename, so an error before that point leaves the program file
 * untouched. A failed step removes the temporary file and comes back as one line of text.
 */
#include "shell/program_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace cobblestrand::shell {
namespace {

// Takes the error number by value, because building the text can itself change errno.
Failure<std::string> failure(std::string_view what, int error) {
    std::string text = "Could not install the update: ";
    text.append(what).append(": ").append(std::strerror(error));
    return fail(std::move(text));
}

// One write may take only part of the content: if 4 of 10 bytes go out, the next round starts at
// the fifth with 6 left. On false, errno is still there for the caller to report.
bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        content.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

// A failed read gives an empty path, which `replace_program_file` refuses before it touches
// anything.
std::filesystem::path running_program_file() {
    std::error_code error;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program;
}

Result<void, std::string> replace_program_file(const std::filesystem::path& program,
                                               std::string_view content,
                                               const NewProgramCheck& check) {
    if (program.empty()) {
        return fail(std::string("Could not install the update: the program's own file is unknown"));
    }
    struct stat old_file {};
    if (::stat(program.c_str(), &old_file) != 0) {
        return failure(program.string(), errno);
    }
    // mkostemp overwrites the six X's in place, so from then on `temporary` holds the real name.
    // For /opt/app/shell the pattern is /opt/app/.shell.update-XXXXXX; sharing the folder matters
    // because a rename cannot cross file systems.
    std::string temporary =
        (program.parent_path() / ("." + program.filename().string() + ".update-XXXXXX")).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return failure("cannot write beside " + program.string(), errno);
    }
    const auto give_up = [&](std::string_view what) {
        // Saved first, since close and unlink may overwrite errno.
        const int error = errno;
        ::close(fd);
        ::unlink(temporary.c_str());
        return failure(what, error);
    };
    if (!write_all(fd, content)) {
        return give_up("writing the new program file");
    }
    // mkostemp creates the file with mode 0600, which cannot be executed. The mask drops the file
    // type bits: 0100755 becomes 0755.
    if (::fchmod(fd, old_file.st_mode & 07777) != 0) {
        return give_up("giving the new program file its permissions");
    }
    if (::fsync(fd) != 0) {
        return give_up("flushing the new program file");
    }
    // `give_up` is not used here because it would close the descriptor a second time. The close
    // has to come before `check`, as Linux refuses to execute a file that is open for writing.
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure("closing the new program file", error);
    }
    Result<void, std::string> checked;
    try {
        checked = check(std::filesystem::path(temporary));
    } catch (...) {
        ::unlink(temporary.c_str());
        throw;
    }
    if (!checked.ok()) {
        ::unlink(temporary.c_str());
        return checked;
    }
    if (::rename(temporary.c_str(), program.c_str()) != 0) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return failure("putting the new program file in place", error);
    }
    // The rename itself lasts only once the folder is on the disk too.
    const int folder = ::open(program.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or flush the folder is not reported: the new file is already in place.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return {};
}

}  // namespace cobblestrand::shell
