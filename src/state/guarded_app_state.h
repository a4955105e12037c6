// The application state behind its one mutex. Every command that reads or changes open tracks
// takes the lock once, through with_lock, and builds its result before the lock is released.
#pragma once

#include <mutex>
#include <utility>

#include "state/app_state.h"

namespace cobblestrand::state {

class GuardedAppState {
  public:
    template <typename Work>
    auto with_lock(Work&& work) {
        std::lock_guard lock(mutex_);
        return std::forward<Work>(work)(state_);
    }

  private:
    std::mutex mutex_;
    AppState state_;
};

}  // namespace cobblestrand::state
