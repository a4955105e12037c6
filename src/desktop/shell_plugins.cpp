// The bridge and its plug-ins, in their order.
#include "desktop/shell_plugins.h"

#include "desktop/program_folders.h"
#include "shell/path_plugin.h"

namespace cobblestrand::desktop {

ShellPlugins install_plugins(WebKitWebView* view, const PluginInputs& inputs) {
    ShellPlugins plugins;
    // Each part refers to the one made before it: the events to the channels, the file drop to the
    // events. All live on the heap, so these references stay valid when the struct is handed to
    // the caller. The lambda holds a bare `view` pointer, so no script may be sent once the view
    // is gone.
    plugins.channels =
        std::make_unique<shell::Channels>(inputs.session, [view](const std::string& script) {
            webkit_web_view_evaluate_javascript(view, script.c_str(),
                                                static_cast<gssize>(script.size()), nullptr,
                                                nullptr, nullptr, nullptr, nullptr);
        });
    plugins.events = std::make_shared<shell::EventPlugin>(inputs.session, *plugins.channels);
    plugins.file_drop = std::make_unique<FileDrop>(GTK_WIDGET(view), *plugins.events);
    plugins.bridge = std::make_unique<shell::Bridge>(*inputs.context.access_list, inputs.commands);

    // The shell's built-in plug-ins, then the registered ones in their order.
    plugins.bridge->add_plugin(plugins.events);
    plugins.bridge->add_plugin(std::make_shared<shell::PathPlugin>(
        shell::BaseDirectories{&documents_directory, &resource_directory}));
    plugins.bridge->add_plugin(std::make_shared<shell::ResourcesPlugin>(inputs.resources));
    // This is a local that ends with the function. A factory may keep the objects its members
    // refer to, but not a reference to the struct itself.
    ShellParts parts{inputs.context,   inputs.session, *plugins.channels,
                     inputs.resources, inputs.stores,  inputs.dialogs,
                     inputs.opener,    inputs.restart, inputs.program};
    for (const PluginFactory& factory : inputs.registered) {
        plugins.bridge->add_plugin(factory(parts));
    }
    return plugins;
}

}  // namespace cobblestrand::desktop
