// Posting work to the GLib main loop that runs the window.
#pragma once

#include <atomic>
#include <memory>

#include "shell/main_thread.h"

namespace cobblestrand::desktop {

class GlibMainThread final : public shell::MainThread {
  public:
    void post(std::function<void()> task) override;
    // After the event loop has ended: tasks still queued or posted later are dropped unrun.
    void stop() { stopped_->store(true); }

  private:
    std::shared_ptr<std::atomic<bool>> stopped_ = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace cobblestrand::desktop
