// Runs a check as an unprivileged user, so that permission failures can be tested also where
// the tests run as root (as in CI).
#pragma once

#include <functional>
#include <string>

namespace cobblestrand::testing {

// The user id the check runs under ("nobody").
inline constexpr unsigned kUnprivilegedUser = 65534;

// Hands `path` (and, for a folder, everything in it) to the unprivileged user.
void give_to_unprivileged_user(const std::string& path);

// Runs `check` in a child process that has dropped to the unprivileged user (when started as
// root); true when the check returned true.
bool passes_unprivileged(const std::function<bool()>& check);

}  // namespace cobblestrand::testing
