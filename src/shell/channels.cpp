/*
 * Sends numbered messages to callbacks of the page. A target pairs a channel id with the page it
 * belongs to, and each target counts its own messages from 0. The mutex guards the counters, which
 * threads share; the script text is built outside the lock and posted through the session.
 */
#include "shell/channels.h"

#include "support/number_text.h"

namespace cobblestrand::shell {

std::optional<std::uint32_t> channel_id_of(const Json& value) {
    // An object with further members is ordinary data, even if one of them has the channel's name.
    if (!value.is_object() || value.size() != 1) {
        return std::nullopt;
    }
    const auto member = value.find("__cobblestrandChannel");
    const auto id = member == value.end() ? std::nullopt : as_unsigned(*member);
    if (!id || *id > UINT32_MAX) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(*id);
}

Channels::Channels(PageSession& session, PageScriptRunner run_script)
    : session_(session), run_script_(std::move(run_script)) {
    // Counters of earlier pages are of no use once a new page starts, since `send` turns their
    // targets away.
    session_.on_new_page([this] {
        const std::lock_guard lock(mutex_);
        next_index_.clear();
    });
}

ChannelTarget Channels::for_current_page(std::uint32_t id) const {
    return {session_.current_page(), id};
}

void Channels::send(const ChannelTarget& target, const Json& message) {
    // The index lets the page put messages back in order should two threads' posts cross.
    std::uint64_t index = 0;
    {
        const std::lock_guard lock(mutex_);
        // Checked under the lock, so a target of an earlier page uses up no index and leaves no
        // counter behind.
        if (target.page != session_.current_page()) {
            return;
        }
        index = next_index_[{target.page, target.id}]++;
    }
    std::string script = "window.__COBBLESTRAND_BRIDGE__.deliver(";
    support::append_integer(script, static_cast<std::uint64_t>(target.id));
    script.push_back(',');
    support::append_integer(script, index);
    script.push_back(',');
    script.append(to_json_text(message));
    script.append(");");
    session_.post_to_page(target.page, [this, script = std::move(script)] { run_script_(script); });
}

}  // namespace cobblestrand::shell
