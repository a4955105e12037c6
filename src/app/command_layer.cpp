#include "app/command_layer.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace cobblestrand::app {
namespace {

// Stands in for the command dispatcher until the command bodies are built: it answers the two
// immediate commands, runs the settings import on a thread of its own (the folder picker waits
// on the main thread meanwhile) and knows no open track.
class InterimCommands final : public commands::CommandHandler {
  public:
    explicit InterimCommands(std::function<commands::Reply()> migrate)
        : migrate_(std::move(migrate)) {}
    ~InterimCommands() override {
        for (std::thread& worker : workers_) {
            worker.join();
        }
    }

    bool dispatch(std::string_view command, std::string arguments_json,
                  commands::ReplyHandle reply) override {
        if (command == "claim_analytics_launch") {
            static std::atomic<bool> claimed{false};
            reply(commands::Reply::value(claimed.exchange(true) ? "false" : "true"));
        } else if (command == "self_updates_enabled") {
            reply(commands::Reply::value("true"));
        } else if (command == "migrate_direct_data") {
            const std::lock_guard lock(mutex_);
            workers_.emplace_back([this, reply = std::move(reply)] { reply(migrate_()); });
        } else if (command == "get_track_data") {
            const auto arguments = nlohmann::json::parse(arguments_json, nullptr, false);
            const auto id = arguments.is_object() ? arguments.find("trackId") : arguments.end();
            if (!arguments.is_object() || id == arguments.end() || !id->is_string()) {
                reply(
                    commands::Reply::refusal("Command get_track_data needs the argument trackId"));
            } else {
                reply(commands::Reply::error(
                    error::AppError::track_not_found(id->get<std::string>())));
            }
        } else {
            return false;
        }
        return true;
    }

  private:
    std::function<commands::Reply()> migrate_;
    std::mutex mutex_;
    std::vector<std::thread> workers_;
};

}  // namespace

std::unique_ptr<commands::CommandHandler> create_command_handler(
    std::function<commands::Reply()> migrate_direct_data) {
    return std::make_unique<InterimCommands>(std::move(migrate_direct_data));
}

}  // namespace cobblestrand::app
