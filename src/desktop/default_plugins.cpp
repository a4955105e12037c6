#include "config/locale_tag.h"
#include "desktop/shell_builder.h"
#include "shell/os_plugin.h"
#include "shell/process_plugin.h"
#include "shell/store_plugin.h"
#include "support/thread_pool.h"

namespace cobblestrand::desktop {

PluginFactory opener_plugin() {
    return [](ShellParts& parts) {
        return std::make_shared<shell::OpenerPlugin>(*parts.context.access_list, parts.opener);
    };
}

PluginFactory dialog_plugin() {
    return [](ShellParts& parts) { return std::make_shared<shell::DialogPlugin>(parts.dialogs); };
}

PluginFactory store_plugin() {
    return [](ShellParts& parts) {
        // One worker, so the files see the page's saves and reloads in the order it made them. It
        // goes with the plug-in, when the window has closed, after the saves still queued.
        auto file_worker = std::make_shared<support::ThreadPool>(1);
        return std::make_shared<shell::StorePlugin>(
            parts.stores, parts.resources,
            [file_worker](std::function<void()> task) { file_worker->submit(std::move(task)); });
    };
}

PluginFactory os_plugin() {
    return
        [](ShellParts&) { return std::make_shared<shell::OsPlugin>(&config::user_language_tag); };
}

PluginFactory process_plugin() {
    return [](ShellParts& parts) { return std::make_shared<shell::ProcessPlugin>(parts.restart); };
}

}  // namespace cobblestrand::desktop
