// The registry of the 22 commands and the dispatcher that runs them: two are answered at once on
// the calling thread, every other one runs as a task on the dispatcher's worker threads.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "commands/analytics_launch_claim.h"
#include "commands/command_handler.h"
#include "state/guarded_app_state.h"
#include "support/thread_pool.h"

namespace cobblestrand::commands {

// At least two, so that the settings import, which waits for the user's folder choice on its
// worker, never holds up the track commands.
inline constexpr std::size_t kCommandWorkers = 4;

class Dispatcher final : public CommandHandler {
  public:
    // `analytics_launch` answers claim_analytics_launch; it belongs to the program's run and outlives
    // the dispatcher. `migrate_direct_data` runs the settings import on a worker thread; without
    // one the command is refused.
    Dispatcher(AnalyticsLaunchClaim& analytics_launch, std::function<Reply()> migrate_direct_data,
               std::size_t workers = kCommandWorkers);
    ~Dispatcher() override;

    bool dispatch(std::string_view command, std::string arguments_json, ReplyHandle reply) override;
    void answer_point_lists_as_columns(std::optional<std::size_t> from_points) override;

    // Whether `command` is one of the 22 names (matched byte for byte).
    static bool is_command(std::string_view command);

  private:
    state::GuardedAppState state_;
    AnalyticsLaunchClaim& analytics_launch_;
    std::function<Reply()> migrate_direct_data_;
    // The fewest points an answer of point lists needs to be answered as columns; the most a
    // size_t holds: never.
    std::atomic<std::size_t> columns_from_points_;
    support::ThreadPool workers_;  // last: its threads end before the state goes
};

std::unique_ptr<Dispatcher> create_dispatcher(AnalyticsLaunchClaim& analytics_launch,
                                              std::function<Reply()> migrate_direct_data);

}  // namespace cobblestrand::commands
