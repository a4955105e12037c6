#include "desktop/desktop_opener.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include <gio/gio.h>

#include "support/file_io.h"

namespace cobblestrand::desktop {
namespace {

Result<void, std::string> launch(const char* uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        std::string text = error != nullptr ? error->message : "The address could not be opened";
        g_clear_error(&error);
        return fail(std::move(text));
    }
    return {};
}

bool show_in_file_manager(const std::vector<std::string>& uris) {
    GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
    if (bus == nullptr) {
        return false;
    }
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const std::string& uri : uris) {
        g_variant_builder_add(&items, "s", uri.c_str());
    }
    GVariant* result = g_dbus_connection_call_sync(
        bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
        "org.freedesktop.FileManager1", "ShowItems", g_variant_new("(ass)", &items, ""), nullptr,
        G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, nullptr);
    g_object_unref(bus);
    if (result == nullptr) {
        return false;
    }
    g_variant_unref(result);
    return true;
}

}  // namespace

Result<void, std::string> DesktopOpener::open_url(const std::string& url) {
    return launch(url.c_str());
}

Result<void, std::string> DesktopOpener::reveal(const std::vector<std::string>& paths) {
    std::vector<std::string> uris;
    for (const std::string& path : paths) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
            return fail(support::system_error_text(errno));
        }
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        if (uri == nullptr) {
            return fail("Not an absolute path: " + path);
        }
        uris.emplace_back(uri);
        g_free(uri);
    }
    if (uris.empty() || show_in_file_manager(uris)) {
        return {};
    }
    gchar* folder = g_filename_to_uri(std::filesystem::path(paths.front()).parent_path().c_str(),
                                      nullptr, nullptr);
    auto opened = folder != nullptr
                      ? launch(folder)
                      : Result<void, std::string>(fail(std::string("No folder to show")));
    g_free(folder);
    return opened;
}

}  // namespace cobblestrand::desktop
