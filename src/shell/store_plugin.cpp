/*
 * Answers the page's commands on settings stores. `load` and `get_store` turn a path into a number
 * from the shared resource table, and the other commands find their store again by that number.
 * Saving and reloading are handed to the file worker, which replies later, while the rest are
 * answered before `handle` returns. A refused command still returns true, because it was
 * recognised; false means that the command is not one of this plug-in's.
 */
#include "shell/store_plugin.h"

#include <algorithm>
#include <array>

#include "shell/plugin_arguments.h"
#include "support/number_text.h"

namespace cobblestrand::shell {
namespace {

// Gives a store the `Resource` base that the table holds. The lookup casts to this type, so a rid
// that belongs to another kind of resource yields null instead of being used as a store.
struct StoreResource final : Resource {
    explicit StoreResource(std::shared_ptr<storage::Store> s) : store(std::move(s)) {}
    std::shared_ptr<storage::Store> store;
};

std::string command_key(std::string_view command) { return "plugin:store|" + std::string(command); }

std::string too_deep_text(std::string_view key) {
    std::string text = "The value of ";
    text.append(key).append(" nests deeper than the ");
    support::append_integer(text, static_cast<std::int64_t>(storage::kMaxSettingNesting));
    text += " levels that a settings file keeps";
    return text;
}

// The commands that need a rid. Checking this list first lets an unknown command return false
// instead of being refused for a missing rid. `on_store` relies on it too: whatever it does not
// recognise it answers as "length", so a name added here needs its own branch.
constexpr std::array<std::string_view, 12> kStoreCommands{"get",     "set",    "has",    "delete",
                                                          "clear",   "reset",  "keys",   "values",
                                                          "entries", "length", "reload", "save"};

}  // namespace

// The registry and the table are kept by reference and must outlive the plug-in.
StorePlugin::StorePlugin(storage::StoreRegistry& registry, ResourceTable& resources,
                         FileWorker file_worker)
    : registry_(registry), resources_(resources), file_worker_(std::move(file_worker)) {}

ResourceId StorePlugin::handle_for(const std::string& file_name,
                                   std::shared_ptr<storage::Store> store) {
    // A remembered number counts only while the table still has a store under it, since the page
    // can close it through the "resources" plug-in, which does not touch `handles_`. If "a.json"
    // got 1 and 1 was closed, loading it again adds a new resource and overwrites the stale entry.
    if (const auto open = handles_.find(file_name);
        open != handles_.end() && resources_.get<StoreResource>(open->second) != nullptr) {
        return open->second;
    }
    const ResourceId id = resources_.add(std::make_shared<StoreResource>(std::move(store)));
    handles_[file_name] = id;
    return id;
}

bool StorePlugin::handle(std::string_view command, const Json& arguments,
                         commands::ReplyHandle& reply) {
    const std::string key = command_key(command);
    const PluginArguments args(key, arguments);
    if (command == "load" || command == "get_store") {
        auto path = args.text("path");
        if (!path.ok()) {
            reply(commands::Reply::refusal(path.error()));
            return true;
        }
        if (command == "get_store") {
            // A store that is not found is answered with null, not with a refusal as a failed
            // `load` is.
            auto store = registry_.find(path.value());
            reply(store ? value_reply(handle_for(path.value(), std::move(store)))
                        : value_reply(nullptr));
            return true;
        }
        auto store = registry_.open(path.value());
        reply(store.ok() ? value_reply(handle_for(path.value(), std::move(store).value()))
                         : commands::Reply::refusal(store.error()));
        return true;
    }
    if (std::find(kStoreCommands.begin(), kStoreCommands.end(), command) == kStoreCommands.end()) {
        return false;
    }
    auto rid = args.unsigned_integer("rid");
    if (!rid.ok()) {
        reply(commands::Reply::refusal(rid.error()));
        return true;
    }
    // A rid beyond 32 bits, a closed one and one of another kind all become null here and get the
    // same refusal. Without the range test the cast would turn 4294967298 into 2.
    const auto resource = rid.value() > UINT32_MAX
                              ? nullptr
                              : resources_.get<StoreResource>(static_cast<ResourceId>(rid.value()));
    if (!resource) {
        reply(commands::Reply::refusal(ResourceTable::unknown_text(rid.value())));
        return true;
    }
    if (command == "save" || command == "reload") {
        // The task may run after `handle` has returned, so it captures its own copies. The
        // shared_ptr keeps the store alive even if the page closes the rid meanwhile, and the
        // command is reduced to a bool because its string_view may no longer point at valid text.
        file_worker_([store = resource->store, reload = command == "reload", reply] {
            auto done = reload ? store->reload() : store->save();
            reply(done.ok() ? value_reply(nullptr) : commands::Reply::refusal(done.error()));
        });
        return true;
    }
    reply(on_store(command, *resource->store, arguments));
    return true;
}

commands::Reply StorePlugin::on_store(std::string_view command, storage::Store& store,
                                      const Json& arguments) {
    const PluginArguments args(command_key(command), arguments);
    if (command == "get" || command == "has" || command == "delete" || command == "set") {
        auto key = args.text("key");
        if (!key.ok()) {
            return commands::Reply::refusal(key.error());
        }
        if (command == "get") {
            auto value = store.get(key.value());
            // The second element tells a stored null from an absent key: [null, true] against
            // [null, false].
            return value_reply(
                Json::array({value ? std::move(*value) : Json(nullptr), value.has_value()}));
        }
        if (command == "has") {
            return value_reply(store.has(key.value()));
        }
        if (command == "delete") {
            return value_reply(store.remove(key.value()));
        }
        // Null is a value like any other here, so only a missing member is refused.
        auto value = args.value("value");
        if (!value.ok()) {
            return commands::Reply::refusal(value.error());
        }
        // A save would write it, and the next start would read the whole file as empty.
        if (storage::nests_too_deeply_for_a_setting(value.value())) {
            return commands::Reply::refusal(too_deep_text(key.value()));
        }
        store.set(key.value(), std::move(value).value());
        return value_reply(nullptr);
    }
    if (command == "clear" || command == "reset") {
        store.clear();  // the program's stores have no defaults to reset to
        return value_reply(nullptr);
    }
    if (command == "keys") {
        return value_reply(store.keys());
    }
    if (command == "values") {
        return value_reply(store.values());
    }
    if (command == "entries") {
        Json entries = Json::array();
        // The reply is an array of pairs, such as [["theme", "dark"], ["zoom", 2]], not an object.
        for (auto& [key, value] : store.entries()) {
            entries.push_back(Json::array({key, std::move(value)}));
        }
        return value_reply(entries);
    }
    return value_reply(store.length());  // "length", the last of them
}

}  // namespace cobblestrand::shell
