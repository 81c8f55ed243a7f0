#pragma once
// The shape of a form as data: the form's own properties and a table of its
// controls. Every backend builds its widgets from these tables, so a layout
// is written once, in twips, and nowhere else.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace cindrel {

// Colours as the forms write them: 0x00BBGGRR (a Windows COLORREF).
using Colour = std::uint32_t;
constexpr std::uint8_t redOf(Colour c) { return std::uint8_t(c & 0xFF); }
constexpr std::uint8_t greenOf(Colour c) { return std::uint8_t((c >> 8) & 0xFF); }
constexpr std::uint8_t blueOf(Colour c) { return std::uint8_t((c >> 16) & 0xFF); }
// The classic window text, black: the text of a label or frame that names no
// colour of its own. It stands on the form's fixed background or its own, so
// a desktop theme that gave it its text colour could make it unreadable.
constexpr Colour kWindowText = 0x00000000;

constexpr int kTwipsPerInch = 1440;
// Twips to pixels at a logical resolution (15 twips a pixel at 96 DPI).
constexpr int twipsToPixels(int twips, int dpi) {
    const long long scaled = (long long)twips * dpi;
    return int((scaled + (scaled >= 0 ? kTwipsPerInch / 2 : -kTwipsPerInch / 2)) / kTwipsPerInch);
}
// Pixels to twips at a logical resolution, rounded the same way.
constexpr int pixelsToTwips(int pixels, int dpi) {
    const long long scaled = (long long)pixels * kTwipsPerInch;
    const long long half = dpi / 2;
    return dpi > 0 ? int((scaled + (scaled >= 0 ? half : -half)) / dpi) : 0;
}

// The face the forms were laid out in. Backends without it choose a face of
// its width (see the Qt forms), since the texts fill their labels closely.
inline constexpr std::string_view kFormFace = "MS Sans Serif";

enum class ControlKind { Label, Frame, CheckBox, TextBox, Button };
enum class Align { Left, Centre };
enum class ButtonRole { None, Default, Cancel };
enum class FormBorder { FixedSingle, Sizable };

struct Font {
    std::string_view face;  // empty: the form's font
    double points = 0;      // 0: the form's size
    bool bold = false;
};

struct ControlEntry {
    ControlKind kind;
    std::string_view name;
    int left, top, width, height;  // twips, relative to the container
    std::string_view caption = {};    // caption or initial text; '&' marks an access key
    std::string_view container = {};  // the frame holding it; empty: the form
    Colour back = 0;
    Colour fore = 0;
    // Without a colour of their own, labels and frames show their container's
    // background in the classic window text (kWindowText); other controls keep
    // the system's look.
    bool transparent = true;       // false: `back` is painted
    bool hasFore = false;          // true: `fore` is the text colour
    Font font = {};
    bool border = false;           // a single line border (labels)
    Align align = Align::Left;
    bool wordWrap = true;          // labels
    int tabIndex = -1;             // -1: not a tab stop
    ButtonRole role = ButtonRole::None;
    int initialValue = 0;          // check boxes: 1 ticked
    // The label whose text names a control without a caption of its own (a
    // check box, the text box), for screen readers; the label is the one
    // placed beside it, so the name is the text the user sees there. Not for
    // a frame: the label it holds says what it is about, and so does the
    // control that label names, so a name of its own would be said twice.
    std::string_view labelledBy = {};
};

struct FormTable {
    std::string_view name;
    std::string_view caption;
    FormBorder border;
    bool controlBox;     // a close box in the title bar; without it the title bar cannot close the form
    bool showInTaskbar;
    // Twips, the inner (client) area below the title bar and inside the border:
    // the controls are laid out to fill exactly this much.
    int width, height;
    Colour back;
    Colour fore;         // text printed on the form itself; its controls do not take it
    Font font;           // the form's default font
    std::string_view firstFocus;
    // The button a close from the title bar or the window manager presses: the
    // close means what that button does, whether or not a close box is drawn.
    std::string_view closeButton;
    std::span<const ControlEntry> controls;  // a frame comes before the controls it holds
    bool minButton = false;
    bool maxButton = false;
};

// The text colour of a label or frame: its own, or the classic window text.
constexpr Colour textColour(const ControlEntry& c) { return c.hasFore ? c.fore : kWindowText; }

// What a screen reader calls a control: its caption without the access-key
// marks, or, for a text box (whose caption is its text) and for a control
// without a caption, the text of the label that names it. A frame is named
// by its caption alone.
std::string accessibleName(const FormTable& form, const ControlEntry& control);

}  // namespace cindrel
