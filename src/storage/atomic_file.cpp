/*
 * Carries one result through write, flush, close and rename: the first failure is kept, and later
 * steps are skipped except for closing the descriptor, which happens either way.
 */
#include "storage/atomic_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "support/file_io.h"

namespace cobblestrand::storage {
namespace {

Result<void, std::string> write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(support::system_error_text(errno));
        }
        // A write may take only part: if 4096 of 10000 bytes go out, the next round offers the
        // remaining 5904. An interrupted call is repeated with the same rest.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return {};
}

}  // namespace

Result<void, std::string> write_file_atomically(const std::filesystem::path& path,
                                                std::string_view bytes) {
    std::string pattern = path.string() + ".XXXXXX";
    // mkostemp replaces the six X characters in place, so it needs a writable buffer ending in a
    // null byte.
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        return fail(support::system_error_text(errno));
    }
    Result<void, std::string> written = write_all(fd, bytes);
    // Flushed before the rename; otherwise a crash could leave the final name on a file whose
    // bytes never reached the disk.
    if (written.ok() && ::fsync(fd) != 0) {
        written = fail(support::system_error_text(errno));
    }
    if (::close(fd) != 0 && written.ok()) {
        written = fail(support::system_error_text(errno));
    }
    if (written.ok() && ::rename(temporary.data(), path.c_str()) != 0) {
        written = fail(support::system_error_text(errno));
    }
    if (!written.ok()) {
        ::unlink(temporary.data());
        return written;
    }
    // The rename itself must reach the disk too; a folder that cannot be synced (some file
    // systems refuse) leaves the file written all the same.
    const int folder = ::open(path.parent_path().empty() ? "." : path.parent_path().c_str(),
                              O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    return written;
}

}  // namespace cobblestrand::storage
