/*
 * Opens addresses through GIO's default handler and asks the file manager over D-Bus to show
 * files. A reveal checks its paths first, then goes through two asynchronous steps, on_bus and
 * on_shown, handing one heap-allocated PendingReveal from each to the next. If either step fails,
 * the folder is opened instead, and whichever step ends the chain calls `done`.
 */
#include "desktop/desktop_opener.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include <gio/gio.h>

#include "support/file_io.h"

namespace cobblestrand::desktop {
namespace {

Result<void, std::string> launch(const char* uri) {
    GError* error = nullptr;
    if (!g_app_info_launch_default_for_uri(uri, nullptr, &error)) {
        // Copied before g_clear_error frees the message together with the error.
        std::string text = error != nullptr ? error->message : "The address could not be opened";
        g_clear_error(&error);
        return fail(std::move(text));
    }
    return {};
}

// One reveal on its way: the items for the file manager, and the folder to open instead when no
// file manager answers.
struct PendingReveal {
    std::vector<std::string> uris;
    std::string folder;
    shell::OpenerBackend::Done done;
};

void open_folder_instead(std::unique_ptr<PendingReveal> reveal) {
    gchar* folder = g_filename_to_uri(reveal->folder.c_str(), nullptr, nullptr);
    // A relative folder has no file URI, so g_filename_to_uri gives null and the caller gets an
    // error.
    auto opened = folder != nullptr
                      ? launch(folder)
                      : Result<void, std::string>(fail(std::string("No folder to show")));
    g_free(folder);
    reveal->done(std::move(opened));
}

void on_shown(GObject* bus, GAsyncResult* result, gpointer data) {
    std::unique_ptr<PendingReveal> reveal(static_cast<PendingReveal*>(data));
    GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(bus), result, nullptr);
    // A null reply covers a bus where nobody offers the interface as well as the 5000 ms timeout
    // set in on_bus.
    if (reply == nullptr) {
        open_folder_instead(std::move(reveal));
        return;
    }
    g_variant_unref(reply);
    reveal->done({});
}

void on_bus(GObject*, GAsyncResult* result, gpointer data) {
    // Takes back what reveal() released. Each path out of here either passes it on or lets it be
    // freed.
    std::unique_ptr<PendingReveal> reveal(static_cast<PendingReveal*>(data));
    GDBusConnection* bus = g_bus_get_finish(result, nullptr);
    if (bus == nullptr) {
        open_folder_instead(std::move(reveal));
        return;
    }
    GVariantBuilder items;
    g_variant_builder_init(&items, G_VARIANT_TYPE("as"));
    for (const std::string& uri : reveal->uris) {
        g_variant_builder_add(&items, "s", uri.c_str());
    }
    // Both steps answer from the event loop: a file manager that is slow to start, or a bus
    // where nobody answers, never holds up the window.
    g_dbus_connection_call(bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1",
                           "org.freedesktop.FileManager1", "ShowItems",
                           g_variant_new("(ass)", &items, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                           5000, nullptr, &on_shown, reveal.release());
    // Drops only this function's reference; the call under way keeps the connection alive.
    g_object_unref(bus);
}

}  // namespace

Result<void, std::string> DesktopOpener::open_url(const std::string& url) {
    return launch(url.c_str());
}

// All or nothing: one path that is missing or relative fails the whole request before anything is
// shown. Those failures, and an empty list, call `done` before this returns; otherwise it is
// called later from the event loop.
void DesktopOpener::reveal(const std::vector<std::string>& paths, Done done) {
    auto reveal = std::make_unique<PendingReveal>();
    for (const std::string& path : paths) {
        struct stat status {};
        if (::stat(path.c_str(), &status) != 0) {
            done(fail(support::system_error_text(errno)));
            return;
        }
        gchar* uri = g_filename_to_uri(path.c_str(), nullptr, nullptr);
        if (uri == nullptr) {
            done(fail("Not an absolute path: " + path));
            return;
        }
        reveal->uris.emplace_back(uri);
        g_free(uri);
    }
    if (reveal->uris.empty()) {
        done({});
        return;
    }
    // Only the first path decides the fallback folder: for /home/a/tour.gpx it is /home/a, even if
    // later paths lie elsewhere.
    reveal->folder = std::filesystem::path(paths.front()).parent_path().string();
    reveal->done = std::move(done);
    g_bus_get(G_BUS_TYPE_SESSION, nullptr, &on_bus, reveal.release());
}

}  // namespace cobblestrand::desktop
