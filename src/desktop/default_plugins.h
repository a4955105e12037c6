// The plug-ins that start-up registers, in that order, each with its default settings.
#pragma once

#include "desktop/shell_parts.h"

namespace cobblestrand::desktop {

PluginFactory opener_plugin();  // its link-click script is always installed
PluginFactory dialog_plugin();
PluginFactory store_plugin();
PluginFactory os_plugin();
PluginFactory updater_plugin();  // with the updater settings of the application context
PluginFactory process_plugin();

}  // namespace cobblestrand::desktop
