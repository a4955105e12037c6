#include "test_support/small_file_system.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cobblestrand::testing {

SmallFileSystem::SmallFileSystem(const std::string& options) {
    if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC,
                options.c_str()) == 0) {
        mounted_ = true;
    } else {
        failure_ = std::string("cannot mount a tmpfs here: ") + std::strerror(errno);
    }
}

SmallFileSystem::~SmallFileSystem() {
    // A file still open somewhere keeps the mount busy; detaching it then still lets the
    // temporary folder be removed.
    if (mounted_ && ::umount2(folder_.path().c_str(), 0) != 0) {
        ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
}

void SmallFileSystem::use_up_blocks(std::string_view name) const {
    if (!mounted_) {
        return;  // never fill the disk the temporary folder is on
    }
    const int fd = ::open(file(name).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    const std::string page(4096, 'f');
    while (::write(fd, page.data(), page.size()) > 0) {
    }
    // The last page may have gone in part; single bytes take what is left of it.
    while (::write(fd, "f", 1) > 0) {
    }
    ::close(fd);
}

void SmallFileSystem::use_up_inodes(std::string_view prefix) const {
    if (!mounted_) {
        return;
    }
    for (int number = 0;; ++number) {
        const int fd = ::open(file(std::string(prefix) + std::to_string(number)).c_str(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            return;
        }
        ::close(fd);
    }
}

}  // namespace cobblestrand::testing
