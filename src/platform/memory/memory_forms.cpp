/*
 * Holds a form's controls in a map filled from its table and plays both sides of it: the program's
 * Form calls and a user's actions work on the same state. Events run synchronously, inside the
 * call that raises them, so a handler may close the form, move the focus or change a text before
 * that call goes on. That is why state is stored before an event is raised, and why click, type
 * and pressEnter look at the form again after one. A modal show does not wait: it runs one queued
 * script and returns.
 */
#include "memory_forms.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "memory_platform.h"

namespace cindrel::memory {

std::unique_ptr<Form> MemoryPlatform::buildForm(const FormTable& table, FormEvents& events) {
    return std::make_unique<MemoryForm>(*this, table, events);
}

MemoryForm::MemoryForm(MemoryPlatform& platform, const FormTable& table, FormEvents& events)
    : platform_(platform), table_(table), events_(events) {
    for (const ControlEntry& c : table.controls) {
        Control& state = controls_[std::string(c.name)];
        // Points into the caller's table, which must outlive the form; value and text are copies,
        // so changes leave the table as it was.
        state.entry = &c;
        state.value = c.initialValue;
        state.text = std::string(c.caption);
    }
}

MemoryForm::Control& MemoryForm::control(std::string_view name) {
    const auto it = controls_.find(name);
    // The core checks what the handlers name; what a test does it names itself.
    if (it == controls_.end())
        throw std::out_of_range(std::string(table_.name) + " has no control " + std::string(name));
    return it->second;
}

const MemoryForm::Control& MemoryForm::control(std::string_view name) const {
    return const_cast<MemoryForm*>(this)->control(name);
}

// Climbs from frame to frame until a control without a container: an enabled button in a disabled
// frame is not usable. Containers must not form a loop, or this would not end.
bool MemoryForm::usable(const Control& c) const {
    if (!c.enabled) return false;
    return c.entry->container.empty() || usable(control(c.entry->container));
}

void MemoryForm::focus(const Control& c) {
    // Focusing the focused control again raises no event. The new name is stored first, so a
    // gotFocus handler that moves the focus on has the last word.
    if (focus_ == c.entry->name) return;
    focus_ = std::string(c.entry->name);
    events_.gotFocus(c.entry->name);
}

void MemoryForm::move(int leftTwips, int topTwips) {
    left_ = leftTwips;
    top_ = topTwips;
}

int MemoryForm::value(std::string_view checkBox) { return control(checkBox).value; }

void MemoryForm::setValue(std::string_view checkBox, int value) {
    Control& c = control(checkBox);
    // Stops a click handler that sets the same value again from calling itself without end.
    if (c.value == value) return;
    c.value = value;
    events_.click(checkBox);
}

std::string MemoryForm::text(std::string_view control) { return this->control(control).text; }

void MemoryForm::setText(std::string_view textBox, std::string_view text) {
    Control& c = control(textBox);
    c.text = std::string(text);
    // The caret to the start, as a Windows edit control leaves it.
    c.selStart = 0;
    c.selLength = 0;
    // Runs even when the text is the same as before, unlike setValue, so a change handler that
    // sets its own box needs its own stop.
    events_.change(textBox);
}

bool MemoryForm::enabled(std::string_view control) { return this->control(control).enabled; }

// Leaves the focus where it is, even on a control just disabled; the user's actions test usable()
// themselves.
void MemoryForm::setEnabled(std::string_view control, bool on) { this->control(control).enabled = on; }

void MemoryForm::setFocus(std::string_view control) {
    const Control& c = this->control(control);
    if (usable(c)) focus(c);
}

void MemoryForm::setSelection(std::string_view textBox, int start, int length) {
    Control& c = control(textBox);
    const int size = int(c.text.size());
    // With the text "12345", start 3 and length 10 select the last 2 characters, and start 9 puts
    // the caret at 5 with nothing selected.
    c.selStart = std::clamp(start, 0, size);
    c.selLength = std::clamp(length, 0, size - c.selStart);
}

std::pair<int, int> MemoryForm::selection(std::string_view textBox) const {
    const Control& c = control(textBox);
    return {c.selStart, c.selLength};
}

void MemoryForm::showModal() {
    open_ = true;
    platform_.shownForms.push_back(std::string(table_.name));
    if (!table_.firstFocus.empty()) setFocus(table_.firstFocus);
    const auto script = platform_.whileShown.find(table_.name);
    if (script == platform_.whileShown.end() || script->second.empty()) return;
    // Taken off the queue before it runs, so a script that shows the same form again gets the next
    // entry. The form stays open afterwards unless something closed it.
    const auto actions = std::move(script->second.front());
    script->second.pop_front();
    actions(*this);
}

void MemoryForm::close() { open_ = false; }

void MemoryForm::click(std::string_view name) {
    Control& c = control(name);
    if (!open_ || !usable(c)) return;
    if (c.entry->tabIndex >= 0) focus(c);
    // The gotFocus handler may have closed the form.
    if (!open_) return;
    // A check box raises its click through setValue; going through events_ as well would run it
    // twice.
    if (c.entry->kind == ControlKind::CheckBox) setValue(name, c.value == 0 ? 1 : 0);
    else events_.click(name);
}

void MemoryForm::type(std::string_view characters) {
    for (const char ch : characters) {
        if (!open_ || focus_.empty()) return;
        // Looked up again for each character, because the change handler of the one before may
        // have moved the focus.
        Control& c = control(focus_);
        if (c.entry->kind != ControlKind::TextBox || !usable(c)) return;
        std::string text = c.text;
        int caret = c.selStart;
        // With "abcd" and "bc" selected, typing x erases to "ad", inserts at 1 to give "axd" and
        // leaves the caret at 2. A backspace only erases the selection.
        if (c.selLength > 0) {
            text.erase(std::size_t(c.selStart), std::size_t(c.selLength));
        } else if (ch == '\b' && caret > 0) {
            text.erase(std::size_t(--caret), 1);
        }
        if (ch != '\b') text.insert(std::size_t(caret++), 1, ch);
        // A key that leaves the text as it was still moves the caret past
        // what it typed over; only a changed text runs change.
        const bool changed = text != c.text;
        // Text and caret are stored before the event, so a text or selection set by the handler
        // stands.
        c.text = text;
        c.selStart = caret;
        c.selLength = 0;
        if (changed) events_.change(c.entry->name);
    }
}

void MemoryForm::tab() {
    if (!open_) return;
    std::vector<const Control*> order;
    for (const auto& [name, c] : controls_)
        if (c.entry->tabIndex >= 0) order.push_back(&c);
    std::sort(order.begin(), order.end(),
              [](const Control* a, const Control* b) { return a->entry->tabIndex < b->entry->tabIndex; });
    const auto here = std::find_if(order.begin(), order.end(),
                                   [&](const Control* c) { return c->entry->name == focus_; });
    // With nothing focused the search starts from the last stop, so step 1 wraps to the first.
    // Without any tab stop the subtraction wraps round, but the loop then runs zero times.
    const std::size_t from = here == order.end() ? order.size() - 1 : std::size_t(here - order.begin());
    for (std::size_t step = 1; step <= order.size(); ++step) {
        const Control* next = order[(from + step) % order.size()];
        if (usable(*next)) {
            focus(*next);
            return;
        }
    }
}

void MemoryForm::pressEnter() {
    if (!open_) return;
    if (!focus_.empty() && control(focus_).entry->kind == ControlKind::Button) {
        // A copy, since the key press handler may move the focus and so change focus_.
        const std::string button = focus_;
        events_.keyPress(button, kEnter);
        if (open_ && usable(control(button))) events_.click(button);
        return;
    }
    // Raises the click directly, so the focus stays where it was, unlike a mouse click.
    for (const auto& [name, c] : controls_)
        if (c.entry->role == ButtonRole::Default && usable(c)) return events_.click(name);
}

void MemoryForm::pressEscape() {
    if (!open_) return;
    for (const auto& [name, c] : controls_)
        if (c.entry->role == ButtonRole::Cancel && usable(c)) return events_.click(name);
}

void MemoryForm::pressKey(int charCode) {
    if (open_ && !focus_.empty()) events_.keyPress(focus_, charCode);
}

void MemoryForm::pressSpace() {
    if (!open_ || focus_.empty()) return;
    const std::string focused = focus_;
    events_.keyPress(focused, ' ');
    const ControlKind kind = control(focused).entry->kind;
    // click() tests again that the form is open and the control usable, which the key press
    // handler may have changed.
    if (kind == ControlKind::Button || kind == ControlKind::CheckBox) click(focused);
}

void MemoryForm::pressCloseBox() {
    if (open_ && !table_.closeButton.empty()) click(table_.closeButton);
}

}  // namespace cindrel::memory
