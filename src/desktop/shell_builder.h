// Assembles the desktop shell: the plug-ins in their order of registration, the handler of the
// program's own commands and the setup hook; `run` then builds the window with its web view from
// the application context and runs the GTK event loop until the window closes.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/command_handler.h"
#include "config/app_context.h"
#include "desktop/glib_main_thread.h"
#include "desktop/gtk_dialogs.h"
#include "shell/channels.h"
#include "shell/dialog_plugin.h"
#include "shell/opener_plugin.h"
#include "shell/page_session.h"
#include "shell/plugin.h"
#include "shell/resource_table.h"
#include "storage/store.h"

namespace cobblestrand::desktop {

// What a plug-in may be built from once the window exists.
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

// The registered plug-ins, in the order in which start-up registers them, each with its default
// settings.
PluginFactory opener_plugin();  // its link-click script is always installed
PluginFactory dialog_plugin();
PluginFactory store_plugin();
PluginFactory os_plugin();
PluginFactory updater_plugin();  // with the updater settings of the application context
PluginFactory process_plugin();

class ShellBuilder {
  public:
    ShellBuilder(GlibMainThread& main_thread, storage::StoreRegistry& stores,
                 FolderPicker& folder_picker);

    ShellBuilder& plugin(PluginFactory factory);
    ShellBuilder& invocation_handler(commands::CommandHandler& handler);
    // Runs once, after the application is built and before the event loop starts.
    ShellBuilder& setup(std::function<void()> hook);

    // The exit status: 0 once the window has closed; 1 with a message on standard error when
    // there is no display to open the window on.
    int run(const config::AppContext& context, int argc, char** argv);

  private:
    friend class Shell;

    GlibMainThread& main_thread_;
    storage::StoreRegistry& stores_;
    FolderPicker& folder_picker_;
    std::vector<PluginFactory> plugins_;
    commands::CommandHandler* commands_ = nullptr;
    std::function<void()> setup_;
};

}  // namespace cobblestrand::desktop
