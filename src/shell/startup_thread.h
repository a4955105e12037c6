// The short-lived thread on which start-up builds the application context.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace cobblestrand::shell {

inline constexpr std::size_t kStartupStackBytes = 8 * 1024 * 1024;
inline constexpr int kContextFailureStatus = 101;

struct StartupFailure {
    int exit_status;
    std::string message;  // one line for standard error
};

// Runs `build` on a new thread named "app-context" with a stack of `stack_bytes` and waits for it.
// Nothing when it completed; a failure when the thread could not be started or `build` threw.
std::optional<StartupFailure> run_on_startup_thread(const std::function<void()>& build,
                                                    std::size_t stack_bytes = kStartupStackBytes);

}  // namespace cobblestrand::shell
