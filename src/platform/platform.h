#pragma once
// The one interface between the portable core and a platform. The core asks
// for these operations and nothing else; a backend offers them and decides
// nothing about what the saver does. Backends: x11/ and wayland/ (the Linux
// run), qt/ (the Linux dialogs), win32/ (Windows) and memory/ (tests and tools).
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "platform/form_table.h"
#include "platform/image.h"

namespace cindrel {

// Message box styles: OK button only, with an icon.
constexpr int kStyleExclamation = 48;
constexpr int kStyleInformation = 64;

// Process and system-wide state.
class System {
public:
    virtual ~System() = default;
    // The argument text after the program's own name.
    virtual std::string commandLine() = 0;
    // Whether screen-saver activation is on now.
    virtual bool screenSaveActive() = 0;
    // Switches screen-saver activation on or off, without storing it anywhere lasting.
    virtual void setScreenSaveActive(bool on) = 0;
    // ShowCursor: true adds one to the display count, false takes one away; hidden below zero.
    virtual void showCursor(bool show) = 0;
    // The system's default sound, at once.
    virtual void beep() = 0;
    // A modal message box with an OK button; returns when it is closed.
    virtual void messageBox(std::string_view text, int style, std::string_view title) = 0;
    // A seed for the random generator, taken from the clock.
    virtual std::uint64_t clockSeed() = 0;
    // Whether an empty argument text asks for the settings dialog: Windows
    // runs a saver without one for the Configure command of its menu.
    virtual bool emptyArgumentConfigures() { return false; }
};

// One value to store: a key of the section and its text.
struct SettingValue {
    std::string_view key;
    std::string text;
};

// What a write did: stored, or not stored and why, in words for the user.
struct SaveResult {
    bool saved = true;
    std::string why;
};

// The per-user settings store: texts by application, section and key.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    // The stored text, or `fallback` when the key is missing.
    virtual std::string get(std::string_view application, std::string_view section,
                            std::string_view key, std::string_view fallback) = 0;
    // Creates or replaces the values together: afterwards the store holds all of
    // them, or, when the write failed, exactly what it held before.
    virtual SaveResult put(std::string_view application, std::string_view section,
                           std::span<const SettingValue> values) = 0;
};

// What the saver window's input does; the backend calls these only inside yield().
class SaverInput {
public:
    virtual ~SaverInput() = default;
    virtual void keyDown() = 0;
    virtual void click() = 0;
    // Pointer position in the window's pixels.
    virtual void mouseMove(int x, int y) = 0;
    // The window cannot take the keyboard: a saver must not cover a desktop whose
    // keys go elsewhere, so the run ends and the program exits with status 1.
    virtual void inputLost() = 0;
    // The run is asked to end from outside (a termination signal, the window
    // closed or destroyed by someone else); it ends as a stop does, in every mode.
    virtual void endRequested() { keyDown(); }
    // The monitors changed (one added, removed, moved, resized or rotated): the
    // cover no longer fits the desktop, so a run ends as a key ends it.
    virtual void layoutChanged() = 0;
};

// The full-screen saver window, borderless, above everything, hidden until show().
class SaverWindow {
public:
    virtual ~SaverWindow() = default;
    // Covers the whole desktop, every monitor, in device pixels; the back image
    // takes its size, its origin the desktop's top-left corner.
    virtual void coverScreen() = 0;
    // The off-screen image of the window's inner size that all drawing goes into.
    virtual Image& backImage() = 0;
    // Copies the desktop as shown now into the back image at (0, 0).
    virtual void snapshotDesktop() = 0;
    // Shows the window; the backend reports one mouse move at the pointer's position.
    virtual void show() = 0;
    // Shows these rectangles of the back image, all at once and without waiting.
    virtual void present(std::span<const Rect> changed) = 0;
    // Runs every pending event, input handlers included, then returns. Paces the
    // steps at 60 a second: waits until the step is due, except before the first
    // and when input or a signal arrives, which end the wait at once.
    virtual void yield() = 0;
};

class Form;

// The character code of Enter in a key press.
constexpr int kEnter = 13;

// What a form's controls report; `control` is a name from the form's table.
// A form without a handler for an event ignores it.
class FormEvents {
public:
    virtual ~FormEvents() = default;
    virtual void click(std::string_view control) = 0;
    virtual void change(std::string_view /*control*/) {}
    // A character typed while the control has the focus (kEnter for Enter).
    virtual void keyPress(std::string_view /*control*/, int /*charCode*/) {}
    virtual void gotFocus(std::string_view /*control*/) {}
};

// A form built from its table; controls are named as in the table.
class Form {
public:
    virtual ~Form() = default;
    // Places the window's top-left corner, in twips.
    virtual void move(int leftTwips, int topTwips) = 0;
    virtual int value(std::string_view checkBox) = 0;
    // Sets a check box; when the value changes, its click event runs.
    virtual void setValue(std::string_view checkBox, int value) = 0;
    virtual std::string text(std::string_view control) = 0;
    // Sets a text box's text; its change event runs.
    virtual void setText(std::string_view textBox, std::string_view text) = 0;
    virtual bool enabled(std::string_view control) = 0;
    virtual void setEnabled(std::string_view control, bool on) = 0;
    virtual void setFocus(std::string_view control) = 0;
    // Selects `length` characters of a text box from `start`.
    virtual void setSelection(std::string_view textBox, int start, int length) = 0;
    // Shows the form modally; returns when it has been closed.
    virtual void showModal() = 0;
    // Closes the form (ends a modal show).
    virtual void close() = 0;
};

// One platform: its parts, and factories for its windows.
class Platform {
public:
    virtual ~Platform() = default;
    virtual System& system() = 0;
    virtual SettingsStore& settings() = 0;
    // Null when another saver already covers the display: the run then ends at once.
    virtual std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) = 0;
    // Builds a form, hidden, from its table; its events go to `events`. Every
    // control a call names is checked against the table first: an unknown name
    // or the wrong kind of control throws ControlFault (core/dialogs/checked_form.h).
    std::unique_ptr<Form> loadForm(const FormTable& table, FormEvents& events);
    // Where forms are placed: the primary monitor's work area (without the
    // panels and taskbars), in twips of the desktop's coordinates.
    virtual Rect workAreaTwips() = 0;

protected:
    // The backend's form for loadForm. It is only ever asked about the table's
    // own controls, each of the kind the operation is for.
    virtual std::unique_ptr<Form> buildForm(const FormTable& table, FormEvents& events) = 0;
};

}  // namespace cindrel
