// The names screen readers give the forms' controls, from the tables alone.
#include "platform/form_table.h"

namespace cindrel {

namespace {

// "&OK" reads "OK"; "&&" is a plain ampersand.
std::string withoutAccessKeys(std::string_view caption) {
    std::string text;
    for (std::size_t i = 0; i < caption.size(); ++i) {
        if (caption[i] == '&' && i + 1 < caption.size()) ++i;
        text += caption[i];
    }
    return text;
}

}  // namespace

std::string accessibleName(const FormTable& form, const ControlEntry& control) {
    if (control.kind != ControlKind::TextBox && !control.caption.empty()) return withoutAccessKeys(control.caption);
    // A frame without a caption has no name: what it holds says what it is
    // about (a check box and its label), and a screen reader would say it twice.
    if (control.labelledBy.empty() || control.kind == ControlKind::Frame) return {};
    for (const ControlEntry& label : form.controls)
        if (label.name == control.labelledBy) return withoutAccessKeys(label.caption);
    return {};
}

}  // namespace cindrel
