#include "desktop/glib_main_thread.h"

#include <glib.h>

namespace cobblestrand::desktop {
namespace {

struct PostedTask {
    std::function<void()> task;
    std::shared_ptr<std::atomic<bool>> stopped;
};

}  // namespace

void GlibMainThread::post(std::function<void()> task) {
    if (stopped_->load()) {
        return;
    }
    // An idle source always runs later, also when posted from the main thread itself, so an
    // answer never arrives inside the call that asked for it.
    g_idle_add_full(
        G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            auto* posted = static_cast<PostedTask*>(data);
            if (!posted->stopped->load()) {
                posted->task();
            }
            return G_SOURCE_REMOVE;
        },
        new PostedTask{std::move(task), stopped_},
        [](gpointer data) { delete static_cast<PostedTask*>(data); });
}

}  // namespace cobblestrand::desktop
