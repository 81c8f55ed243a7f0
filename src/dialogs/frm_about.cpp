// frmAbout: explains the two pass families and the ash; TechTalk opens frmTech.
#include <memory>

#include "dialogs/forms.h"
#include "platform/platform.h"

namespace cindrel {

namespace {

using namespace about;

class AboutDialog final : public FormEvents {
public:
    explicit AboutDialog(Platform& platform) : platform_(platform) {
        form_ = platform.loadForm(frmAbout, *this);
        centreOnScreen(*form_, frmAbout, platform);
    }

    void show() { form_->showModal(); }

    void click(std::string_view control) override {
        if (control == cmdTech) {
            // Shown while frmTech is open, hidden again after: the pair leaves
            // the cursor's display count as it was.
            platform_.system().showCursor(true);
            showTechDialog(platform_);
            platform_.system().showCursor(false);
        } else if (control == cmdAboutOK) {
            form_->close();
        }
    }

private:
    Platform& platform_;
    std::unique_ptr<Form> form_;
};

}  // namespace

void showAboutDialog(Platform& platform) {
    AboutDialog dialog(platform);
    dialog.show();
}

}  // namespace cindrel
