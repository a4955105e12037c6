/*
 * Gives up root in a forked child, so the test process keeps its own rights, and brings the
 * check's result back as an exit status. Whatever the check changes in memory stays in the child.
 */
#include "test_support/unprivileged.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

namespace cobblestrand::testing {

void give_to_unprivileged_user(const std::string& path) {
    if (::geteuid() != 0) {
        return;
    }
    (void)::lchown(path.c_str(), kUnprivilegedUser, kUnprivilegedUser);
    if (std::filesystem::is_directory(path)) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
            (void)::lchown(entry.path().c_str(), kUnprivilegedUser, kUnprivilegedUser);
        }
    }
}

bool passes_unprivileged(const std::function<bool()>& check) {
    const pid_t child = ::fork();
    if (child < 0) {
        return false;
    }
    if (child == 0) {
        // The group goes first: once the user id is dropped, the process may no longer change its
        // group.
        if (::geteuid() == 0 &&
            (::setgid(kUnprivilegedUser) != 0 || ::setuid(kUnprivilegedUser) != 0)) {
            ::_exit(2);
        }
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) {
        return false;
    }
    // Exit 1 (check false), exit 2 (rights not dropped) and death by a signal all count as false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace cobblestrand::testing
