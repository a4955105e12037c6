// The "store" plug-in: the page's access to the settings stores by bare file name. It opens them
// through the same registry as the settings import, so both work on one store per file.
#pragma once

#include <map>
#include <string>

#include "shell/plugin.h"
#include "shell/resource_table.h"
#include "storage/store.h"

namespace cobblestrand::shell {

class StorePlugin final : public Plugin {
  public:
    StorePlugin(storage::StoreRegistry& registry, ResourceTable& resources);

    std::string_view key() const override { return "store"; }
    // load {path} -> rid; get_store {path} -> rid or null; get {rid, key} -> [value, exists];
    // set {rid, key, value}; has and delete {rid, key} -> boolean; clear, reset, reload, save
    // {rid}; keys, values, entries, length {rid}.
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

  private:
    // Opening a file that is open already answers the same handle.
    ResourceId handle_for(const std::string& file_name, std::shared_ptr<storage::Store> store);
    commands::Reply on_store(std::string_view command, storage::Store& store,
                             const Json& arguments);

    storage::StoreRegistry& registry_;
    ResourceTable& resources_;
    std::map<std::string, ResourceId> handles_;
};

}  // namespace cobblestrand::shell
