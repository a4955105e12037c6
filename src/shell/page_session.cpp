#include "shell/page_session.h"

namespace cobblestrand::shell {

PageSession::PageSession(MainThread& main_thread) : main_thread_(main_thread) {}

void PageSession::begin_new_page() {
    page_->fetch_add(1);
    for (const auto& listener : listeners_) {
        listener();
    }
}

PageNumber PageSession::current_page() const { return page_->load(); }

void PageSession::on_new_page(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }

void PageSession::post_to_page(PageNumber page, std::function<void()> task) {
    // The check runs on the main thread, where pages change, so a page that began after the post
    // still stops the task.
    main_thread_.post([current = page_, page, task = std::move(task)] {
        if (current->load() == page) {
            task();
        }
    });
}

commands::ReplyHandle PageSession::reply_to_current_page(std::function<void(commands::Reply)> deliver) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto shared_deliver = std::make_shared<std::function<void(commands::Reply)>>(std::move(deliver));
    const PageNumber page = current_page();
    return [this, page, answered, shared_deliver](commands::Reply reply) {
        if (answered->exchange(true)) {
            return;  // a second answer to one call would reach a promise already settled
        }
        post_to_page(page, [shared_deliver, reply = std::move(reply)]() mutable {
            (*shared_deliver)(std::move(reply));
        });
    };
}

}  // namespace cobblestrand::shell
