// The scripts the shell puts into the top frame of every page before the page's own scripts run.
#pragma once

#include <string>
#include <string_view>

namespace cobblestrand::shell {

// The name of the web view's script message handler that carries the bridge.
inline constexpr std::string_view kBridgeHandlerName = "cobblestrand";

// Defines window.__COBBLESTRAND_BRIDGE__ with `invoke(command, args)` (a promise: resolves with
// the value; rejects with the AppError object, with plain text for a refusal, and with an Error
// only when the bridge itself is broken), `channel(onMessage)` (an object to pass in arguments;
// `close()` ends it) and `deliver`, through which the shell feeds the channels. `token` is sent
// with every call, so that the shell can tell our top frame from any other.
std::string bridge_script(std::string_view token);

// Hands a primary-button click on an http, https, mailto or tel link that targets "_blank" or is
// made with Ctrl or Shift (without Alt or Meta), unless the page has handled it, to the opener.
std::string_view link_click_script();

}  // namespace cobblestrand::shell
