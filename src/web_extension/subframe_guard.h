// Keeps the bridge's message handler out of every frame but the top one: only the top frame runs
// the bridge script, and no other frame has anything to say to the shell.
#pragma once

namespace cobblestrand::web_extension {

// From now on, every frame other than a page's top frame finds no message handlers on its
// window's `webkit` object.
void hide_message_handlers_from_subframes();

}  // namespace cobblestrand::web_extension
