#include "config/locale_tag.h"
#include "desktop/shell_builder.h"
#include "shell/os_plugin.h"
#include "shell/process_plugin.h"
#include "shell/store_plugin.h"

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
        return std::make_shared<shell::StorePlugin>(parts.stores, parts.resources);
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
