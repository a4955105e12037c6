#include "web_extension/subframe_guard.h"

#include <webkit2/webkit-web-extension.h>

namespace cobblestrand::web_extension {
namespace {

// `window.webkit` itself cannot be taken away (WebKit makes it fixed); what leads from it to the
// message handlers can: the accessor on its prototype, which belongs to this frame's own set of
// built-ins, and the name on the object, fixed as undefined so that it cannot be put back.
constexpr char kHideHandlers[] = R"JS((() => {
  const namespace = window.webkit;
  if (!namespace) return;
  const prototype = Object.getPrototypeOf(namespace);
  if (prototype) delete prototype.messageHandlers;
  delete namespace.messageHandlers;
  Object.defineProperty(namespace, 'messageHandlers',
    { value: undefined, writable: false, configurable: false, enumerable: false });
})();)JS";

// Runs when a frame's window object is made, before any script can reach it: also when the
// parent's script first touches an empty frame that it has just made.
void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage*, WebKitFrame* frame,
                              gpointer) {
    if (webkit_frame_is_main_frame(frame)) {
        return;
    }
    JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
    JSCValue* result = jsc_context_evaluate(context, kHideHandlers, -1);
    jsc_context_clear_exception(context);
    g_object_unref(result);
    g_object_unref(context);
}

}  // namespace

void hide_message_handlers_from_subframes() {
    g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                     G_CALLBACK(&on_window_object_cleared), nullptr);
}

}  // namespace cobblestrand::web_extension
