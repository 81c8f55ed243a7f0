// The control tables of frmCindrelSetup, frmAbout and frmTech: every place,
// text, colour and font of the three dialogs, in twips. The backends build
// their windows from these and from nothing else.
#include "core/dialogs/forms.h"
#include "product.h"

namespace cindrel {

namespace {

using enum ControlKind;

// The low byte is red, the next green, the third blue, the reverse of the usual 0xRRGGBB: kRed is
// 0x000000FF, and kYellow, 0x0000FFFF, is red plus green.
constexpr Colour kLightGrey = 0x00C0C0C0;
constexpr Colour kGrey = 0x00808080;
// Black is the value 0, so zero cannot stand for a colour left unset; an entry with a fore of its
// own sets hasFore beside it, as Label2 does even for black.
constexpr Colour kBlackText = 0x00000000;
constexpr Colour kGreen = 0x0000FF00;
constexpr Colour kRed = 0x000000FF;
constexpr Colour kBlue = 0x00FF0000;
constexpr Colour kYellow = 0x0000FFFF;

// The three form tables share this font. Only lblIntro1 and Label1 name another, in the same face
// but larger and bold.
constexpr Font kFormFont = {kFormFace, 8, false};

}  // namespace

namespace setup {
namespace {
// Entries inside a frame are placed from the frame's corner, not the form's: chkSensy at 105, 210
// in fraSensy lies at 645, 900 on the form. Both boxes must start at 1, because
// SetupDialog::load() relies on a changed value to run the click handling: with both stored 0, the
// second change finds neither ticked, disables OK and warns. Had they started at 0, nothing would
// change and OK would stay enabled. Focus order goes by tabIndex, not by entry, so txtSpeed, 5,
// comes after the buttons.
constexpr ControlEntry controls[] = {
    {.kind = Label, .name = lblIntro1, .left = 690, .top = 165, .width = 4545, .height = 435,
     .caption = "Cindrel Screen Saver", .back = kGreen, .fore = kRed, .transparent = false, .hasFore = true,
     .font = {kFormFace, 13.5, true}, .border = true, .align = Align::Centre},

    {.kind = Frame, .name = fraSensy, .left = 540, .top = 690, .width = 4830, .height = 540},
    {.kind = CheckBox, .name = chkSensy, .left = 105, .top = 210, .width = 225, .height = 210,
     .container = fraSensy, .tabIndex = 0, .initialValue = 1, .labelledBy = lblSensy},
    {.kind = Label, .name = lblSensy, .left = 420, .top = 210, .width = 4380, .height = 270,
     .caption = "SensyBall (Horizontal, vertical and diagonal movement)", .container = fraSensy},

    {.kind = Frame, .name = fraCrazy, .left = 540, .top = 1260, .width = 4830, .height = 525},
    {.kind = CheckBox, .name = chkCrazy, .left = 105, .top = 210, .width = 165, .height = 210,
     .container = fraCrazy, .tabIndex = 1, .initialValue = 1, .labelledBy = lblCrazy},
    {.kind = Label, .name = lblCrazy, .left = 420, .top = 210, .width = 4380, .height = 270,
     .caption = "CrazyBall (Random movement you won't believe)", .container = fraCrazy},

    {.kind = Frame, .name = frmSpeed, .left = 540, .top = 1845, .width = 2490, .height = 510},
    {.kind = TextBox, .name = txtSpeed, .left = 105, .top = 165, .width = 405, .height = 285, .caption = "1",
     .container = frmSpeed, .align = Align::Centre, .tabIndex = 5, .labelledBy = lblSpeed},
    {.kind = Label, .name = lblSpeed, .left = 645, .top = 195, .width = 1695, .height = 285,
     .caption = "Speed (1 slow - 9 fast)", .container = frmSpeed},

    {.kind = Button, .name = cmdCancel, .left = 3315, .top = 2040, .width = 1095, .height = 375,
     .caption = "&Cancel", .tabIndex = 2, .role = ButtonRole::Cancel},
    {.kind = Button, .name = cmdOk, .left = 4620, .top = 2040, .width = 1110, .height = 375, .caption = "&OK",
     .tabIndex = 3, .role = ButtonRole::Default},

    // Along the bottom: our credit line above the About button.
    {.kind = Frame, .name = fraCredit, .left = 105, .top = 2595, .width = 5640, .height = 1095},
    {.kind = Label, .name = lblCredit, .left = 120, .top = 180, .width = 5400, .height = 255,
     .caption = "Cindrel Screen Saver, written by the Cindrel developers", .container = fraCredit,
     .align = Align::Centre},
    {.kind = Button, .name = cmdAbout, .left = 2160, .top = 510, .width = 1485, .height = 375,
     .caption = "&About", .container = fraCredit, .tabIndex = 4},
};
}  // namespace

// A const object at namespace scope is private to its source file unless declared extern first, as
// forms.h does for this one. Width and height must cover the controls, the lowest frame ending at
// 2595 + 1095 = 3690 of 3765, and centreOnScreen() places the form by them: a work area of 15360
// by 11520 at 0, 0 gives 4725, 3877. closeButton is cmdCancel, whose click closes without storing.
const FormTable frmCindrelSetup = {
    .name = "frmCindrelSetup",
    .caption = kSetupTitle,
    .border = FormBorder::FixedSingle,
    .controlBox = false,
    .showInTaskbar = true,
    .width = 5910,
    .height = 3765,
    .back = kLightGrey,
    .fore = kGrey,
    .font = kFormFont,
    .firstFocus = chkSensy,
    .closeButton = cmdCancel,
    .controls = controls,
};
}  // namespace setup

namespace about {
namespace {
// Adjacent string literals join without a space, so each piece but the last ends in one. Label2
// ends at 600 + 510 = 1110, 30 past the top of Label3, and Label4 runs 60 into Label5, so an
// opaque background there could cover a neighbour's edge. Label7 ends at 480 + 4695 = 5175, short
// of the two buttons at 5520.
constexpr ControlEntry controls[] = {
    {.kind = Label, .name = Label1, .left = 165, .top = 120, .width = 6285, .height = 360,
     .caption = "Cindrel Screen Saver    V7.3", .back = kYellow, .transparent = false,
     .font = {kFormFace, 12, true}, .border = true, .align = Align::Centre},
    {.kind = Label, .name = Label2, .left = 480, .top = 600, .width = 5925, .height = 510,
     .caption = "This Cindrel Screen saver was designed especially for the Windows 32 bit environment. "
                "The program will run in two modes:-",
     .fore = kBlackText, .hasFore = true},
    {.kind = Label, .name = Label3, .left = 480, .top = 1080, .width = 5925, .height = 690,
     .caption = "The first mode is SensyBall. If this is selected, the Cindrel will move from a random "
                "starting position at the edge of the screen and move horizontally, vertically or "
                "diagonally, distorting the screen as it moves.",
     .fore = kBlue, .hasFore = true},
    {.kind = Label, .name = Label4, .left = 480, .top = 1800, .width = 5955, .height = 540,
     .caption = "The second mode is CrazyBall. When selected, the Cindrel will start anywhere on the screen "
                "and move! in a completely random way. It's crazy.",
     .fore = kBlue, .hasFore = true},
    {.kind = Label, .name = Label5, .left = 495, .top = 2280, .width = 5895, .height = 495,
     .caption = "You may select either one or both of the above modes to be combined in a random fashion "
                "for the screen saver action.",
     .fore = kRed, .hasFore = true},
    {.kind = Label, .name = Label7, .left = 480, .top = 2760, .width = 4695, .height = 975,
     .caption = "The program is designed so that if the screen saver is left on for an extended period, the "
                "screen would eventually become black. This is because of the ash which the Cindrel drops "
                "from it's wick. With the combination of the screen distortion and the ash, this screen "
                "saver is very effective."},
    {.kind = Label, .name = Label6, .left = 240, .top = 3795, .width = 6135, .height = 495,
     .caption = "Cindrel Screen Saver for Windows and Linux, written by the Cindrel developers.",
     .back = kYellow, .transparent = false, .border = true, .align = Align::Centre},
    {.kind = Button, .name = cmdTech, .left = 5520, .top = 2745, .width = 855, .height = 375,
     .caption = "TechTalk", .tabIndex = 1},
    {.kind = Button, .name = cmdAboutOK, .left = 5520, .top = 3360, .width = 855, .height = 375,
     .caption = "&OK", .tabIndex = 0},
};
}  // namespace

// The setup dialog opens this form while its own is still open, and only that one asks for a
// taskbar entry. firstFocus matches the entry with tabIndex 0.
const FormTable frmAbout = {
    .name = "frmAbout",
    .caption = "About Cindrel",
    .border = FormBorder::FixedSingle,
    .controlBox = true,
    .showInTaskbar = false,
    .width = 6615,
    .height = 4365,
    .back = kLightGrey,
    .fore = kBlackText,
    .font = kFormFont,
    .firstFocus = cmdAboutOK,
    .closeButton = cmdAboutOK,
    .controls = controls,
};
}  // namespace about

namespace tech {
namespace {
// The setup form has a cmdOk constant and a controls array too; the separate namespaces keep them
// apart. Places are fixed, so a longer note may need the entries below moved down and the form
// made taller.
constexpr ControlEntry controls[] = {
    // One text for both builds and both kinds of Linux session, so the note
    // is true whichever one is running.
    {.kind = Label, .name = lblTech1, .left = 180, .top = 180, .width = 6270, .height = 825,
     .caption = "On Linux this program needs the Qt 6 libraries Qt6Core, Qt6Gui and Qt6Widgets, with "
                "Qt's platform plugin for the session (xcb on X11, wayland on Wayland), and the X11 library "
                "libX11; they may be distributed with the program. On Windows it needs only the system "
                "libraries that come with Windows."},
    {.kind = Label, .name = lblTech3, .left = 165, .top = 1170, .width = 6330, .height = 660,
     .caption = "This program has been designed to allow background  processing to occur while the screen "
                "saver mode. The graphic process is slowed slightly, but this causes no problem."},
    {.kind = Button, .name = cmdOk, .left = 2820, .top = 1950, .width = 1095, .height = 375, .caption = "OK",
     .tabIndex = 0},
};
}  // namespace

// TechDialog closes the form on a click of cmdOk alone, so closeButton has to name that button.
const FormTable frmTech = {
    .name = "frmTech",
    .caption = "Technical Information",
    .border = FormBorder::Sizable,
    .controlBox = false,
    .showInTaskbar = false,
    .width = 6630,
    .height = 2595,
    .back = kLightGrey,
    .fore = kBlackText,
    .font = kFormFont,
    .firstFocus = cmdOk,
    .closeButton = cmdOk,
    .controls = controls,
};
}  // namespace tech

}  // namespace cindrel
