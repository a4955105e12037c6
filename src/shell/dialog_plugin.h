// The "dialog" plug-in's native open and save dialogs, and the requests it hands to the desktop.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "error/result.h"
#include "shell/plugin.h"

namespace cobblestrand::shell {

struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;  // without the dot
};

struct FileDialogRequest {
    enum class Kind { Open, Save, Folder };
    Kind kind = Kind::Open;
    bool multiple = false;  // open: more than one file may be chosen
    std::optional<std::string> title;
    std::optional<std::string> default_path;  // a folder, or a file to preselect
    std::vector<FileFilter> filters;
};

class DialogBackend {
  public:
    virtual ~DialogBackend() = default;

    // Main thread; shows the dialog and returns at once. `done` runs on the main thread with the
    // chosen paths, or nothing when the dialog was closed without a choice. A save dialog asks
    // before it lets the user choose a file that exists.
    virtual void show(const FileDialogRequest& request,
                      std::function<void(std::optional<std::vector<std::string>>)> done) = 0;
};

// The request of a page's open or save call: {options: {multiple, directory, defaultPath, title,
// filters: [{name, extensions}]}}.
Result<FileDialogRequest, std::string> file_dialog_request(std::string_view command,
                                                           const Json& arguments);

class DialogPlugin final : public Plugin {
  public:
    explicit DialogPlugin(DialogBackend& backend) : backend_(backend) {}

    std::string_view key() const override { return "dialog"; }
    // open -> null, a path, or a list of paths when `multiple`; save -> null or a path
    bool handle(std::string_view command, const Json& arguments,
                commands::ReplyHandle& reply) override;

  private:
    DialogBackend& backend_;
};

}  // namespace cobblestrand::shell
