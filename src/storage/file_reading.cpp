/*
 * Opens first and then examines the descriptor instead of the path, so the type check concerns the
 * very file that is read.
 */
#include "storage/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "storage/system_error_text.h"

namespace cobblestrand::storage {

Result<std::optional<std::string>, std::string> read_regular_file_if_present(
    const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        // Only a missing path counts as "nothing there"; a file that may not be opened, for
        // example, is an error.
        if (errno == ENOENT) {
            return std::optional<std::string>();
        }
        return fail(system_error_text(errno));
    }
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        // Saved because close may overwrite errno.
        const int error = errno;
        ::close(fd);
        return fail(system_error_text(error));
    }
    if (!S_ISREG(status.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(status.st_mode) ? system_error_text(EISDIR)
                                            : path.filename().string() + " is not a regular file");
    }
    std::string content;
    char buffer[16 * 1024];
    while (true) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count == 0)
            break;
        if (count < 0) {
            if (errno == EINTR)
                continue;
            const int error = errno;
            ::close(fd);
            return fail(system_error_text(error));
        }
        // Grows by what each read returned, up to 16384 bytes: 40000 bytes can arrive as 16384,
        // 16384 and 7232, and a read of 0 then ends the loop.
        content.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(fd);
    return std::optional<std::string>(std::move(content));
}

}  // namespace cobblestrand::storage
