// The shell of one run, as the builder assembles it: the web view with the page, the window
// around it, the plug-ins behind the bridge, the routing of the page's messages and its big
// answers, each on the backends of this build (the real ones, or the test seam around them).
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "config/app_context.h"
#include "desktop/big_answers.h"
#include "desktop/context_menu.h"
#include "desktop/desktop_opener.h"
#include "desktop/extension_hand_over.h"
#include "desktop/gtk_dialogs.h"
#include "desktop/page_messages.h"
#include "desktop/page_away_view.h"
#include "desktop/page_navigation.h"
#include "desktop/page_recovery.h"
#include "desktop/scheme_server.h"
#include "desktop/shell_builder.h"
#include "desktop/shell_plugins.h"
#include "desktop/web_process_extension.h"
#include "shell/page_session.h"
#include "shell/resource_table.h"
#if COBBLESTRAND_TEST_SEAMS
#include "desktop/test_seam.h"
#endif

namespace cobblestrand::desktop {

class Shell {
  public:
    // Builds the window and starts loading the page; `automation` when a web driver started the
    // program.
    Shell(ShellBuilder& builder, const config::AppContext& context, bool automation,
          std::filesystem::path program, std::vector<std::string> arguments);
    Shell(const Shell&) = delete;
    Shell& operator=(const Shell&) = delete;

    void show();

  private:
    // The backends that the parts run on: in the end-to-end build the test seam, around the real
    // ones.
    struct Backends {
        shell::DialogBackend& dialogs;
        shell::OpenerBackend& opener;
        AnswerHandOver& hand_over;
        PageFiles& page_files;
        ContextMenuObserver context_menus;
        PageAwayView::Observer page_away;
        PageMessages::OwnCommands own_commands;
        // The pause after the page's second quick end in a row (page_recovery.h).
        std::chrono::milliseconds restart_pause_base;
    };

    ShellBuilder& builder_;
    const config::AppContext& context_;
    const std::filesystem::path program_;
    std::vector<std::string> arguments_;
    const std::string token_;
    shell::PageSession session_;
    shell::ResourceTable resources_;
    GtkDialogs gtk_dialogs_;
    DesktopOpener desktop_opener_;
    ExtensionHandOver extension_hand_over_;
    EmbeddedPageFiles embedded_files_;
#if COBBLESTRAND_TEST_SEAMS
    TestSeam seam_{gtk_dialogs_, extension_hand_over_, embedded_files_};
    Backends backends_{
        seam_,
        seam_,
        seam_,
        seam_,
        [this](const std::vector<std::string>& items) { seam_.record_context_menu(items); },
        [this](const PageAwayText& text) { seam_.record_page_away(text); },
        [this](std::string_view command, std::string_view arguments_json,
               commands::ReplyHandle& answer) {
            return seam_.answer_command(command, arguments_json, *plugins_.file_drop, big_answers_,
                                        answer);
        },
        TestSeam::restart_pause_base()};
#else
    Backends backends_{.dialogs = gtk_dialogs_,
                       .opener = desktop_opener_,
                       .hand_over = extension_hand_over_,
                       .page_files = embedded_files_,
                       .context_menus = {},
                       .page_away = {},
                       .own_commands = {},
                       .restart_pause_base = kRestartPauseBase};
#endif
    SchemeServer scheme_server_{backends_.page_files};
    BigAnswers big_answers_;
    WebProcessExtension extension_{web_extension_folder()};
    // Made in this order once the backends are there; the plug-ins go before the backends they
    // were built on.
    WebKitWebView* view_ = nullptr;
    std::unique_ptr<PageNavigation> navigation_;
    std::unique_ptr<PageAwayView> page_away_;
    std::unique_ptr<PageRecovery> recovery_;
    ShellPlugins plugins_;
    std::unique_ptr<PageMessages> messages_;
    GtkWidget* window_ = nullptr;
};

}  // namespace cobblestrand::desktop
