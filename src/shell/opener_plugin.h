// The "opener" plug-in: opening an address with the desktop's default handler, within the
// opener's scope, and showing a file in the desktop's file manager.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "config/access_list.h"
#include "error/result.h"
#include "shell/plugin.h"

namespace cobblestrand::shell {

class OpenerBackend {
  public:
    using Done = std::function<void(Result<void, std::string>)>;

    virtual ~OpenerBackend() = default;
    virtual Result<void, std::string> open_url(const std::string& url) = 0;
    // Main thread; returns at once, without waiting for the file manager. `done` runs on the main
    // thread, now or later.
    virtual void reveal(const std::vector<std::string>& paths, Done done) = 0;
};

// "Not allowed to open url " + url, or nothing when the opener's scope allows `url`.
std::optional<std::string> opener_scope_refusal(const config::AccessList& list,
                                                std::string_view url);

class OpenerPlugin final : public Plugin {
  public:
    OpenerPlugin(const config::AccessList& list, OpenerBackend& backend)
        : list_(list), backend_(backend) {}

    std::string_view key() const override { return "opener"; }
    // open_url {url}; reveal_item_in_dir {paths: [path]}
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

  private:
    const config::AccessList& list_;
    OpenerBackend& backend_;
};

}  // namespace cobblestrand::shell
