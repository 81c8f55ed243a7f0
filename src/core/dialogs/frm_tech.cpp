// frmTech: a short technical note; only its OK button closes it.
#include "core/dialogs/forms.h"

namespace cindrel {

namespace {

using namespace tech;

class TechDialog final : public Dialog {
public:
    explicit TechDialog(Platform& platform) : Dialog(platform, frmTech) {}

    void click(std::string_view control) override {
        if (control == cmdOk) form_->close();
    }
};

}  // namespace

void showTechDialog(Platform& platform) { TechDialog(platform).show(); }

}  // namespace cindrel
