#pragma once
// Forms in memory: each control's value, text, enabled state and selection,
// the focus, and what a user does to them (click, type, Tab, Enter, Esc, a key).
// A modal show runs the actions the test queued for that form and returns.
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace cindrel::memory {

class MemoryPlatform;

class MemoryForm final : public Form {
public:
    MemoryForm(MemoryPlatform& platform, const FormTable& table, FormEvents& events);

    // Form
    void move(int leftTwips, int topTwips) override;
    int value(std::string_view checkBox) override;
    void setValue(std::string_view checkBox, int value) override;
    std::string text(std::string_view control) override;
    void setText(std::string_view textBox, std::string_view text) override;
    bool enabled(std::string_view control) override;
    void setEnabled(std::string_view control, bool on) override;
    void setFocus(std::string_view control) override;
    void setSelection(std::string_view textBox, int start, int length) override;
    void showModal() override;
    void close() override;

    // What a test reads.
    const FormTable& table() const { return table_; }
    bool isOpen() const { return open_; }
    int left() const { return left_; }
    int top() const { return top_; }
    const std::string& focused() const { return focus_; }
    std::pair<int, int> selection(std::string_view textBox) const;  // start, length

    // What a user does. Nothing happens on a closed form or a disabled control.
    // A click focuses a tab stop first; on a check box it flips the tick.
    void click(std::string_view control);
    // Types into the focused text box, replacing the selection; '\b' deletes.
    // Each character that changes the text runs the change event.
    void type(std::string_view characters);
    // Moves the focus to the next enabled tab stop in tab order, round the end.
    void tab();
    // On a focused button: its key press (13), then its click. Elsewhere: the default button.
    void pressEnter();
    // The cancel button; nothing on a form without one.
    void pressEscape();
    // A character typed on the focused control: its key press event only.
    void pressKey(int charCode);
    // Space: its key press on the focused control, then, on a button or a
    // check box still usable, its click, as the systems' buttons do.
    void pressSpace();
    // The close the title bar or the window manager offers: presses the
    // form's close button, whether or not a close box is drawn.
    void pressCloseBox();

private:
    struct Control {
        const ControlEntry* entry;
        int value = 0;
        std::string text;
        bool enabled = true;
        int selStart = 0, selLength = 0;
    };
    Control& control(std::string_view name);
    const Control& control(std::string_view name) const;
    bool usable(const Control& c) const;  // enabled, and so is every frame holding it
    void focus(const Control& c);

    MemoryPlatform& platform_;
    const FormTable& table_;
    FormEvents& events_;
    std::map<std::string, Control, std::less<>> controls_;
    std::string focus_;
    bool open_ = false;
    int left_ = 0, top_ = 0;
};

}  // namespace cindrel::memory
