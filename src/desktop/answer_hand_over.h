// How a big value that a call of the page waits for reaches it: outside the script reply, in one
// piece (the shell's web process extension does it, see extension_hand_over.h; the test seam
// wraps it to hold and count hand-overs).
#pragma once

#include <functional>
#include <string>

#include "commands/reply.h"

namespace cobblestrand::desktop {

// A big value on its way to the page, under the id that the page's call waits under.
struct BigAnswer {
    std::string id;
    commands::Reply value;  // a Value reply (its JSON text) or a PointColumns reply
};

class AnswerHandOver {
  public:
    // Main thread, once for each hand-over: whether the page's bridge took the value, with the
    // value given back (to go in the reply when it was not taken).
    using Done = std::function<void(bool delivered, BigAnswer answer)>;

    virtual ~AnswerHandOver() = default;
    // Main thread.
    virtual void send(BigAnswer answer, Done done) = 0;
};

}  // namespace cobblestrand::desktop
