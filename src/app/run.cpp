#include "app/run.h"

#include <csignal>
#include <cstdio>
#include <optional>

#include "commands/dispatcher.h"
#include "config/app_context.h"
#include "config/build_settings.h"
#include "config/user_directories.h"
#include "desktop/default_plugins.h"
#include "desktop/embedded_front_end.h"
#include "desktop/glib_main_thread.h"
#include "desktop/gtk_dialogs.h"
#include "desktop/shell_builder.h"
#include "shell/page_painting.h"
#include "shell/startup_thread.h"
#include "storage/settings_import.h"
#include "storage/store.h"

namespace cobblestrand::app {
namespace {

Result<std::filesystem::path, std::string> data_directory() {
    return config::app_data_directory(config::UserEnvironment::from_process(),
                                      config::build_settings::kIdentifier);
}

// The settings import's view of the shell: the folder picker on the main thread, the data
// folder and the stores that the page shares.
class DesktopMigration final : public storage::MigrationPlatform {
  public:
    DesktopMigration(desktop::FolderPicker& picker, storage::StoreRegistry& stores)
        : picker_(picker), stores_(stores) {}

    Result<std::optional<std::filesystem::path>, std::string> pick_folder() override {
        return picker_.pick();
    }
    Result<std::filesystem::path, std::string> app_data_directory() override {
        return data_directory();
    }
    Result<std::shared_ptr<storage::Store>, std::string> open_store(
        std::string_view file_name) override {
        return stores_.open(file_name);
    }

  private:
    desktop::FolderPicker& picker_;
    storage::StoreRegistry& stores_;
};

}  // namespace

int run(int argc, char** argv) {
    // A write to a pipe or socket whose reader has gone fails with EPIPE, answered as an error,
    // instead of ending the program with every open track.
    std::signal(SIGPIPE, SIG_IGN);
    // Before any thread reads the environment and before the web process inherits it.
    shell::choose_page_painting();

    // Everything a command may still touch is made before the command handler, so that it is
    // still there while the handler's last commands finish.
    desktop::GlibMainThread main_thread;
    storage::StoreRegistry stores(&data_directory);
    desktop::FolderPicker folder_picker(main_thread);
    DesktopMigration migration(folder_picker, stores);
    // The one claim of this run: the page counts a launch once, however often it loads.
    commands::AnalyticsLaunchClaim analytics_launch;

    std::unique_ptr<commands::Dispatcher> command_handler = commands::create_dispatcher(
        analytics_launch, [&migration] { return storage::migrate_direct_data_reply(migration); });

    desktop::ShellBuilder builder(main_thread, stores, folder_picker);
    builder.plugin(desktop::opener_plugin())
        .plugin(desktop::dialog_plugin())
        .plugin(desktop::store_plugin())
        .plugin(desktop::os_plugin())
        .plugin(desktop::updater_plugin())
        .plugin(desktop::process_plugin());
    builder.invocation_handler(*command_handler);
    builder.setup([] {});

    std::optional<config::AppContext> context;
    if (const auto failure = shell::run_on_startup_thread(
            [&context] { context = config::build_app_context(desktop::embedded_front_end()); })) {
        std::fputs(failure->message.c_str(), stderr);
        std::fputs("\n", stderr);
        return failure->exit_status;
    }

    const int status = builder.run(*context, argc, argv);
    command_handler.reset();  // waits for the commands still running
    return status;
}

}  // namespace cobblestrand::app
