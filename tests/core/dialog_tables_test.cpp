// The three control tables are data every backend builds from: check that
// each is whole and consistent, so no backend has to guess.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "core/dialogs/forms.h"

namespace cindrel {
namespace {

const FormTable* const kForms[] = {&setup::frmCindrelSetup, &about::frmAbout, &tech::frmTech};

// Returns a pointer into the form's own table, or nullptr when no control has that name, so
// callers assert on it wherever the name itself is under test.
const ControlEntry* find(const FormTable& form, std::string_view name) {
    for (const ControlEntry& c : form.controls)
        if (c.name == name) return &c;
    return nullptr;
}

TEST(FormTables, NamesContainersTabStopsAndRolesAreConsistent) {
    for (const FormTable* form : kForms) {
        SCOPED_TRACE(std::string(form->name));
        // Both sets start afresh for each form: names and tab indexes need to be unique within a
        // form, not across forms.
        std::set<std::string_view> names;
        std::set<int> tabIndexes;
        int defaults = 0, cancels = 0;
        for (const ControlEntry& c : form->controls) {
            SCOPED_TRACE(std::string(c.name));
            EXPECT_TRUE(names.insert(c.name).second) << "name twice";
            // A control's position counts from its container's corner, so the limits are the
            // form's size unless a frame holds it.
            int width = form->width, height = form->height;
            if (!c.container.empty()) {
                // The frame holding a control comes before it.
                ASSERT_TRUE(names.count(c.container)) << "container not an earlier control";
                // The assertion above has found this name among those already seen, so the lookup
                // can't give nullptr.
                const ControlEntry* frame = find(*form, c.container);
                EXPECT_EQ(frame->kind, ControlKind::Frame);
                width = frame->width;
                height = frame->height;
            }
            EXPECT_GE(c.left, 0);
            EXPECT_GE(c.top, 0);
            EXPECT_LE(c.left + c.width, width) << "past its container's right edge";
            EXPECT_LE(c.top + c.height, height) << "past its container's bottom edge";
            const bool focusable = c.kind == ControlKind::CheckBox || c.kind == ControlKind::TextBox ||
                                   c.kind == ControlKind::Button;
            // The two go together both ways: a focusable kind must have a tab index of 0 or more,
            // and a label or frame must have a negative one.
            EXPECT_EQ(c.tabIndex >= 0, focusable);
            if (c.tabIndex >= 0) {
                EXPECT_TRUE(tabIndexes.insert(c.tabIndex).second) << "tab index twice";
            }
            if (c.role != ButtonRole::None) {
                EXPECT_EQ(c.kind, ControlKind::Button);
            }
            // Each comparison adds 0 or 1. A form may have no default or cancel button, but two
            // would leave Enter or Esc ambiguous.
            defaults += c.role == ButtonRole::Default;
            cancels += c.role == ButtonRole::Cancel;
        }
        EXPECT_LE(defaults, 1);
        EXPECT_LE(cancels, 1);
        // The control that gets the focus first must exist and be one the focus can reach.
        const ControlEntry* first = find(*form, form->firstFocus);
        ASSERT_NE(first, nullptr);
        EXPECT_GE(first->tabIndex, 0);
    }
}

// A screen reader names each control from the tables: every control the
// focus can reach has a name, and an uncaptioned one takes the text of the
// label that stands beside it, in its own frame, on its line; a frame
// without a caption has none, as what it holds says it.
TEST(FormTables, EveryFocusableControlHasTheNameItsLabelShows) {
    for (const FormTable* form : kForms) {
        SCOPED_TRACE(std::string(form->name));
        for (const ControlEntry& c : form->controls) {
            SCOPED_TRACE(std::string(c.name));
            if (c.tabIndex >= 0) {
                EXPECT_FALSE(accessibleName(*form, c).empty());
            }
            // A text box's caption is its content, so it needs a label even when the caption isn't
            // empty.
            const bool uncaptioned = c.caption.empty() || c.kind == ControlKind::TextBox;
            // Frames are settled here and skip the label checks below, which apply to single
            // controls.
            if (c.kind == ControlKind::Frame) {
                // What it holds says what it is about: a name would be said twice.
                EXPECT_TRUE(c.caption.empty() && c.labelledBy.empty());
                EXPECT_EQ(accessibleName(*form, c), "") << "a frame without a caption has no name";
                bool holdsItsLabel = false;
                for (const ControlEntry& held : form->controls)
                    holdsItsLabel |= held.container == c.name && held.kind == ControlKind::Label;
                EXPECT_TRUE(holdsItsLabel) << "a frame holds the label that says what it is about";
                continue;
            }
            // A labelledBy entry is required exactly where the caption can't name the control. A
            // captioned button must not have one, and neither may a label.
            EXPECT_EQ(!c.labelledBy.empty(), uncaptioned && c.kind != ControlKind::Label);
            if (c.labelledBy.empty()) continue;
            const ControlEntry* label = find(*form, c.labelledBy);
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->kind, ControlKind::Label);
            EXPECT_EQ(accessibleName(*form, c), label->caption);
            // Positions can only be compared within one container, so this has to hold for the
            // three checks that follow.
            EXPECT_EQ(label->container, c.container);
            EXPECT_GE(label->left, c.left + c.width) << "the label stands to its right";
            // Together with the next check this asks that the two vertical spans overlap. A label
            // from 100 to 150 passes beside a control from 140 to 200, but not beside one starting
            // at 150.
            EXPECT_LT(label->top, c.top + c.height) << "on its line";
            EXPECT_GT(label->top + label->height, c.top) << "on its line";
        }
        // The title bar's close presses one of the form's buttons.
        const ControlEntry* close = find(*form, form->closeButton);
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->kind, ControlKind::Button);
    }
    // Spelled-out names catch a label attached to the wrong control, which the structural checks
    // above could let through.
    const struct {
        const FormTable* form;
        std::string_view control;
        std::string_view name;
    } names[] = {
        {&setup::frmCindrelSetup, setup::chkSensy, "SensyBall (Horizontal, vertical and diagonal movement)"},
        {&setup::frmCindrelSetup, setup::chkCrazy, "CrazyBall (Random movement you won't believe)"},
        {&setup::frmCindrelSetup, setup::txtSpeed, "Speed (1 slow - 9 fast)"},
        {&setup::frmCindrelSetup, setup::cmdCancel, "Cancel"},
        {&about::frmAbout, about::cmdTech, "TechTalk"},
    };
    for (const auto& n : names) EXPECT_EQ(accessibleName(*n.form, *find(*n.form, n.control)), n.name);
    // Closing from the title bar counts as Cancel, so it leaves the stored settings alone.
    EXPECT_EQ(setup::frmCindrelSetup.closeButton, setup::cmdCancel);
}

TEST(FormTables, AccessibleNamesDropAccessKeyMarks) {
    // A small table of its own covers ampersand cases without depending on the captions of the
    // real forms.
    constexpr ControlEntry controls[] = {
        {.kind = ControlKind::Button, .name = "a", .left = 0, .top = 0, .width = 1, .height = 1,
         .caption = "Save && &Quit"},
        {.kind = ControlKind::Button, .name = "b", .left = 0, .top = 0, .width = 1, .height = 1, .caption = "Tail&"},
        {.kind = ControlKind::TextBox, .name = "c", .left = 0, .top = 0, .width = 1, .height = 1, .caption = "typed"},
    };
    const FormTable form{.name = "f", .caption = "", .border = FormBorder::FixedSingle, .controlBox = false,
                         .showInTaskbar = false, .width = 1, .height = 1, .back = 0, .fore = 0, .font = {},
                         .firstFocus = "a", .closeButton = "a", .controls = controls};
    // A doubled ampersand stands for one literal character, while a single one only marks the next
    // letter: "Save && &Quit" loses one of the pair and the mark before Q.
    EXPECT_EQ(accessibleName(form, controls[0]), "Save & Quit");
    // An ampersand at the very end has no letter to mark, so it stays.
    EXPECT_EQ(accessibleName(form, controls[1]), "Tail&");
    EXPECT_EQ(accessibleName(form, controls[2]), "") << "a text box's caption is its text, not its name";
}

}  // namespace
}  // namespace cindrel
