// Which of the window's drag-and-drop events reach the page, in an order that makes sense: never
// an "enter" after the drag was dropped or has left. The window asks for a drag's paths twice,
// for its "enter" and for its drop, and each answer comes later, without saying which request it
// answers; both answers hold the same paths. So an answer goes to whatever the drag still waits
// for, and one that nothing waits for any more (a late "enter") is dropped.
#pragma once

namespace cobblestrand::shell {

class DragSequence {
  public:
    using Drag = const void*;  // tells one drag from another (the toolkit's drag context)

    enum class Motion {
        AskForPaths,  // the drag has just come in: ask for its paths, for "enter"
        Over,         // send "over"
    };
    enum class Answer {
        Enter,   // send "enter" with the paths
        Drop,    // send "drop" with the paths and finish the drop
        Ignore,  // nothing waits for these paths any more
    };

    Motion motion(Drag drag);
    // Whether the page hears of it: only when a drag is over the window.
    bool leave();
    // After this, ask for the paths for the drop.
    void drop(Drag drag);
    Answer paths_arrived(Drag drag);

    bool inside() const { return current_ != nullptr; }

  private:
    Drag current_ = nullptr;  // the drag over the window, or none
    bool entered_ = false;    // its "enter" has gone out
    bool dropping_ = false;   // it was dropped and waits for its paths
};

}  // namespace cobblestrand::shell
