#include "desktop/restart.h"

#include <cstdio>

#include <gtk/gtk.h>

namespace cobblestrand::desktop {

Result<void, std::string> restart_program(const std::filesystem::path& program,
                                          const std::vector<std::string>& arguments) {
    std::vector<gchar*> argv;
    argv.push_back(
        const_cast<gchar*>(program.empty() ? arguments.front().c_str() : program.c_str()));
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        argv.push_back(const_cast<gchar*>(arguments[i].c_str()));
    }
    argv.push_back(nullptr);
    GError* error = nullptr;
    const bool started = g_spawn_async(nullptr, argv.data(), nullptr, G_SPAWN_DEFAULT, nullptr,
                                       nullptr, nullptr, &error);
    if (!started) {
        // Better to keep running than to close the window for good.
        std::string why = "Cobblestrand could not start again: ";
        why.append(error->message);
        g_clear_error(&error);
        // The page shows only that the update failed; the reason is kept here.
        std::fputs((why + "\n").c_str(), stderr);
        return fail(std::move(why));
    }
    gtk_main_quit();
    return {};
}

}  // namespace cobblestrand::desktop
