/*
 * Gathers the program's pieces through chained calls that each store one and return the builder,
 * then turns them into a running window. Everything has to be registered before `run`, where the
 * shell is built from the stored fields and the call blocks in the GTK event loop. The command
 * handler is kept as a plain pointer and the constructor's arguments as references, so their
 * owners must keep them alive until `run` returns.
 */
#include "desktop/shell_builder.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

#include <gtk/gtk.h>

#include "desktop/shell.h"
#include "shell/program_file.h"

namespace cobblestrand::desktop {
namespace {

// WebKitWebDriver starts the program with this argument and with the address of the inspector
// server it connects to; automation is allowed only then.
bool started_by_web_driver(int argc, char** argv) {
    const char* inspector = std::getenv("WEBKIT_INSPECTOR_SERVER");
    // A variable that is set but empty counts as missing, and the argument alone is not enough:
    // both signs are required.
    if (inspector == nullptr || *inspector == '\0') {
        return false;
    }
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--automation") == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

ShellBuilder::ShellBuilder(GlibMainThread& main_thread, storage::StoreRegistry& stores,
                           FolderPicker& folder_picker)
    : main_thread_(main_thread), stores_(stores), folder_picker_(folder_picker) {}

ShellBuilder& ShellBuilder::plugin(PluginFactory factory) {
    plugins_.push_back(std::move(factory));
    return *this;
}

ShellBuilder& ShellBuilder::invocation_handler(commands::CommandHandler& handler) {
    commands_ = &handler;
    return *this;
}

ShellBuilder& ShellBuilder::setup(std::function<void()> hook) {
    setup_ = std::move(hook);
    return *this;
}

int ShellBuilder::run(const config::AppContext& context, int argc, char** argv) {
    // Before anything can replace the file.
    std::filesystem::path program = shell::running_program_file();
    // Copied before GTK starts, because gtk_init_check may take the options it knows out of argv
    // and lower argc.
    const std::vector<std::string> arguments(argv, argv + argc);
    const bool automation = started_by_web_driver(argc, argv);
    if (!gtk_init_check(&argc, &argv)) {
        std::fputs(
            "error while running the application: no graphical display is available to open the "
            "window on (is DISPLAY or WAYLAND_DISPLAY set?)\n",
            stderr);
        return 1;
    }
    {
        // The inner scope destroys the shell only after the loop has ended and the folder picker
        // and the main thread have been stopped, but before the exit status is returned.
        Shell shell(*this, context, automation, std::move(program), arguments);
        if (setup_) {
            setup_();
        }
        shell.show();
        gtk_main();
        folder_picker_.shut_down();
        main_thread_.stop();
    }
    return 0;
}

}  // namespace cobblestrand::desktop
