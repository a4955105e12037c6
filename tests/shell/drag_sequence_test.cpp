#include "shell/drag_sequence.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace cobblestrand::shell {
namespace {

// Plays the toolkit's signals, each "<signal> <drag>" with the drags "a" and "b", and answers
// what went to the page: enter, over, drop or leave. "paths" is the answer to one request.
std::string page_sees(const std::string& signals) {
    static const char kA = 'a';
    static const char kB = 'b';
    DragSequence sequence;
    std::istringstream steps(signals);
    std::string seen;
    const auto send = [&seen](const char* event) {
        seen.append(seen.empty() ? "" : ", ").append(event);
    };
    for (std::string signal, drag_name; steps >> signal;) {
        const DragSequence::Drag drag = [&]() -> DragSequence::Drag {
            if (signal == "leave") {
                return nullptr;
            }
            steps >> drag_name;
            return drag_name == "a" ? &kA : &kB;
        }();
        if (signal == "motion") {
            if (sequence.motion(drag) == DragSequence::Motion::Over) {
                send("over");
            }
        } else if (signal == "leave") {
            if (sequence.leave()) {
                send("leave");
            }
        } else if (signal == "drop") {
            sequence.drop(drag);
        } else if (signal == "paths") {
            switch (sequence.paths_arrived(drag)) {
                case DragSequence::Answer::Enter:
                    send("enter");
                    break;
                case DragSequence::Answer::Drop:
                    send("drop");
                    break;
                case DragSequence::Answer::Ignore:
                    break;
            }
        } else {
            ADD_FAILURE() << "unknown signal " << signal;
        }
    }
    return seen;
}

TEST(DragSequence, ThePageNeverSeesEnterAfterTheDragWasDroppedOrHasLeft) {
    const struct {
        const char* signals;
        const char* seen;
    } cases[] = {
        {"motion a, paths a, motion a, drop a, paths a", "enter, over, drop"},
        {"motion a, paths a, motion a, leave", "enter, over, leave"},
        // A fast drop: the answer for "enter" comes after the drop and serves the drop; the
        // drop's own answer has nothing left to serve.
        {"motion a, drop a, paths a, paths a", "drop"},
        // A fast leave: the late answer for "enter" is dropped.
        {"motion a, leave, paths a", "leave"},
        // Out and in again: one enter for the drag that is over the window now.
        {"motion a, leave, motion a, paths a, paths a", "leave, enter"},
        {"motion a, leave, motion b, paths a, paths b", "leave, enter"},
        // The next drag never gets the answer of one that was dropped.
        {"motion a, drop a, paths a, motion b, paths a, paths b, drop b, paths b",
         "drop, enter, drop"},
        {"leave, paths a", ""},
    };
    for (const auto& c : cases) {
        std::string signals = c.signals;
        std::erase(signals, ',');
        EXPECT_EQ(page_sees(signals), c.seen) << c.signals;
    }
}

}  // namespace
}  // namespace cobblestrand::shell
