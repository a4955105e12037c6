// A main thread for tests: posted tasks wait until the test runs them.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "shell/main_thread.h"

namespace cobblestrand::shell {

class FakeMainThread final : public MainThread {
  public:
    void post(std::function<void()> task) override {
        const std::lock_guard lock(mutex_);
        if (!stopped_) {
            tasks_.push_back(std::move(task));
        }
        // else the task is dropped unrun, on the caller's thread, as after the real event loop
    }

    // The event loop has ended: tasks still queued are dropped, later posts too.
    void stop() {
        std::deque<std::function<void()>> dropped;
        const std::lock_guard lock(mutex_);
        stopped_ = true;
        dropped.swap(tasks_);
    }

    // Runs every task posted so far and those they post; answers how many ran.
    int run_pending() {
        int ran = 0;
        while (true) {
            std::function<void()> task;
            {
                const std::lock_guard lock(mutex_);
                if (tasks_.empty()) return ran;
                task = std::move(tasks_.front());
                tasks_.pop_front();
            }
            task();
            ++ran;
        }
    }

  private:
    std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
    bool stopped_ = false;
};

}  // namespace cobblestrand::shell
