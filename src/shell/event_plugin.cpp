/*
 * Keeps the listeners of the page shown now as a list of event name, id and channel. "listen" adds
 * an entry and answers its id, "unlisten" removes it, and emit goes through the list in the order
 * of listening and sends to the entries whose name matches. A new page empties the list, while ids
 * count on, so that an old id does not come to mean a new listener.
 */
#include "shell/event_plugin.h"

#include <algorithm>

#include "shell/plugin_arguments.h"

namespace cobblestrand::shell {

EventPlugin::EventPlugin(PageSession& session, Channels& channels) : channels_(channels) {
    // The callback keeps `this`, so the plug-in must outlive the session's use of it.
    session.on_new_page([this] { listeners_.clear(); });
}

bool EventPlugin::handle(std::string_view command, const Json& arguments,
                         commands::ReplyHandle& reply) {
    if (command == "listen") {
        const PluginArguments args("plugin:event|listen", arguments);
        auto event = args.text("event");
        auto handler = args.value("handler");
        if (!event.ok() || !handler.ok()) {
            reply(commands::Reply::refusal(!event.ok() ? event.error() : handler.error()));
            return true;
        }
        const auto channel = channel_id_of(handler.value());
        if (!channel) {
            reply(commands::Reply::refusal(args.wrong("handler", "a channel")));
            return true;
        }
        const std::uint64_t id = next_id_++;
        listeners_.push_back({std::move(event).value(), id, channels_.for_current_page(*channel)});
        reply(value_reply(id));
        return true;
    }
    if (command == "unlisten") {
        const PluginArguments args("plugin:event|unlisten", arguments);
        auto event = args.text("event");
        auto id = args.unsigned_integer("eventId");
        if (!event.ok() || !id.ok()) {
            reply(commands::Reply::refusal(!event.ok() ? event.error() : id.error()));
            return true;
        }
        // Id and name must both match: id 3 of one event, given with another event's name, removes
        // nothing. The answer is null either way, so a second unlisten is no error.
        std::erase_if(listeners_, [&](const Listener& listener) {
            return listener.id == id.value() && listener.event == event.value();
        });
        reply(value_reply(nullptr));
        return true;
    }
    return false;
}

void EventPlugin::emit(std::string_view event, const Json& payload) {
    for (const Listener& listener : listeners_) {
        if (listener.event == event) {
            channels_.send(
                listener.channel,
                Json{{"event", listener.event}, {"id", listener.id}, {"payload", payload}});
        }
    }
}

}  // namespace cobblestrand::shell
