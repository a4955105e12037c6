// The program's folder and the user's Documents folder, as GLib knows them.
#include "desktop/program_folders.h"

#include <glib.h>

namespace cobblestrand::desktop {

Result<std::filesystem::path, std::string> resource_directory() {
    // The resources lie beside the executable: <folder of the program>/resources/demo-track.gpx.
    gchar* executable = g_file_read_link("/proc/self/exe", nullptr);
    if (executable == nullptr) {
        return fail(std::string("The program's own folder is unknown"));
    }
    const std::filesystem::path folder = std::filesystem::path(executable).parent_path();
    g_free(executable);
    return folder;
}

Result<std::filesystem::path, std::string> documents_directory() {
    const char* documents = g_get_user_special_dir(G_USER_DIRECTORY_DOCUMENTS);
    if (documents == nullptr) {
        return fail(std::string("The user's Documents folder is unknown"));
    }
    return std::filesystem::path(documents);
}

}  // namespace cobblestrand::desktop
