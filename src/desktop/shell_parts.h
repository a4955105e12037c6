// What a registered plug-in is built from once the window exists, and the factory that builds it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "config/app_context.h"
#include "shell/channels.h"
#include "shell/dialog_plugin.h"
#include "shell/opener_plugin.h"
#include "shell/page_session.h"
#include "shell/plugin.h"
#include "shell/resource_table.h"
#include "storage/store.h"

namespace cobblestrand::desktop {

struct ShellParts {
    const config::AppContext& context;
    shell::PageSession& session;
    shell::Channels& channels;
    shell::ResourceTable& resources;
    storage::StoreRegistry& stores;
    shell::DialogBackend& dialogs;
    shell::OpenerBackend& opener;
    // Fails, with this process going on, when the new one cannot start.
    std::function<Result<void, std::string>()> restart;
    // The program's own file as it was at start: an update replaces it, a restart runs it.
    const std::filesystem::path& program;
};

using PluginFactory = std::function<std::shared_ptr<shell::Plugin>(ShellParts&)>;

}  // namespace cobblestrand::desktop
