// Start-up and the event loop of the desktop program.
#pragma once

namespace cobblestrand::app {

// In this order: SIGPIPE ignored, the command handler with its settings import, the shell
// builder with its plug-ins, the handler and the setup hook, the application context built on its
// own thread with an 8 MiB stack, then the window and the GTK event loop until the window closes.
// Answers the exit status: 101 when the context cannot be built, 1 when no window can be opened.
int run(int argc, char** argv);

}  // namespace cobblestrand::app
