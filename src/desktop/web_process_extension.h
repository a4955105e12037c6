// The web process extension beside the program (src/web_extension), as each new web process gets
// it: its folder, and the program's build identity as its initialization data
// (shell/page_scripts.h). Big answers go through it only once the extension in the page's process
// has said that it is of the same build, and only until that process ends. Once the extension is
// given up on (the page cannot stay up with it), the next web processes get none, for the rest of
// the run.
#pragma once

#include <filesystem>
#include <optional>

#include <webkit2/webkit2.h>

#include "desktop/big_answers.h"

namespace cobblestrand::desktop {

// The folder of the web process extension beside the program; nothing when the extension is not
// in it.
std::optional<std::filesystem::path> web_extension_folder();

class WebProcessExtension {
  public:
    // `folder`: the extension's, or nothing.
    explicit WebProcessExtension(std::optional<std::filesystem::path> folder);
    WebProcessExtension(const WebProcessExtension&) = delete;
    WebProcessExtension& operator=(const WebProcessExtension&) = delete;

    // Before anything loads in `context`: each of its new web processes gets the extension, or
    // none once it is given up on.
    void serve_to(WebKitWebContext* context);
    // Tells `answers` when the extension of `view`'s web process takes big values, and when it no
    // longer does.
    void attach(WebKitWebView* view, BigAnswers& answers);

    // Whether the web process that started last was given the extension.
    bool given_to_last_process() const { return given_to_last_process_; }
    bool given_up() const { return given_up_; }
    // The web processes that start from now on get no extension.
    void give_up() { given_up_ = true; }

  private:
    static void on_initialize_web_extensions(WebKitWebContext* context, gpointer self);
    static gboolean on_user_message(WebKitWebView*, WebKitUserMessage* message, gpointer self);

    std::optional<std::filesystem::path> folder_;
    bool given_up_ = false;
    bool given_to_last_process_ = false;
    BigAnswers* answers_ = nullptr;
};

}  // namespace cobblestrand::desktop
