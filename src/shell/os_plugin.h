// The "os" plug-in's queries that the page uses: the platform and the user's locale.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "shell/plugin.h"

namespace cobblestrand::shell {

class OsPlugin final : public Plugin {
  public:
    using LocaleLookup = std::function<std::optional<std::string>()>;

    explicit OsPlugin(LocaleLookup locale) : locale_(std::move(locale)) {}

    std::string_view key() const override { return "os"; }
    // platform -> "linux"; locale -> a BCP 47 tag such as "de-DE", or null
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

  private:
    LocaleLookup locale_;
};

}  // namespace cobblestrand::shell
