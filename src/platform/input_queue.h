#pragma once
// Input as a backend receives it, held until the core's yield hands it on, so
// that the input handlers run only inside a yield and in the order it came.
#include <deque>

#include "platform/platform.h"

namespace cindrel {

struct InputEvent {
    // InputLost: the window cannot hold the keyboard; End: asked to end from
    // outside (a signal, the window gone); Layout: the monitors changed.
    enum class Kind { Key, Click, Move, InputLost, End, Layout };
    Kind kind;
    int x = 0, y = 0;  // a move's position in the back image's pixels
};

class InputQueue {
public:
    void push(const InputEvent& event) { events_.push_back(event); }
    bool empty() const { return events_.empty(); }

    // Hands every queued event to `input`, oldest first; events a handler
    // causes are handed on in the same call.
    void deliver(SaverInput& input) {
        while (!events_.empty()) {
            const InputEvent event = events_.front();
            events_.pop_front();
            switch (event.kind) {
                case InputEvent::Kind::Key: input.keyDown(); break;
                case InputEvent::Kind::Click: input.click(); break;
                case InputEvent::Kind::Move: input.mouseMove(event.x, event.y); break;
                case InputEvent::Kind::InputLost: input.inputLost(); break;
                case InputEvent::Kind::End: input.endRequested(); break;
                case InputEvent::Kind::Layout: input.layoutChanged(); break;
            }
        }
    }

private:
    std::deque<InputEvent> events_;
};

}  // namespace cindrel
