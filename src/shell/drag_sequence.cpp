#include "shell/drag_sequence.h"

namespace cobblestrand::shell {

DragSequence::Motion DragSequence::motion(Drag drag) {
    if (!inside()) {
        current_ = drag;
        entered_ = false;
        dropping_ = false;
        return Motion::AskForPaths;
    }
    current_ = drag;
    return Motion::Over;
}

bool DragSequence::leave() {
    if (!inside()) {
        return false;
    }
    current_ = nullptr;
    dropping_ = false;
    return true;
}

void DragSequence::drop(Drag drag) {
    current_ = drag;
    dropping_ = true;
}

DragSequence::Answer DragSequence::paths_arrived(Drag drag) {
    if (drag == nullptr || drag != current_) {
        return Answer::Ignore;  // for a drag that has left or was dropped
    }
    if (dropping_) {
        // The first answer after the drop serves it, whichever request it answers.
        current_ = nullptr;
        dropping_ = false;
        return Answer::Drop;
    }
    if (entered_) {
        return Answer::Ignore;
    }
    entered_ = true;
    return Answer::Enter;
}

}  // namespace cobblestrand::shell
