/*
 * Gives shared objects numbers and lets the page release them by number. Closing drops the table's
 * own share of an object, so code that still holds a shared_ptr to it keeps it alive.
 */
#include "shell/resource_table.h"

#include "shell/plugin_arguments.h"
#include "support/number_text.h"

namespace cobblestrand::shell {

// Numbers count up from 1 and closing one does not free it for the next `add`, so a stale rid does
// not land on a newer object.
ResourceId ResourceTable::add(std::shared_ptr<Resource> resource) {
    const ResourceId id = next_id_++;
    resources_.emplace(id, std::move(resource));
    return id;
}

bool ResourceTable::close(ResourceId id) { return resources_.erase(id) > 0; }

std::string ResourceTable::unknown_text(std::uint64_t id) {
    std::string text = "The handle ";
    support::append_integer(text, id);
    text.append(" is not in use");
    return text;
}

bool ResourcesPlugin::handle(std::string_view command, const Json& arguments,
                             commands::ReplyHandle& reply) {
    if (command != "close") {
        return false;
    }
    auto id = PluginArguments("plugin:resources|close", arguments).unsigned_integer("rid");
    if (!id.ok()) {
        // The range is tested before the cast: 4294967297 would otherwise become 1 and close
        // someone else's handle.
        reply(commands::Reply::refusal(id.error()));
    } else if (id.value() > UINT32_MAX || !table_.close(static_cast<ResourceId>(id.value()))) {
        reply(commands::Reply::refusal(ResourceTable::unknown_text(id.value())));
    } else {
        reply(value_reply(nullptr));
    }
    return true;
}

}  // namespace cobblestrand::shell
