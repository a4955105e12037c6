/*
 * Turns the dispatcher's callback replies into plain return values, by blocking on a future that
 * the callback fulfils.
 */
#include "test_support/command_caller.h"

#include <gtest/gtest.h>

#include <future>

namespace cobblestrand::testing {

// The member is only bound by reference here; the constructor delegated to builds it before the
// dispatcher, following declaration order.
CommandCaller::CommandCaller(std::function<commands::Reply()> migrate_direct_data)
    : CommandCaller(own_analytics_launch_, std::move(migrate_direct_data)) {}

CommandCaller::CommandCaller(commands::AnalyticsLaunchClaim& analytics_launch,
                             std::function<commands::Reply()> migrate_direct_data)
    : dispatcher_(commands::create_dispatcher(analytics_launch, std::move(migrate_direct_data))) {}

commands::Reply CommandCaller::call(std::string_view command, std::string_view arguments_json) {
    // The callback shares ownership of the promise, so it can be copied and can run on another
    // thread.
    auto promise = std::make_shared<std::promise<commands::Reply>>();
    auto answer = promise->get_future();
    const bool taken = dispatcher_->dispatch(
        command, std::string(arguments_json),
        [promise](commands::Reply reply) { promise->set_value(std::move(reply)); });
    if (!taken) {
        return commands::Reply::refusal("not taken");
    }
    // Blocks until the callback runs, so a command that was taken must reply.
    return answer.get();
}

std::string CommandCaller::value(std::string_view command, std::string_view arguments_json) {
    commands::Reply reply = call(command, arguments_json);
    EXPECT_EQ(reply.kind, commands::ReplyKind::Value)
        << command << " " << arguments_json << ": " << reply.body;
    return reply.kind == commands::ReplyKind::Value ? reply.body : std::string();
}

}  // namespace cobblestrand::testing
