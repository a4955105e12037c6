/*
 * Checks two things the shell needs before a page command can run: a build step on a thread with a
 * large stack, and the text format between page and program. The thread tests look at where the
 * build ran and how a failure comes back as an exit status and a message. The protocol tests go
 * from the page's JSON message to its parsed parts, then from a reply to its one-letter encoding,
 * and end with the token that the page script carries.
 */
#include <pthread.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>

#include "shell/bridge_protocol.h"
#include "shell/page_scripts.h"
#include "shell/startup_thread.h"

namespace cobblestrand::shell {
namespace {

TEST(StartupThread, BuildsOnItsOwnThreadWithAnEightMebibyteStack) {
    std::size_t stack = 0;
    std::thread::id builder;
    // The locals are written on the other thread and read here without a lock, so the call may
    // return only after the build has ended.
    const auto failure = run_on_startup_thread([&] {
        pthread_attr_t attributes;
        // Asks the running thread for its real attributes, a GNU extension; the object it fills
        // has to be destroyed again.
        pthread_getattr_np(pthread_self(), &attributes);
        pthread_attr_getstacksize(&attributes, &stack);
        pthread_attr_destroy(&attributes);
        builder = std::this_thread::get_id();
    });
    EXPECT_FALSE(failure);
    EXPECT_GE(stack, 8u * 1024 * 1024);
    EXPECT_NE(builder, std::this_thread::get_id());
}

TEST(StartupThread, ReportsAFailedBuildAndAThreadThatCannotStart) {
    // An exception that left a thread's function would end the process, so it has to come back as
    // a failure value.
    const auto build_failed =
        run_on_startup_thread([] { throw std::runtime_error("out of memory"); });
    ASSERT_TRUE(build_failed);
    EXPECT_EQ(build_failed->exit_status, 101);
    EXPECT_EQ(build_failed->message, "error while creating the application context: out of memory");

    // No system gives a thread a stack of most of the address space.
    const auto no_thread = run_on_startup_thread([] {}, std::size_t{1} << 62);
    ASSERT_TRUE(no_thread);
    EXPECT_NE(no_thread->exit_status, 0);
    // Only the start is compared; the reason after it is left open.
    EXPECT_TRUE(no_thread->message.starts_with("unable to create thread with 8MiB stack: "))
        << no_thread->message;
}

TEST(BridgeProtocol, ReadsThePagesMessages) {
    auto message =
        parse_page_message(R"({"token":"t","cmd":"import_file","args":{"path":"/a.gpx"}})");
    ASSERT_TRUE(message.ok());
    EXPECT_EQ(message.value().token, "t");
    EXPECT_EQ(message.value().command, "import_file");
    EXPECT_EQ(message.value().arguments_json, R"({"path":"/a.gpx"})");
    // Missing arguments become an empty object, so the text handed on is an object in either case.
    EXPECT_EQ(parse_page_message(R"({"token":"t","cmd":"list_files"})").value().arguments_json,
              "{}");

    EXPECT_EQ(parse_page_message(R"({"token":"t","cmd":"x","args":[1]})").error(),
              "The arguments of x must be a JSON object");
    // An empty id means that the message named none; an id given as empty text is refused below,
    // so the two cannot be confused.
    EXPECT_EQ(message.value().answer_id, "");
    EXPECT_EQ(parse_page_message(R"({"token":"t","cmd":"x","answer":"0af9"})").value().answer_id,
              "0af9");
    // The id goes on to the web process extension: hexadecimal digits, of a bounded length.
    for (std::string_view answer : {R"("")", R"("0A")", R"("1 2")", R"("../x")", "7", "null"}) {
        // The samples are spliced in as raw JSON, which lets 7 and null stand for values that are
        // not text. "0A" fails because of its capital letter, while "0af9" passed above.
        const std::string text = R"({"token":"t","cmd":"x","answer":)" + std::string(answer) + "}";
        EXPECT_EQ(parse_page_message(text).error(),
                  "The message of the page names no answer it can wait for")
            << answer;
    }
    const std::string longest(kMaxAnswerIdLength, 'f');
    EXPECT_TRUE(
        parse_page_message(R"({"token":"t","cmd":"x","answer":")" + longest + R"("})").ok());
    EXPECT_FALSE(
        parse_page_message(R"({"token":"t","cmd":"x","answer":")" + longest + R"(0"})").ok());
    for (std::string_view text : {"", "[]", R"({"cmd":"x"})", R"({"token":"t","cmd":5})"}) {
        EXPECT_FALSE(parse_page_message(text).ok()) << text;
    }
}

// Printing the arguments back recursed once per level: a message of a few hundred kilobytes from
// any sender overflowed the stack before its token was looked at.
TEST(BridgeProtocol, RefusesMessagesNestedTooDeeplyBeforeParsingThem) {
    // The message object and args add two levels: 998 brackets make 1000 levels and pass, 999 make
    // 1001 and are refused.
    const auto nested = [](std::size_t levels) {
        return R"({"token":"t","cmd":"store_set","args":{"value":)" + std::string(levels, '[') +
               std::string(levels, ']') + "}}";
    };
    const auto deepest = parse_page_message(nested(998));
    ASSERT_TRUE(deepest.ok());
    EXPECT_EQ(deepest.value().arguments_json,
              R"({"value":)" + std::string(998, '[') + std::string(998, ']') + "}");
    for (const std::size_t levels : {200'000, 999}) {
        const auto refused = parse_page_message(nested(levels));
        ASSERT_FALSE(refused.ok()) << levels;
        EXPECT_EQ(refused.error(), "The message of the page is nested too deeply");
    }
}

TEST(BridgeProtocol, EncodesTheThreeKindsOfAnswer) {
    // The first letter tells the kind, v, e or r, and the rest is the body unchanged.
    EXPECT_EQ(encode_reply(commands::Reply::value("[1]")), "v[1]");
    EXPECT_EQ(encode_reply(commands::Reply::error(error::AppError::track_not_found("track_9"))),
              R"(e{"TrackNotFound":"track_9"})");
    EXPECT_EQ(encode_reply(commands::Reply::refusal("Command x not found")),
              "rCommand x not found");
}

TEST(BridgeProtocol, TokensAreFreshSecrets) {
    const std::string a = new_bridge_token();
    const std::string b = new_bridge_token();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);
    EXPECT_TRUE(tokens_equal(a, a));
    EXPECT_FALSE(tokens_equal(a, b));
    // The first 31 of the 32 characters match, so a comparison that stopped at the shorter length
    // would wrongly succeed.
    EXPECT_FALSE(tokens_equal(a, a.substr(0, 31)));
    const std::string script = bridge_script(a);
    EXPECT_NE(script.find("'" + a + "'"), std::string::npos);
    EXPECT_NE(script.find("messageHandlers.cobblestrand"), std::string::npos);
}

}  // namespace
}  // namespace cobblestrand::shell
