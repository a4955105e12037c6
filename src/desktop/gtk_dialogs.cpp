/*
 * Shows GTK's native file chooser and lets a worker thread wait for a folder chosen in it.
 * GtkDialogs::show returns at once and on_response later delivers the choice. FolderPicker::pick
 * builds on this: it registers a Waiter, posts the dialog to the main thread and blocks until the
 * dialog or shut_down answers. The picker's mutex guards its list and flags, each Waiter's own
 * mutex guards its answer, and the two are never held together.
 */
#include "desktop/gtk_dialogs.h"

#include <algorithm>

namespace cobblestrand::desktop {
namespace {

// "*.[gG][pP][xX]": GTK 3 matches patterns with letter case, but a user's file may be A.GPX.
std::string pattern_ignoring_case(std::string_view extension) {
    std::string pattern = "*.";
    for (const char c : extension) {
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!letter) {
            pattern.push_back(c);
            continue;
        }
        // Setting bit 0x20 makes an ASCII letter lower case: 'G' is 0x47 and becomes 0x67, 'g'.
        // Digits were copied unchanged above, so "mp3" gives "*.[mM][pP]3".
        const char lower = static_cast<char>(c | 0x20);
        pattern.append("[")
            .append(1, lower)
            .append(1, static_cast<char>(lower - 'a' + 'A'))
            .append("]");
    }
    return pattern;
}

GtkFileChooserAction action_of(shell::FileDialogRequest::Kind kind) {
    switch (kind) {
        case shell::FileDialogRequest::Kind::Save:
            return GTK_FILE_CHOOSER_ACTION_SAVE;
        case shell::FileDialogRequest::Kind::Folder:
            return GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER;
        case shell::FileDialogRequest::Kind::Open:
            break;
    }
    return GTK_FILE_CHOOSER_ACTION_OPEN;
}

// A folder is opened as it is. For a file such as /data/tour.gpx the dialog starts in /data, if
// that exists; saving then suggests the name tour.gpx, while the other kinds select the file only
// if it is there.
void apply_default_path(GtkFileChooser* chooser, const shell::FileDialogRequest& request) {
    if (!request.default_path) {
        return;
    }
    const std::filesystem::path path(*request.default_path);
    // With an error code, a path that cannot be examined counts as absent instead of throwing.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) {
        gtk_file_chooser_set_current_folder(chooser, path.c_str());
        return;
    }
    if (path.has_parent_path() && std::filesystem::is_directory(path.parent_path(), error)) {
        gtk_file_chooser_set_current_folder(chooser, path.parent_path().c_str());
    }
    if (request.kind == shell::FileDialogRequest::Kind::Save) {
        gtk_file_chooser_set_current_name(chooser, path.filename().c_str());
    } else if (std::filesystem::exists(path, error)) {
        gtk_file_chooser_select_filename(chooser, path.c_str());
    }
}

struct PendingDialog {
    GtkFileChooserNative* dialog;
    std::function<void(std::optional<std::vector<std::string>>)> done;
};

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    // Frees the record when this returns, so the handler must run only once for each dialog.
    std::unique_ptr<PendingDialog> pending(static_cast<PendingDialog*>(data));
    std::optional<std::vector<std::string>> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
        // Tells an accepted choice from a cancelled one: if no chosen file has a local path the
        // list is empty, but not nullopt.
        chosen.emplace();
        GSList* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
        for (GSList* item = files; item != nullptr; item = item->next) {
            char* path = g_file_get_path(G_FILE(item->data));
            if (path != nullptr) {
                chosen->push_back(path);
                g_free(path);
            }
        }
        g_slist_free_full(files, g_object_unref);
    }
    pending->done(std::move(chosen));
    // Releases the reference that show() got on creation; `done` has already run, with the dialog
    // still alive.
    g_object_unref(pending->dialog);
}

}  // namespace

void GtkDialogs::show(const shell::FileDialogRequest& request,
                      std::function<void(std::optional<std::vector<std::string>>)> done) {
    const GtkFileChooserAction action = action_of(request.kind);
    // The native dialog belongs to its creator, not to GTK, so this reference is kept in
    // PendingDialog until the response. Null button labels give GTK's default ones.
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        request.title ? request.title->c_str() : nullptr, parent_, action, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    gtk_file_chooser_set_select_multiple(chooser, request.multiple);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, action == GTK_FILE_CHOOSER_ACTION_SAVE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    for (const shell::FileFilter& filter : request.filters) {
        GtkFileFilter* gtk_filter = gtk_file_filter_new();
        gtk_file_filter_set_name(gtk_filter, filter.name.c_str());
        for (const std::string& extension : filter.extensions) {
            gtk_file_filter_add_pattern(gtk_filter, pattern_ignoring_case(extension).c_str());
        }
        gtk_file_chooser_add_filter(chooser, gtk_filter);
    }
    apply_default_path(chooser, request);
    auto* pending = new PendingDialog{dialog, std::move(done)};
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

void FolderPicker::Waiter::answer_with(
    Result<std::optional<std::filesystem::path>, std::string> folder) {
    const std::lock_guard lock(mutex);
    // The first answer stands. The dialog and shut_down may both answer the same waiter, and the
    // later one is ignored.
    if (!answer) {
        answer = std::move(folder);
        answered.notify_all();
    }
}

void FolderPicker::attach(shell::DialogBackend& dialogs) {
    const std::lock_guard lock(mutex_);
    dialogs_ = &dialogs;
}

void FolderPicker::shut_down() {
    std::vector<std::shared_ptr<Waiter>> waiting;
    {
        const std::lock_guard lock(mutex_);
        // Set under the same lock that pick() registers under, so a pick either sees the flag and
        // returns, or is in the list swapped out here.
        shut_down_ = true;
        waiting.swap(waiting_);
    }
    for (const auto& waiter : waiting) {
        waiter->answer_with(std::optional<std::filesystem::path>());
    }
}

Result<std::optional<std::filesystem::path>, std::string> FolderPicker::pick() {
    // Shared with the posted task and the dialog's callback, which may still use it after pick()
    // has returned.
    auto waiter = std::make_shared<Waiter>();
    {
        const std::lock_guard lock(mutex_);
        if (shut_down_ || dialogs_ == nullptr) {
            return std::optional<std::filesystem::path>();
        }
        // Registered before posting: if the main thread drops the task unrun, shut_down can still
        // find the waiter and release the worker.
        waiting_.push_back(waiter);
    }
    main_thread_.post([this, waiter] {
        shell::DialogBackend* dialogs = nullptr;
        {
            const std::lock_guard lock(mutex_);
            // Looked up again because the loop may have ended between the posting and this run.
            dialogs = shut_down_ ? nullptr : dialogs_;
        }
        if (dialogs == nullptr) {
            waiter->answer_with(std::optional<std::filesystem::path>());
            return;
        }
        dialogs->show(
            {shell::FileDialogRequest::Kind::Folder, false, std::nullopt, std::nullopt, {}},
            [this, waiter](std::optional<std::vector<std::string>> chosen) {
                if (!chosen) {
                    waiter->answer_with(std::optional<std::filesystem::path>());
                } else if (chosen->empty()) {
                    waiter->answer_with(fail(std::string("The chosen folder has no local path")));
                } else {
                    waiter->answer_with(std::optional<std::filesystem::path>(chosen->front()));
                }
                // answer_with has already let go of the waiter's mutex, so taking this one cannot
                // deadlock with pick().
                const std::lock_guard lock(mutex_);
                std::erase(waiting_, waiter);
            });
    });
    std::unique_lock lock(waiter->mutex);
    // The answer may already be there before the wait starts; the predicate is checked first, so
    // that notification is not missed.
    waiter->answered.wait(lock, [&] { return waiter->answer.has_value(); });
    return *waiter->answer;
}

}  // namespace cobblestrand::desktop
