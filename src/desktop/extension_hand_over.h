// Hands big values to the page through the web process extension (src/web_extension): each one in
// a memory file sent with a message to the page's process, whose answer says whether the page's
// bridge took it.
#pragma once

#include <webkit2/webkit2.h>

#include "desktop/answer_hand_over.h"

namespace cobblestrand::desktop {

class ExtensionHandOver final : public AnswerHandOver {
  public:
    // Before the first hand-over: the view whose page the values go to.
    void set_view(WebKitWebView* view) { view_ = view; }
    // A value for which no memory file can be made is not sent: not delivered.
    void send(BigAnswer answer, Done done) override;

  private:
    WebKitWebView* view_ = nullptr;
};

}  // namespace cobblestrand::desktop
