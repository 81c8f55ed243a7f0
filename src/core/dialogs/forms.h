#pragma once
// The three dialog forms as data (form_tables.cpp) and the names of their
// controls, shared by the tables and the handlers so that a name is spelt once.
#include <memory>
#include <string_view>

#include "platform/form_table.h"
#include "platform/platform.h"

namespace cindrel {

class Form;
class Platform;

namespace setup {
inline constexpr std::string_view lblIntro1 = "lblIntro1";
inline constexpr std::string_view fraSensy = "fraSensy";
inline constexpr std::string_view chkSensy = "chkSensy";
inline constexpr std::string_view lblSensy = "lblSensy";
inline constexpr std::string_view fraCrazy = "fraCrazy";
inline constexpr std::string_view chkCrazy = "chkCrazy";
inline constexpr std::string_view lblCrazy = "lblCrazy";
inline constexpr std::string_view frmSpeed = "frmSpeed";
inline constexpr std::string_view txtSpeed = "txtSpeed";
inline constexpr std::string_view lblSpeed = "lblSpeed";
inline constexpr std::string_view cmdCancel = "cmdCancel";
inline constexpr std::string_view cmdOk = "cmdOk";
inline constexpr std::string_view fraCredit = "fraCredit";  // the frame along the bottom
inline constexpr std::string_view lblCredit = "lblCredit";
inline constexpr std::string_view cmdAbout = "cmdAbout";
inline constexpr std::string_view kWarning = "You must select at least one option.";
// Followed by a blank line and the store's reason.
inline constexpr std::string_view kSaveFailed = "The settings could not be saved.";
extern const FormTable frmCindrelSetup;
}  // namespace setup

namespace about {
inline constexpr std::string_view Label1 = "Label1";
inline constexpr std::string_view Label2 = "Label2";
inline constexpr std::string_view Label3 = "Label3";
inline constexpr std::string_view Label4 = "Label4";
inline constexpr std::string_view Label5 = "Label5";
inline constexpr std::string_view Label7 = "Label7";
inline constexpr std::string_view Label6 = "Label6";
inline constexpr std::string_view cmdTech = "cmdTech";
inline constexpr std::string_view cmdAboutOK = "cmdAboutOK";
extern const FormTable frmAbout;
}  // namespace about

namespace tech {
inline constexpr std::string_view lblTech1 = "lblTech1";
inline constexpr std::string_view lblTech3 = "lblTech3";
inline constexpr std::string_view cmdOk = "cmdOk";
extern const FormTable frmTech;
}  // namespace tech

// Places a form in the middle of the primary monitor's work area. Integer
// division, as the forms always have: an odd remainder leaves the form one
// twip nearer the top left. A form larger than the area starts at its top
// left, so that its title bar stays on that monitor.
void centreOnScreen(Form& form, const FormTable& table, Platform& platform);

// What the three dialogs share: the form built from its table and centred,
// events to the dialog's handlers, a modal show.
class Dialog : public FormEvents {
public:
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;
    // Returns when the form has been closed.
    void show() { form_->showModal(); }

protected:
    Dialog(Platform& platform, const FormTable& table);

    Platform& platform_;
    std::unique_ptr<Form> form_;
};

// The About and Technical Information dialogs, each shown modally.
void showAboutDialog(Platform& platform);
void showTechDialog(Platform& platform);

}  // namespace cindrel
