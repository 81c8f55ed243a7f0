// The skeleton the three dialogs share: load, centre, show.
#include <algorithm>

#include "core/dialogs/forms.h"

namespace cindrel {

void centreOnScreen(Form& form, const FormTable& table, Platform& platform) {
    const Rect area = platform.workAreaTwips();
    form.move(area.x + std::max(0, (area.width - table.width) / 2),
              area.y + std::max(0, (area.height - table.height) / 2));
}

Dialog::Dialog(Platform& platform, const FormTable& table)
    : platform_(platform), form_(platform.loadForm(table, *this)) {
    centreOnScreen(*form_, table, platform);
}

}  // namespace cindrel
