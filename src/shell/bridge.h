// The one entry of every call of the page: plug-in commands are checked against the access list
// and handed to their plug-in, the program's own commands go to the command handler, and a
// command nobody takes is refused with "Command {} not found".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "commands/command_handler.h"
#include "config/access_list.h"
#include "shell/plugin.h"

namespace cobblestrand::shell {

class Bridge {
  public:
    Bridge(const config::AccessList& access_list, commands::CommandHandler& commands);

    void add_plugin(std::shared_ptr<Plugin> plugin);

    // Main thread. `reply` is answered exactly once, now or later, from any thread.
    void invoke(std::string_view command, std::string arguments_json,
                const config::CallOrigin& origin, commands::ReplyHandle reply);

  private:
    void invoke_plugin(std::string_view command_key, const std::string& arguments_json,
                       commands::ReplyHandle& reply);

    const config::AccessList& access_list_;
    commands::CommandHandler& commands_;
    std::map<std::string, std::shared_ptr<Plugin>, std::less<>> plugins_;
};

}  // namespace cobblestrand::shell
