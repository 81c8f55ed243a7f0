// frmAbout: explains the two pass families and the ash; TechTalk opens frmTech.
#include "core/dialogs/forms.h"

namespace cindrel {

namespace {

using namespace about;

class AboutDialog final : public Dialog {
public:
    explicit AboutDialog(Platform& platform) : Dialog(platform, frmAbout) {}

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
};

}  // namespace

void showAboutDialog(Platform& platform) { AboutDialog(platform).show(); }

}  // namespace cindrel
