// Every form the core loads is checked against its table here, once, before a
// call reaches the backend, so no backend checks names or kinds of its own.
//
// A handler runs inside the backend's event dispatch (a Qt event loop, a
// window procedure). A C++ exception must not unwind through those frames, so
// a fault raised in a handler is caught where the backend calls in, the form
// is closed to end its modal loop, and the fault is thrown again when control
// is back in the core: on the return of the form operation that was running.
#include "core/dialogs/checked_form.h"

#include <exception>
#include <memory>
#include <string>
#include <utility>

#include "platform/platform.h"

namespace cindrel {

namespace {

std::string_view kindName(ControlKind kind) {
    switch (kind) {
        case ControlKind::Label: return "label";
        case ControlKind::Frame: return "frame";
        case ControlKind::CheckBox: return "check box";
        case ControlKind::TextBox: return "text box";
        case ControlKind::Button: return "button";
    }
    return "control";
}

class CheckedForm final : public Form, private FormEvents {
public:
    CheckedForm(const FormTable& table, FormEvents& handlers) : table_(table), handlers_(handlers) {}

    FormEvents& events() { return *this; }
    void attach(std::unique_ptr<Form> form) {
        form_ = std::move(form);
        rethrow();
    }

    // Form
    void move(int leftTwips, int topTwips) override {
        form_->move(leftTwips, topTwips);
        rethrow();
    }
    int value(std::string_view checkBox) override {
        check(checkBox, ControlKind::CheckBox);
        return returned(form_->value(checkBox));
    }
    void setValue(std::string_view checkBox, int value) override {
        check(checkBox, ControlKind::CheckBox);
        form_->setValue(checkBox, value);
        rethrow();
    }
    std::string text(std::string_view control) override {
        entry(control);
        return returned(form_->text(control));
    }
    void setText(std::string_view textBox, std::string_view text) override {
        check(textBox, ControlKind::TextBox);
        form_->setText(textBox, text);
        rethrow();
    }
    bool enabled(std::string_view control) override {
        entry(control);
        return returned(form_->enabled(control));
    }
    void setEnabled(std::string_view control, bool on) override {
        entry(control);
        form_->setEnabled(control, on);
        rethrow();
    }
    void setFocus(std::string_view control) override {
        entry(control);
        form_->setFocus(control);
        rethrow();
    }
    void setSelection(std::string_view textBox, int start, int length) override {
        check(textBox, ControlKind::TextBox);
        form_->setSelection(textBox, start, length);
        rethrow();
    }
    void showModal() override {
        form_->showModal();
        rethrow();
    }
    void close() override {
        form_->close();
        rethrow();
    }

private:
    // FormEvents: where the backend calls the handlers.
    void click(std::string_view control) override {
        guard([&] { handlers_.click(control); });
    }
    void change(std::string_view control) override {
        guard([&] { handlers_.change(control); });
    }
    void keyPress(std::string_view control, int charCode) override {
        guard([&] { handlers_.keyPress(control, charCode); });
    }
    void gotFocus(std::string_view control) override {
        guard([&] { handlers_.gotFocus(control); });
    }

    template <class Handler>
    void guard(Handler handler) {
        // After a fault the form only closes: no handler runs on a half-done state.
        if (fault_) return;
        try {
            handler();
        } catch (...) {
            fault_ = std::current_exception();
            if (form_) form_->close();
        }
    }

    void rethrow() {
        if (fault_) std::rethrow_exception(std::exchange(fault_, nullptr));
    }
    template <class T>
    T returned(T value) {
        rethrow();
        return value;
    }

    const ControlEntry& entry(std::string_view name) const {
        for (const ControlEntry& c : table_.controls)
            if (c.name == name) return c;
        throw ControlFault(std::string(table_.name) + " has no control " + std::string(name));
    }
    void check(std::string_view name, ControlKind kind) const {
        const ControlEntry& c = entry(name);
        if (c.kind != kind)
            throw ControlFault(std::string(table_.name) + "." + std::string(name) + " is a " +
                               std::string(kindName(c.kind)) + ", not a " + std::string(kindName(kind)));
    }

    const FormTable& table_;
    FormEvents& handlers_;
    std::exception_ptr fault_;
    std::unique_ptr<Form> form_;  // last, so it goes before the events it calls
};

}  // namespace

std::unique_ptr<Form> Platform::loadForm(const FormTable& table, FormEvents& events) {
    auto checked = std::make_unique<CheckedForm>(table, events);
    checked->attach(buildForm(table, checked->events()));
    return checked;
}

}  // namespace cindrel
