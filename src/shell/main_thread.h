// Handing work to the thread that runs the window's event loop.
#pragma once

#include <functional>

namespace cobblestrand::shell {

class MainThread {
  public:
    virtual ~MainThread() = default;

    // Callable from any thread: runs `task` on the main thread later, in the order posted. Once
    // the event loop has ended, tasks no longer run.
    virtual void post(std::function<void()> task) = 0;
};

}  // namespace cobblestrand::shell
