// The "event" plug-in: the page listens to events of the window (the drag-and-drop events) with a
// channel, and the shell emits them to every listener of the page shown now.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "shell/channels.h"
#include "shell/plugin.h"

namespace cobblestrand::shell {

// The window's drag-and-drop events. "enter" and "drop" carry {"paths": [...], "position":
// {"x", "y"}} with full paths, "over" carries {"position"}, "leave" null.
inline constexpr std::string_view kDragEnterEvent = "cobblestrand:drag-enter";
inline constexpr std::string_view kDragOverEvent = "cobblestrand:drag-over";
inline constexpr std::string_view kDragDropEvent = "cobblestrand:drag-drop";
inline constexpr std::string_view kDragLeaveEvent = "cobblestrand:drag-leave";

class EventPlugin final : public Plugin {
  public:
    EventPlugin(PageSession& session, Channels& channels);

    std::string_view key() const override { return "event"; }
    // listen {event, handler: channel} -> the listener's id; unlisten {event, eventId} -> null.
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

    // Main thread: sends {"event", "id", "payload"} to each listener of `event`.
    void emit(std::string_view event, const Json& payload);

  private:
    struct Listener {
        std::string event;
        std::uint64_t id;
        ChannelTarget channel;
    };

    Channels& channels_;
    std::vector<Listener> listeners_;  // of the page shown now
    std::uint64_t next_id_ = 1;
};

}  // namespace cobblestrand::shell
