// Which document the web view shows, so that an answer meant for one page never reaches the
// next: every call and every channel belongs to the page that was shown when it was made.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "commands/reply.h"
#include "shell/main_thread.h"

namespace cobblestrand::shell {

using PageNumber = std::uint64_t;

class PageSession {
  public:
    explicit PageSession(MainThread& main_thread);
    // Main thread: the answers still outstanding are dropped here.
    ~PageSession();
    PageSession(const PageSession&) = delete;
    PageSession& operator=(const PageSession&) = delete;

    // Main thread: the view starts loading a new document (a reload included). Everything still
    // on its way to the old one is dropped from now on, and the listeners run.
    void begin_new_page();
    PageNumber current_page() const;
    // Runs in `begin_new_page`, on the main thread, after the page number has changed.
    void on_new_page(std::function<void()> listener);

    // Runs `task` on the main thread unless a new page has begun since `page` (also when the
    // new page begins while the task is waiting). Callable from any thread.
    void post_to_page(PageNumber page, std::function<void()> task);

    // Main thread: a reply handle for a call of the page shown now. The handle is callable from
    // any thread: `deliver` runs on the main thread, once, and only while that page is still
    // shown. `deliver` itself stays on the main thread: it is kept here until it has run, the page
    // has changed or the session ends, and the handle carries only the call's number, so that
    // what `deliver` holds (the web view's reply object) is never released on another thread. The
    // handle stays safe to call after the session is gone, as long as the main thread object
    // lives.
    commands::ReplyHandle reply_to_current_page(std::function<void(commands::Reply)> deliver);

  private:
    using CallNumber = std::uint64_t;
    using PendingCalls = std::map<CallNumber, std::function<void(commands::Reply)>>;

    MainThread& main_thread_;
    std::shared_ptr<std::atomic<PageNumber>> page_ = std::make_shared<std::atomic<PageNumber>>(1);
    // Owned here alone: a handle reaches it through a weak pointer, locked on the main thread
    // only, so the table and what it holds are always destroyed there.
    std::shared_ptr<PendingCalls> pending_calls_ = std::make_shared<PendingCalls>();
    CallNumber next_call_ = 1;
    std::vector<std::function<void()>> listeners_;
};

}  // namespace cobblestrand::shell
