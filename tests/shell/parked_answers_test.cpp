/*
 * Tests the store that keeps answers for a page under ids. The tests build a session over a fake
 * main thread, park bodies and take them back by the id that park returned. Taking a body removes
 * it, and beginning a new page on the session empties the store, after which it can be used again.
 */
#include "shell/parked_answers.h"

#include <gtest/gtest.h>

#include "fake_main_thread.h"

namespace cobblestrand::shell {
namespace {

TEST(ParkedAnswers, GivesEachBodyOnceToWhoeverNamesItsId) {
    FakeMainThread main_thread;
    PageSession session(main_thread);
    ParkedAnswers parked(session);
    const std::string first = parked.park(std::string(100'000, 'a'));
    const std::string second = parked.park("[2]");
    EXPECT_NE(first, second);
    EXPECT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << first;
    EXPECT_EQ(parked.count(), 2u);

    EXPECT_EQ(parked.take(second), commands::Reply::value("[2]"));
    EXPECT_EQ(parked.take(second), std::nullopt);
    // The wrong ids are an empty one, one a character short, one a character long and one already
    // spent. None may disturb the body still parked under first.
    for (const std::string& wrong : {std::string(), first.substr(1), first + "0", second}) {
        EXPECT_EQ(parked.take(wrong), std::nullopt) << wrong;
    }
    EXPECT_EQ(parked.take(first), commands::Reply::value(std::string(100'000, 'a')));
    EXPECT_EQ(parked.count(), 0u);
}

TEST(ParkedAnswers, ANewPageDropsWhatTheOldOneLeft) {
    FakeMainThread main_thread;
    PageSession session(main_thread);
    ParkedAnswers parked(session);
    const std::string old_page = parked.park("[1]");
    session.begin_new_page();
    EXPECT_EQ(parked.count(), 0u);
    EXPECT_EQ(parked.take(old_page), std::nullopt);

    const std::string new_page = parked.park("[3]");
    EXPECT_EQ(parked.take(new_page), commands::Reply::value("[3]"));
}

}  // namespace
}  // namespace cobblestrand::shell
