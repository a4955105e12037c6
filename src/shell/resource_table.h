// Handles ("rid") through which the page refers to objects that live in the shell, such as an
// open store, and the "resources" plug-in whose `close` releases one.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "shell/plugin.h"

namespace cobblestrand::shell {

using ResourceId = std::uint32_t;

class Resource {
  public:
    virtual ~Resource() = default;
};

class ResourceTable {
  public:
    ResourceId add(std::shared_ptr<Resource> resource);
    bool close(ResourceId id);  // whether the id was in use

    template <typename T>
    std::shared_ptr<T> get(ResourceId id) const {
        const auto found = resources_.find(id);
        return found == resources_.end() ? nullptr : std::dynamic_pointer_cast<T>(found->second);
    }

    // "The handle {} is not in use": the text for an unknown rid.
    static std::string unknown_text(std::uint64_t id);

  private:
    std::map<ResourceId, std::shared_ptr<Resource>> resources_;
    ResourceId next_id_ = 1;
};

class ResourcesPlugin final : public Plugin {
  public:
    explicit ResourcesPlugin(ResourceTable& table) : table_(table) {}

    std::string_view key() const override { return "resources"; }
    // close {rid} -> null
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

  private:
    ResourceTable& table_;
};

}  // namespace cobblestrand::shell
