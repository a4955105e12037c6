// The scripts the shell puts into the top frame of every page before the page's own scripts run.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cobblestrand::shell {

// The name of the web view's script message handler that carries the bridge.
inline constexpr std::string_view kBridgeHandlerName = "cobblestrand";

// The origin of the program's own page.
inline constexpr std::string_view kPageOrigin = "cobblestrand://localhost";

// Every call names an id of its own under which its answer may come outside the script reply
// ("answer" in the message; a fresh prefix for each page the script runs in, so that nothing meant
// for a page ever fits another). A big value (desktop/big_answers.h) goes first to the web process
// extension in the user message kAnswerMessageName (parameters: the id, whether it is point
// columns; one file descriptor: the bytes), which hands it to the bridge's `receive`; the script
// reply follows, kTextWaitReply when the value is JSON text, kColumnsWaitReply when it is point
// columns (commands/point_answer.h), and the call resolves with what `receive` got. When the
// extension did not take it, the reply carries the value itself, as JSON text.
inline constexpr std::string_view kTextWaitReply = "b";
inline constexpr std::string_view kColumnsWaitReply = "c";
inline constexpr std::string_view kAnswerMessageName = "cobblestrand:answer";

// The shell and its web process extension agree on a build before any big value goes that way:
// an update replaces the program and leaves the extension beside it. The shell gives each new web
// process its build identity as the extension's initialization data, of kBuildIdentityType: its
// version and kHandOverRevision, the revision of what the two say to each other, raised whenever
// that changes. Only an extension of the same identity takes big values; it says so, once for each
// page, in the user message kExtensionReadyMessageName with its own identity. A web process whose
// extension has not said so (an older one says nothing) gets every value in the script reply.
inline constexpr std::uint32_t kHandOverRevision = 2;
inline constexpr std::string_view kBuildIdentityType = "(su)";
inline constexpr std::string_view kExtensionReadyMessageName = "cobblestrand:extension-ready";

// Defines window.__COBBLESTRAND_BRIDGE__ with `invoke(command, args)` (a promise: resolves with
// the value; rejects with the AppError object, with plain text for a refusal, and with an Error
// only when the bridge itself is broken), `channel(onMessage)` (an object to pass in arguments;
// `close()` ends it), `deliver`, through which the shell feeds the channels, and
// `receive(id, buffer, kind)`, through which the web process extension hands over an ArrayBuffer
// of a big value of a call that waits under that id: "columns", or its UTF-8 text, "ascii" when
// that is all ASCII, else "utf-8" (true when a call was waiting for it). `token` is sent with every
// call, so that the shell can tell our top frame from any other.
std::string bridge_script(std::string_view token);

// Hands a primary-button click on an http, https, mailto or tel link that targets "_blank" or is
// made with Ctrl or Shift (without Alt or Meta), unless the page has handled it, to the opener.
std::string_view link_click_script();

}  // namespace cobblestrand::shell
