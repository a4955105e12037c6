// The scripts the shell puts into the top frame of every page before the page's own scripts run.
#pragma once

#include <string>
#include <string_view>

namespace cobblestrand::shell {

// The name of the web view's script message handler that carries the bridge.
inline constexpr std::string_view kBridgeHandlerName = "cobblestrand";

// The origin of the program's own page.
inline constexpr std::string_view kPageOrigin = "cobblestrand://localhost";

// A big value (see parked_answers.h) comes in two steps. The reply "b" + id says that its JSON
// text waits under that id, "c" + id that its point columns do (commands/point_answer.h); the
// bridge script then posts the command kTakeAnswerCommand with {"id": id}, and the shell sends the
// bytes to the web process extension in the user message kAnswerMessageName (parameters: the id,
// whether they are point columns; one file descriptor: the bytes), which hands them to the
// bridge's `receive` before the take call is answered. The take call answers as any call: when
// `receive` got the bytes, they are the value; otherwise the reply carries the value itself, as
// JSON text.
inline constexpr std::string_view kTakeAnswerCommand = "bridge:take_answer";
inline constexpr std::string_view kAnswerMessageName = "cobblestrand:answer";

// Defines window.__COBBLESTRAND_BRIDGE__ with `invoke(command, args)` (a promise: resolves with
// the value; rejects with the AppError object, with plain text for a refusal, and with an Error
// only when the bridge itself is broken), `channel(onMessage)` (an object to pass in arguments;
// `close()` ends it), `deliver`, through which the shell feeds the channels, and
// `receive(id, buffer, kind)`, through which the web process extension hands over an ArrayBuffer
// of a big value that the page asked for: "columns", or its UTF-8 text, "ascii" when that is all
// ASCII, else "utf-8" (true when the page was waiting for that id). `token` is sent with every
// call, so that the shell can tell our top frame from any other.
std::string bridge_script(std::string_view token);

// Hands a primary-button click on an http, https, mailto or tel link that targets "_blank" or is
// made with Ctrl or Shift (without Alt or Meta), unless the page has handled it, to the opener.
std::string_view link_click_script();

}  // namespace cobblestrand::shell
