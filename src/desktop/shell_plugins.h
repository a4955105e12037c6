// Installs the plug-ins that the page calls through the bridge: the shell's built-in ones first
// (events, fed by the window's file drop; paths; resources), then the registered ones in their
// order of registration, each built from the shell's parts.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <webkit2/webkit2.h>

#include "commands/command_handler.h"
#include "desktop/file_drop.h"
#include "desktop/shell_parts.h"
#include "shell/bridge.h"
#include "shell/channels.h"
#include "shell/event_plugin.h"

namespace cobblestrand::desktop {

// What the plug-ins are made from: the shell's parts but the channels, which come with them.
struct PluginInputs {
    const config::AppContext& context;
    shell::PageSession& session;
    shell::ResourceTable& resources;
    storage::StoreRegistry& stores;
    shell::DialogBackend& dialogs;
    shell::OpenerBackend& opener;
    std::function<Result<void, std::string>()> restart;
    const std::filesystem::path& program;
    commands::CommandHandler& commands;  // the program's own commands, behind the plug-ins'
    const std::vector<PluginFactory>& registered;
};

// In the order they go: the bridge and the file drop before the events and their channels.
struct ShellPlugins {
    std::unique_ptr<shell::Channels> channels;  // the page's channels, run as scripts in `view`
    std::shared_ptr<shell::EventPlugin> events;
    std::unique_ptr<shell::Bridge> bridge;
    std::unique_ptr<FileDrop> file_drop;
};

ShellPlugins install_plugins(WebKitWebView* view, const PluginInputs& inputs);

}  // namespace cobblestrand::desktop
