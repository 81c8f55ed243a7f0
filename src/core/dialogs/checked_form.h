#pragma once
// What a form's handlers get when they name a control the form's table lacks,
// or ask a check box's value or a text box's text of another kind of control.
#include <stdexcept>

namespace cindrel {

// A fault in the program, not in its input: the same on every backend. It
// reaches the start-up procedure after every destructor on the way ran, so a
// grab, a hidden cursor or a switched-off screen saver is given back.
class ControlFault : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace cindrel
