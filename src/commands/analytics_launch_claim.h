// The once-per-run claim behind the command claim_analytics_launch: the page counts a launch only
// when the claim answers true, which it does for its first call only. The start-up makes one for
// the program's run and hands it to the dispatcher; a page that loads again finds it taken.
#pragma once

#include <atomic>

namespace cobblestrand::commands {

class AnalyticsLaunchClaim {
  public:
    // True for the first call only, whichever thread makes it.
    bool claim() { return !claimed_.exchange(true); }

  private:
    std::atomic<bool> claimed_{false};
};

}  // namespace cobblestrand::commands
