// Channels: how the shell pushes a stream of messages to a callback of the page (the updater's
// download progress, the window's drag-and-drop events). The page's bridge sends a channel in a
// call's arguments as {"__cobblestrandChannel": <id>}; messages reach its callback in the order
// they were sent, and never a later page that happens to reuse the id.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "shell/json.h"
#include "shell/page_session.h"

namespace cobblestrand::shell {

struct ChannelTarget {
    PageNumber page = 0;
    std::uint32_t id = 0;

    bool operator==(const ChannelTarget&) const = default;
};

// The channel id of an argument value, or nothing when the value is no channel.
std::optional<std::uint32_t> channel_id_of(const Json& value);

class Channels {
  public:
    // Runs a script in the page shown now; called on the main thread.
    using PageScriptRunner = std::function<void(const std::string& script)>;

    Channels(PageSession& session, PageScriptRunner run_script);

    ChannelTarget for_current_page(std::uint32_t id) const;

    // Callable from any thread.
    void send(const ChannelTarget& target, const Json& message);

  private:
    PageSession& session_;
    PageScriptRunner run_script_;
    std::mutex mutex_;
    std::map<std::pair<PageNumber, std::uint32_t>, std::uint64_t> next_index_;
};

}  // namespace cobblestrand::shell
