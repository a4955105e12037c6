#include "shell/page_session.h"

namespace cobblestrand::shell {

PageSession::PageSession(MainThread& main_thread) : main_thread_(main_thread) {}

void PageSession::begin_new_page() {
    page_->fetch_add(1);
    for (const auto& listener : listeners_) {
        listener();
    }
}

PageNumber PageSession::current_page() const {
    return page_->load();
}

void PageSession::on_new_page(std::function<void()> listener) {
    listeners_.push_back(std::move(listener));
}

namespace {

void post_if_still_shown(MainThread& main_thread,
                         const std::shared_ptr<std::atomic<PageNumber>>& current, PageNumber page,
                         std::function<void()> task) {
    // The check runs on the main thread, where pages change, so a page that began after the post
    // still stops the task.
    main_thread.post([current, page, task = std::move(task)] {
        if (current->load() == page) {
            task();
        }
    });
}

}  // namespace

void PageSession::post_to_page(PageNumber page, std::function<void()> task) {
    post_if_still_shown(main_thread_, page_, page, std::move(task));
}

commands::ReplyHandle PageSession::reply_to_current_page(
    std::function<void(commands::Reply)> deliver) {
    auto answered = std::make_shared<std::atomic<bool>>(false);
    auto shared_deliver =
        std::make_shared<std::function<void(commands::Reply)>>(std::move(deliver));
    const PageNumber page = current_page();
    // The handle may outlive this session (a command still running when the window closes): it
    // holds only the main thread, which outlives every command, and the shared page number.
    return [&main_thread = main_thread_, current = page_, page, answered,
            shared_deliver](commands::Reply reply) {
        if (answered->exchange(true)) {
            return;  // a second answer to one call would reach a promise already settled
        }
        post_if_still_shown(main_thread, current, page,
                            [shared_deliver, reply = std::move(reply)]() mutable {
                                (*shared_deliver)(std::move(reply));
                            });
    };
}

}  // namespace cobblestrand::shell
