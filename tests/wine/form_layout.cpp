// Where a form's controls belong at a resolution, from its control table:
// "client W H", then "ID X Y W H" for each control in table order (a Windows
// form numbers its controls from 100 in that order), X and Y in the form's
// client area. The Wine tests compare what the Windows build shows with this.
//   form_layout FORM DPI      (FORM: frmCindrelSetup, frmAbout or frmTech)
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "core/dialogs/forms.h"

namespace {

using namespace cindrel;

const FormTable* byName(std::string_view name) {
    for (const FormTable* t : {&setup::frmCindrelSetup, &about::frmAbout, &tech::frmTech})
        if (t->name == name) return t;
    return nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    const FormTable* table = argc == 3 ? byName(argv[1]) : nullptr;
    const int dpi = argc == 3 ? std::atoi(argv[2]) : 0;
    if (!table || dpi <= 0) {
        std::fprintf(stderr, "usage: form_layout frmCindrelSetup|frmAbout|frmTech DPI\n");
        return 2;
    }
    std::printf("client %d %d\n", twipsToPixels(table->width, dpi), twipsToPixels(table->height, dpi));
    int id = 100;
    for (const ControlEntry& c : table->controls) {
        int left = c.left, top = c.top;
        for (std::string_view in = c.container; !in.empty();) {
            const ControlEntry* frame = nullptr;
            for (const ControlEntry& f : table->controls)
                if (f.name == in) frame = &f;
            if (!frame) break;
            left += frame->left;
            top += frame->top;
            in = frame->container;
        }
        std::printf("%d %d %d %d %d\n", id++, twipsToPixels(left, dpi), twipsToPixels(top, dpi),
                    twipsToPixels(c.width, dpi), twipsToPixels(c.height, dpi));
    }
    return 0;
}
