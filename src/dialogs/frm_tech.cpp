// frmTech: a short technical note; only its OK button closes it.
#include <memory>

#include "dialogs/forms.h"
#include "platform/platform.h"

namespace cindrel {

namespace {

using namespace tech;

class TechDialog final : public FormEvents {
public:
    explicit TechDialog(Platform& platform) {
        form_ = platform.loadForm(frmTech, *this);
        centreOnScreen(*form_, frmTech, platform);
    }

    void show() { form_->showModal(); }

    void click(std::string_view control) override {
        if (control == cmdOk) form_->close();
    }

private:
    std::unique_ptr<Form> form_;
};

}  // namespace

void showTechDialog(Platform& platform) {
    TechDialog dialog(platform);
    dialog.show();
}

}  // namespace cindrel
