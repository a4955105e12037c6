// Assembles the desktop shell: the plug-ins in their order of registration, the handler of the
// program's own commands and the setup hook; `run` then builds the window with its web view from
// the application context (see shell.h) and runs the GTK event loop until the window closes.
#pragma once

#include <functional>
#include <vector>

#include "commands/command_handler.h"
#include "config/app_context.h"
#include "desktop/glib_main_thread.h"
#include "desktop/gtk_dialogs.h"
#include "desktop/shell_parts.h"
#include "storage/store.h"

namespace cobblestrand::desktop {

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
