// Calls commands through the real dispatcher and waits for each answer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"

namespace cobblestrand::testing {

class CommandCaller {
  public:
    // With a claim of its own, as if it were a run of the program.
    explicit CommandCaller(std::function<commands::Reply()> migrate_direct_data = {});
    // With the claim of a run that `analytics_launch` stands for, which outlives the caller.
    explicit CommandCaller(commands::AnalyticsLaunchClaim& analytics_launch,
                           std::function<commands::Reply()> migrate_direct_data = {});

    // The reply of one call; a name the dispatcher does not take answers a refusal
    // "not taken".
    commands::Reply call(std::string_view command, std::string_view arguments_json = "{}");

    // The JSON text of a successful reply; a failure fails the test and answers "".
    std::string value(std::string_view command, std::string_view arguments_json = "{}");

    commands::Dispatcher& dispatcher() { return *dispatcher_; }

  private:
    commands::AnalyticsLaunchClaim own_analytics_launch_;  // before the dispatcher, which uses it
    std::unique_ptr<commands::Dispatcher> dispatcher_;
};

}  // namespace cobblestrand::testing
