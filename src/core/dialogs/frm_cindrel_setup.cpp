// frmCindrelSetup: edits the two pass families and the speed; OK stores them.
#include <string>

#include "core/dialogs/dialogs.h"
#include "core/dialogs/forms.h"
#include "platform/platform.h"
#include "product.h"
#include "core/settings/conversions.h"
#include "core/settings/settings.h"

namespace cindrel {

namespace {

using namespace setup;

constexpr int kSpace = ' ';

// Selects the whole text of a text box. The length is the text's size in
// bytes, never fewer than its characters, and every backend clamps a
// selection at the end of the text.
void AutoSelect(Form& form, std::string_view SelObject) {
    form.setSelection(SelObject, 0, int(form.text(SelObject).size()));
}

class SetupDialog final : public Dialog {
public:
    explicit SetupDialog(Platform& platform) : Dialog(platform, frmCindrelSetup) { load(); }

    void click(std::string_view control) override {
        if (control == chkSensy || control == chkCrazy) checkBoxClick();
        else if (control == cmdOk) okClick();
        else if (control == cmdCancel) form_->close();
        else if (control == cmdAbout) showAboutDialog(platform_);
    }
    void change(std::string_view control) override {
        if (control == txtSpeed) speedChange();
    }
    void keyPress(std::string_view control, int charCode) override {
        if (control == cmdOk) okKeyPress(charCode);
    }
    void gotFocus(std::string_view control) override {
        if (control == txtSpeed) AutoSelect(*form_, txtSpeed);
    }

private:
    // After the centring the base has done.
    void load() {
        SettingsStore& store = platform_.settings();
        const auto box = [&](std::string_view key) {
            // Whatever is stored, the box shows ticked unless it is 0.
            return textToInt16(store.get(keys::kApplication, keys::kSection, key, keys::kDefault)) != 0 ? 1 : 0;
        };
        // Each box whose value changes runs its click handling, so with both
        // stored 0 the load ends with OK disabled after the beep and the warning.
        form_->setValue(chkCrazy, box(keys::kCrazy));
        form_->setValue(chkSensy, box(keys::kSensy));
        const int speed = textToInt16(store.get(keys::kApplication, keys::kSection, keys::kSpeed, keys::kDefault));
        form_->setText(txtSpeed, std::to_string(speed));
    }

    void checkBoxClick() {
        // A greyed box (2) counts as ticked.
        if (form_->value(chkSensy) != 0 || form_->value(chkCrazy) != 0) {
            form_->setEnabled(cmdOk, true);
            return;
        }
        form_->setEnabled(cmdOk, false);
        System& system = platform_.system();
        system.beep();
        system.messageBox(kWarning, kStyleExclamation, kSetupTitle);
    }

    void speedChange() {
        // Setting the text runs this again, with "1", which passes.
        if (leadingNumber(form_->text(txtSpeed)) > 9) form_->setText(txtSpeed, "1");
        if (leadingNumber(form_->text(txtSpeed)) < 1) form_->setText(txtSpeed, "1");
    }

    void okClick() {
        const SettingValue values[] = {
            {keys::kSensy, std::to_string(form_->value(chkSensy))},
            {keys::kCrazy, std::to_string(form_->value(chkCrazy))},
            {keys::kSpeed, form_->text(txtSpeed)},
        };
        // One write for all three: a crash or a kill leaves the old settings or
        // the new ones, never SensyBall from one and CrazyBall from the other.
        if (saved(platform_.settings().put(keys::kApplication, keys::kSection, values))) form_->close();
    }

    void okKeyPress(int charCode) {
        // Enter: the button's click does the work. So does Space, with which a
        // keyboard user presses the focused button: it must store what a click
        // stores, not take the path below and lose the settings.
        if (charCode == kEnter || charCode == kSpace) return;
        const SettingValue values[] = {
            {keys::kSecondaryCrazy, std::to_string(form_->value(chkCrazy))},
            {keys::kSecondarySensy, std::to_string(form_->value(chkSensy))},
        };
        if (saved(platform_.settings().put(keys::kSecondaryApplication, keys::kSecondarySection, values)))
            form_->close();
    }

    // A failed save is said, and the dialog stays open: closing it would tell the
    // user the change was kept. They can try again or Cancel.
    bool saved(const SaveResult& result) {
        if (result.saved) return true;
        std::string text(kSaveFailed);
        if (!result.why.empty()) text.append("\n\n").append(result.why);
        platform_.system().messageBox(text, kStyleExclamation, kSetupTitle);
        return false;
    }
};

}  // namespace

void showSetupDialog(Platform& platform) { SetupDialog(platform).show(); }

}  // namespace cindrel
