// The three control tables are data every backend builds from: check that
// each is whole and consistent, so no backend has to guess.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "dialogs/forms.h"

namespace cindrel {
namespace {

const FormTable* const kForms[] = {&setup::frmCindrelSetup, &about::frmAbout, &tech::frmTech};

const ControlEntry* find(const FormTable& form, std::string_view name) {
    for (const ControlEntry& c : form.controls)
        if (c.name == name) return &c;
    return nullptr;
}

TEST(FormTables, NamesContainersTabStopsAndRolesAreConsistent) {
    for (const FormTable* form : kForms) {
        SCOPED_TRACE(std::string(form->name));
        std::set<std::string_view> names;
        std::set<int> tabIndexes;
        int defaults = 0, cancels = 0;
        for (const ControlEntry& c : form->controls) {
            SCOPED_TRACE(std::string(c.name));
            EXPECT_TRUE(names.insert(c.name).second) << "name twice";
            int width = form->width, height = form->height;
            if (!c.container.empty()) {
                // The frame holding a control comes before it.
                ASSERT_TRUE(names.count(c.container)) << "container not an earlier control";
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
            EXPECT_EQ(c.tabIndex >= 0, focusable);
            if (c.tabIndex >= 0) {
                EXPECT_TRUE(tabIndexes.insert(c.tabIndex).second) << "tab index twice";
            }
            if (c.role != ButtonRole::None) {
                EXPECT_EQ(c.kind, ControlKind::Button);
            }
            defaults += c.role == ButtonRole::Default;
            cancels += c.role == ButtonRole::Cancel;
        }
        EXPECT_LE(defaults, 1);
        EXPECT_LE(cancels, 1);
        const ControlEntry* first = find(*form, form->firstFocus);
        ASSERT_NE(first, nullptr);
        EXPECT_GE(first->tabIndex, 0);
    }
}

}  // namespace
}  // namespace cindrel
