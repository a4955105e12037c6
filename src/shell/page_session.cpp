#include "shell/page_session.h"

namespace cobblestrand::shell {

PageSession::PageSession(MainThread& main_thread) : main_thread_(main_thread) {}

PageSession::~PageSession() { pending_calls_->clear(); }

void PageSession::begin_new_page() {
    page_->fetch_add(1);
    // Every call still waiting belongs to the old page.
    pending_calls_->clear();
    for (const auto& listener : listeners_) {
        listener();
    }
}

PageNumber PageSession::current_page() const { return page_->load(); }

void PageSession::on_new_page(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
}

void PageSession::post_to_page(PageNumber page, std::function<void()> task) {
    // The check runs on the main thread, where pages change, so a page that began after the post
    // still stops the task.
    main_thread_.post([current = page_, page, task = std::move(task)] {
        if (current->load() == page) {
            task();
        }
    });
}

commands::ReplyHandle PageSession::reply_to_current_page(
    std::function<void(commands::Reply)> deliver) {
    const CallNumber call = next_call_++;
    pending_calls_->emplace(call, std::move(deliver));
    // The handle may outlive this session (a command still running when the window closes): it
    // holds only the main thread, which outlives every command, and a weak pointer to the table.
    return [&main_thread = main_thread_, calls = std::weak_ptr(pending_calls_),
            call](commands::Reply reply) {
        main_thread.post([calls, call, reply = std::move(reply)]() mutable {
            const auto pending = calls.lock();
            if (!pending) {
                return;  // the session has ended
            }
            const auto found = pending->find(call);
            if (found == pending->end()) {
                return;  // answered already, or the page has changed
            }
            auto deliver = std::move(found->second);
            pending->erase(found);
            deliver(std::move(reply));
        });
    };
}

}  // namespace cobblestrand::shell
