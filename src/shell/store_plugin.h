// The "store" plug-in: the page's access to the settings stores by bare file name. It opens them
// through the same registry as the settings import, so both work on one store per file.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "shell/plugin.h"
#include "shell/resource_table.h"
#include "storage/store.h"

namespace cobblestrand::shell {

class StorePlugin final : public Plugin {
  public:
    // Runs each task off the main thread, one after another in the order they were given.
    using FileWorker = std::function<void(std::function<void()>)>;

    StorePlugin(storage::StoreRegistry& registry, ResourceTable& resources, FileWorker file_worker);

    std::string_view key() const override { return "store"; }
    // load {path} -> rid; get_store {path} -> rid or null; get {rid, key} -> [value, exists];
    // set {rid, key, value}; has and delete {rid, key} -> boolean; clear, reset, reload, save
    // {rid}; keys, values, entries, length {rid}. Save and reload touch the file: they run on the
    // file worker, so that the window goes on while the disk works, and answer from there.
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

  private:
    // Opening a file that is open already answers the same handle.
    ResourceId handle_for(const std::string& file_name, std::shared_ptr<storage::Store> store);
    commands::Reply on_store(std::string_view command, storage::Store& store,
                             const Json& arguments);

    storage::StoreRegistry& registry_;
    ResourceTable& resources_;
    FileWorker file_worker_;
    std::map<std::string, ResourceId> handles_;
};

}  // namespace cobblestrand::shell
