// The native file dialogs, and the blocking folder picker that the settings import runs from a
// worker thread while the dialog itself lives on the main thread.
#pragma once

#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>

#include "error/result.h"
#include "shell/dialog_plugin.h"
#include "shell/main_thread.h"

namespace cobblestrand::desktop {

class GtkDialogs final : public shell::DialogBackend {
  public:
    void set_parent(GtkWindow* parent) { parent_ = parent; }
    void show(const shell::FileDialogRequest& request,
              std::function<void(std::optional<std::vector<std::string>>)> done) override;

  private:
    GtkWindow* parent_ = nullptr;
};

class FolderPicker {
  public:
    explicit FolderPicker(shell::MainThread& main_thread) : main_thread_(main_thread) {}

    // Main thread, once the window exists: the dialogs the picker shows.
    void attach(shell::DialogBackend& dialogs);
    // Main thread, when the event loop has ended: every waiting pick answers "cancelled".
    void shut_down();

    // Any thread but the main one: shows the folder picker with the dialog's defaults and waits
    // for the user. Nothing when cancelled; an error when the choice has no local path.
    Result<std::optional<std::filesystem::path>, std::string> pick();

  private:
    struct Waiter {
        std::mutex mutex;
        std::condition_variable answered;
        std::optional<Result<std::optional<std::filesystem::path>, std::string>> answer;
        void answer_with(Result<std::optional<std::filesystem::path>, std::string> folder);
    };

    shell::MainThread& main_thread_;
    std::mutex mutex_;
    shell::DialogBackend* dialogs_ = nullptr;
    bool shut_down_ = false;
    std::vector<std::shared_ptr<Waiter>> waiting_;
};

}  // namespace cobblestrand::desktop
