/*
 * Tests how answers, events and channel messages travel from any thread to the page that asked for
 * them, and to no later page. Sending posts a task to FakeMainThread, which holds it until the
 * test calls run_pending; that gap lets a test reload the page or close the window at an exact
 * point. begin_new_page cuts off what belonged to the old page, both tasks already queued and
 * answers still to come. The Events fixture builds the event plugin and its channels on the same
 * session and collects the scripts they would run in the page.
 */
#include "shell/page_session.h"

#include <gtest/gtest.h>

#include "reply_capture.h"

#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "fake_main_thread.h"
#include "shell/channels.h"
#include "shell/event_plugin.h"

namespace cobblestrand::shell {
namespace {

using commands::Reply;

TEST(PageSession, RepliesFromWorkersArriveOnTheMainThreadOnce) {
    FakeMainThread main_thread;
    PageSession session(main_thread);
    std::vector<Reply> delivered;
    const std::thread::id main_id = std::this_thread::get_id();
    // The callback fills the vector without a lock, which is sound only because it runs in
    // run_pending on this thread.
    auto reply = session.reply_to_current_page([&](Reply r) {
        EXPECT_EQ(std::this_thread::get_id(), main_id);
        delivered.push_back(std::move(r));
    });
    std::thread worker([reply] {
        reply(Reply::value("1"));
        reply(Reply::value("2"));  // a second answer is dropped
    });
    worker.join();
    // The worker has finished, so an empty list shows that its answer was queued and not delivered
    // on the spot.
    EXPECT_TRUE(delivered.empty());
    main_thread.run_pending();
    EXPECT_EQ(delivered, std::vector<Reply>{Reply::value("1")});
}

TEST(PageSession, AReplyStartedBeforeAReloadNeverReachesTheNewPage) {
    FakeMainThread main_thread;
    PageSession session(main_thread);
    int delivered = 0;
    auto answered_after_reload = session.reply_to_current_page([&](Reply) { ++delivered; });
    auto answered_before_reload = session.reply_to_current_page([&](Reply) { ++delivered; });
    // Whether the page is still the same must be decided when the task runs; a check at the moment
    // of answering would let this one through.
    answered_before_reload(Reply::value("null"));  // posted, but not yet run when the page changes
    session.begin_new_page();
    answered_after_reload(Reply::value("null"));
    main_thread.run_pending();
    EXPECT_EQ(delivered, 0);

    // The reload ends only the old handles: a handle made after it delivers as usual.
    auto for_new_page = session.reply_to_current_page([&](Reply) { ++delivered; });
    for_new_page(Reply::value("null"));
    main_thread.run_pending();
    EXPECT_EQ(delivered, 1);
}

// What a pending answer holds of the web view may be released on the main thread only. A worker
// answers and keeps its copy of the handle until after the main thread has done its part, as a
// command's task does; `deliver` holds a witness that records the thread it dies on.
TEST(PageSession, APendingAnswerIsReleasedOnTheMainThreadHoweverItEnds) {
    struct Witness {
        std::mutex& mutex;
        std::vector<std::thread::id>& released_on;
        // Takes the lock because the witness could die on the worker's thread, which is what the
        // test looks for.
        ~Witness() {
            const std::lock_guard lock(mutex);
            released_on.push_back(std::this_thread::get_id());
        }
    };
    using Step = std::function<void(FakeMainThread&, std::unique_ptr<PageSession>&)>;
    const Step nothing = [](FakeMainThread&, std::unique_ptr<PageSession>&) {};
    const Step run = [](FakeMainThread& main, std::unique_ptr<PageSession>&) {
        main.run_pending();
    };
    const Step reload_then_run = [](FakeMainThread& main, std::unique_ptr<PageSession>& session) {
        session->begin_new_page();
        main.run_pending();
    };
    // The event loop ends before the session goes. The worker's later answer is then posted to a
    // stopped loop, and the fake drops that task on the worker's thread, so a task that owned the
    // callback would release it there.
    const Step close_window = [](FakeMainThread& main, std::unique_ptr<PageSession>& session) {
        main.stop();
        session.reset();
    };
    // The loop still runs here and the handle is still held, but the callback has to be released
    // on the main thread all the same.
    const Step end_session = [](FakeMainThread&, std::unique_ptr<PageSession>& session) {
        session.reset();
    };
    const struct {
        const char* ending;
        bool worker_answers;
        Step before_answer;  // on the main thread
        Step after_answer;   // on the main thread, while the worker still holds its handle
        int delivered;
    } cases[] = {
        {"delivered", true, nothing, run, 1},
        {"page reloaded before the answer ran", true, nothing, reload_then_run, 0},
        {"page reloaded before the worker answered", true, reload_then_run, run, 0},
        {"window closed while the command ran", true, close_window, nothing, 0},
        {"never answered", false, nothing, end_session, 0},
    };
    for (const auto& c : cases) {
        FakeMainThread main_thread;
        auto session = std::make_unique<PageSession>(main_thread);
        std::mutex mutex;
        std::vector<std::thread::id> released_on;
        int delivered = 0;
        commands::ReplyHandle handle;
        {
            // The inner block ends this local share, so the callback passed to the session holds
            // the only one left and the witness dies with it.
            auto witness = std::make_shared<Witness>(mutex, released_on);
            handle = session->reply_to_current_page([witness, &delivered](Reply) { ++delivered; });
        }
        std::promise<void> go;
        std::promise<void> answered;
        std::promise<void> main_done;
        // The handle is moved so that the worker holds it alone and this thread cannot be the one
        // that drops it last. The lambda is mutable because the worker clears it.
        std::thread worker([&, handle = std::move(handle)]() mutable {
            go.get_future().wait();
            if (c.worker_answers) {
                handle(Reply::value("null"));
            }
            // Set without an answer too, or the main thread would wait forever in the case that
            // never answers.
            answered.set_value();
            main_done.get_future().wait();
            // Dropped only after the main thread's step. If the handle kept the callback alive,
            // the witness would now record the worker's thread.
            handle = nullptr;
        });
        // The promises fix the order: first step, the worker's answer, second step, the worker's
        // release of its handle. Without them the threads could pass each other and a case would
        // not test the ending it names.
        c.before_answer(main_thread, session);
        go.set_value();
        answered.get_future().wait();
        c.after_answer(main_thread, session);
        main_done.set_value();
        worker.join();
        // Runs what the worker may have posted since the last step. With the session then gone as
        // well, nothing is left that could release the callback later.
        main_thread.run_pending();
        session.reset();

        EXPECT_EQ(delivered, c.delivered) << c.ending;
        // One entry with this thread's id means the witness died exactly once and in the right
        // place; an empty list would mean it is still held.
        EXPECT_EQ(released_on, std::vector{std::this_thread::get_id()}) << c.ending;
    }
}

class Events : public ::testing::Test {
  protected:
    std::string listen(std::uint32_t channel, std::string_view event) {
        std::string answer;
        // The reply writes to a local variable, so the plugin has to answer before handle returns.
        // The answer is the listener's id as text.
        commands::ReplyHandle reply = [&](Reply r) { answer = r.body; };
        const Json arguments = {{"event", event},
                                {"handler", {{"__cobblestrandChannel", channel}}}};
        EXPECT_TRUE(events.handle("listen", arguments, reply));
        return answer;
    }
    std::vector<std::string> run() {
        // Cleared first, so the result holds only the scripts of this run.
        scripts.clear();
        main_thread.run_pending();
        return scripts;
    }

    // The order of these members matters: each is built from ones above it, and they are destroyed
    // from the bottom up, so none outlives what it refers to.
    FakeMainThread main_thread;
    PageSession session{main_thread};
    std::vector<std::string> scripts;
    Channels channels{session, [this](const std::string& script) { scripts.push_back(script); }};
    EventPlugin events{session, channels};
};

TEST_F(Events, ListenersGetTheirEventsInOrderThroughTheirChannel) {
    EXPECT_EQ(listen(3, kDragDropEvent), "1");
    EXPECT_EQ(listen(4, kDragEnterEvent), "2");
    events.emit(kDragEnterEvent, {{"paths", {"/a.gpx"}}});
    events.emit(kDragDropEvent, {{"paths", {"/a.gpx"}}});
    events.emit(kDragDropEvent, nullptr);
    // In deliver, the first number is the channel and the second counts that channel's messages
    // from 0. Channel 4 starts at 0 with its own event, and channel 3 goes from 0 to 1 over its
    // two. Ids are given across events: 1 to the first listener, 2 to the second.
    EXPECT_EQ(
        run(),
        (std::vector<std::string>{
            R"(window.__COBBLESTRAND_BRIDGE__.deliver(4,0,{"event":"cobblestrand:drag-enter","id":2,"payload":{"paths":["/a.gpx"]}});)",
            R"(window.__COBBLESTRAND_BRIDGE__.deliver(3,0,{"event":"cobblestrand:drag-drop","id":1,"payload":{"paths":["/a.gpx"]}});)",
            R"(window.__COBBLESTRAND_BRIDGE__.deliver(3,1,{"event":"cobblestrand:drag-drop","id":1,"payload":null});)"}));

    std::string answer;
    commands::ReplyHandle reply = [&](Reply r) { answer = r.body; };
    events.handle("unlisten", {{"event", kDragDropEvent}, {"eventId", 1}}, reply);
    EXPECT_EQ(answer, "null");
    events.emit(kDragDropEvent, nullptr);
    EXPECT_TRUE(run().empty());
}

TEST_F(Events, ANewPageDropsTheOldPagesListenersAndChannelMessages) {
    listen(1, kDragDropEvent);
    events.emit(kDragDropEvent, "queued before the reload");
    // The target is taken before the reload and so belongs to the old page, although the new page
    // may use the number 1 as well.
    const ChannelTarget old_channel = channels.for_current_page(1);
    session.begin_new_page();
    // The new page's channel 1 is another channel: nothing meant for the old one reaches it.
    channels.send(old_channel, "sent after the reload");
    events.emit(kDragDropEvent, "emitted after the reload");
    // Three routes are closed at once: the event queued before the reload, the message to the old
    // target, and the event emitted while the new page has no listener yet.
    EXPECT_TRUE(run().empty());

    listen(1, kDragDropEvent);
    events.emit(kDragDropEvent, nullptr);
    EXPECT_EQ(run().size(), 1u);
}

TEST_F(Events, ListenNeedsAnEventNameAndAChannel) {
    std::optional<Reply> answer;
    commands::ReplyHandle reply = [&](Reply r) { answer = r; };
    // A plain number is no channel. The call still counts as handled, with a refusal as its
    // answer; false, as for "emit" below, means the plugin does not know the command.
    events.handle("listen", {{"event", kDragDropEvent}, {"handler", 5}}, reply);
    EXPECT_EQ(answer, Reply::refusal(
                          "Command plugin:event|listen: the argument handler must be a channel"));
    events.handle("listen", {{"handler", {{"__cobblestrandChannel", 1}}}}, reply);
    EXPECT_EQ(answer, Reply::refusal("Command plugin:event|listen needs the argument event"));
    EXPECT_FALSE(events.handle("emit", Json::object(), reply));
}

TEST(Channels, RecogniseOnlyTheBridgesChannelForm) {
    EXPECT_EQ(channel_id_of(Json{{"__cobblestrandChannel", 7}}), 7u);
    // A channel is an object with that one key and a number that fits 32 bits unsigned. 4294967296
    // is one more than the largest such number and must be turned down, as cutting it to 32 bits
    // would make it channel 0.
    for (const Json& value :
         {Json(7), Json{{"__cobblestrandChannel", -1}}, Json{{"__cobblestrandChannel", "7"}},
          Json{{"__cobblestrandChannel", 4294967296ULL}},
          Json{{"__cobblestrandChannel", 1}, {"extra", 1}}, Json(nullptr)}) {
        EXPECT_EQ(channel_id_of(value), std::nullopt) << value.dump();
    }
}

}  // namespace
}  // namespace cobblestrand::shell
