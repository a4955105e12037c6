// The order in which the shell's parts are made.
#include "desktop/shell.h"

#include <utility>

#include "desktop/main_window.h"
#include "desktop/restart.h"
#include "desktop/web_view.h"
#include "shell/bridge_protocol.h"

namespace cobblestrand::desktop {

Shell::Shell(ShellBuilder& builder, const config::AppContext& context, bool automation,
             std::filesystem::path program, std::vector<std::string> arguments)
    : builder_(builder),
      context_(context),
      program_(std::move(program)),
      arguments_(std::move(arguments)),
      token_(shell::new_bridge_token()),
      session_(builder.main_thread_),
      embedded_files_(context.embedded_files),
      big_answers_(session_, builder.commands_, backends_.hand_over) {
    // Big values go through the web process extension when it lies beside the program.
    const std::optional<std::filesystem::path> extensions = web_extension_folder();
    big_answers_.use_extension(extensions.has_value());
    view_ = create_web_view(
        {context_, automation, token_, extensions, scheme_server_, backends_.context_menus});
    extension_hand_over_.set_view(view_);
    navigation_ = std::make_unique<PageNavigation>(view_, context_, session_, backends_.opener);
    const auto restart = [this] { return restart_program(program_, arguments_); };
    plugins_ = install_plugins(
        view_, {context_, session_, resources_, builder_.stores_, backends_.dialogs,
                backends_.opener, restart, program_, *builder_.commands_, builder_.plugins_});
    messages_ = std::make_unique<PageMessages>(view_, context_, token_, session_, big_answers_,
                                               *plugins_.bridge, backends_.own_commands);
    // The page starts loading before the window is built: the web view's processes start meanwhile.
    navigation_->load_start_page();
    window_ = create_main_window(context_, view_, gtk_dialogs_);
    builder_.folder_picker_.attach(backends_.dialogs);
}

void Shell::show() {
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
}

}  // namespace cobblestrand::desktop
