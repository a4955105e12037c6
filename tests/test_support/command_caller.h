// Calls commands through the real dispatcher and waits for each answer.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "commands/dispatcher.h"

namespace cobblestrand::testing {

class CommandCaller {
public:
    explicit CommandCaller(std::function<commands::Reply()> migrate_direct_data = {});

    // The reply of one call; a name the dispatcher does not take answers a refusal
    // "not taken".
    commands::Reply call(std::string_view command, std::string_view arguments_json = "{}");

    // The JSON text of a successful reply; a failure fails the test and answers "".
    std::string value(std::string_view command, std::string_view arguments_json = "{}");

    commands::Dispatcher& dispatcher() { return *dispatcher_; }

private:
    std::unique_ptr<commands::Dispatcher> dispatcher_;
};

}  // namespace cobblestrand::testing
