// The order in which the shell's parts are made.
#include "desktop/shell.h"

#include <utility>

#include "config/locale_tag.h"
#include "desktop/interface_language.h"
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
    // Big values go through the web process extension once the one beside the program has said
    // that it is of this build.
    view_ = create_web_view(
        {context_, automation, token_, extension_, scheme_server_, backends_.context_menus});
    extension_.attach(view_, big_answers_);
    extension_hand_over_.set_view(view_);
    navigation_ = std::make_unique<PageNavigation>(view_, context_, session_, backends_.opener);
    page_away_ = std::make_unique<PageAwayView>(view_, context_.window.background_colour,
                                                backends_.page_away);
    recovery_ = std::make_unique<PageRecovery>(PageRecovery::Parts{
        view_, *navigation_, extension_, *page_away_,
        [this] { return interface_language(builder_.stores_, config::user_language_tag()); },
        backends_.restart_pause_base});
    const auto restart = [this] { return restart_program(program_, arguments_); };
    plugins_ = install_plugins(
        view_, {context_, session_, resources_, builder_.stores_, backends_.dialogs,
                backends_.opener, restart, program_, *builder_.commands_, builder_.plugins_});
    messages_ = std::make_unique<PageMessages>(view_, context_, token_, session_, big_answers_,
                                               *plugins_.bridge, backends_.own_commands);
    // The page starts loading before the window is built: the web view's processes start meanwhile.
    navigation_->load_start_page();
    window_ = create_main_window(context_, page_away_->widget(), view_, gtk_dialogs_);
    builder_.folder_picker_.attach(backends_.dialogs);
}

void Shell::show() {
    gtk_widget_show_all(window_);
    gtk_window_present(GTK_WINDOW(window_));
}

}  // namespace cobblestrand::desktop
