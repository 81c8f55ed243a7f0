#pragma once
// The in-memory backend: a fixed desktop picture, a settings store in a map,
// input scripted by yield number, and everything the program does recorded.
// Tests and tools drive the whole program through it; it never waits.
//
// Implements: System (recorded), SettingsStore (map, writes logged in order,
// failures scripted), SaverWindow (back image, presents, yields, scripted
// input), forms (memory_forms.cpp).
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/input_queue.h"
#include "platform/memory/memory_forms.h"
#include "platform/platform.h"

namespace cindrel::memory {

struct ScriptedInput {
    using Kind = InputEvent::Kind;
    int atYield;  // delivered during this yield, counting from 1 over the whole run
    Kind kind;
    int x = 0, y = 0;
};

struct RecordedMessage {
    std::string text;
    int style;
    std::string title;
};

class MemoryForm;

class MemoryPlatform final : public Platform, public System, public SettingsStore {
public:
    explicit MemoryPlatform(Image desktop = Image(640, 480, kWhite));
    ~MemoryPlatform() override;

    // What the program is given.
    std::string arguments;
    std::uint64_t seed = 1;
    bool active = true;                 // screen-saver activation
    bool anotherSaverShowing = false;   // so no saver window can be created
    std::optional<std::pair<int, int>> pointer = std::pair{100, 100};  // reported when the saver window shows
    std::vector<ScriptedInput> script;
    long long yieldLimit = 50'000'000;  // an end is asked for then, so a test without a stop still ends
    bool emptyConfigures = false;       // the platform's rule for an empty argument text
    int dpi = 96;
    Rect workAreaPixels{0, 0, 1024, 768};  // the primary monitor's, for placing forms
    Image desktop;

    // The next puts fail, one reason each, and store nothing, as a full disk or
    // a read-only folder would; the puts after them store again.
    std::deque<std::string> failingSaves;

    // What the program did.
    std::map<std::tuple<std::string, std::string, std::string>, std::string> store;
    std::vector<std::string> writes;    // "application/section/key=text", in order, of the puts that stored
    int saves = 0;                      // puts that stored: each is one write of the store, whatever it holds
    int failedSaves = 0;
    std::vector<bool> activeCalls;      // every setScreenSaveActive
    int cursorCount = 0;                // ShowCursor's display count
    int beeps = 0;
    std::vector<RecordedMessage> messages;
    std::vector<std::vector<Rect>> presents;  // the rectangles of each present, as given
    bool recordFrames = false;          // keep a copy of the back image at every present
    std::vector<Image> frames;
    // Called at every present with the back image, for tools that stream frames.
    std::function<void(const Image&)> onPresent;
    long long yields = 0;
    bool saverShown = false;
    int cursorAtSaverShow = 0;          // the display count when the saver window showed
    Image finalFrame;                   // the back image when the saver window closed
    // Called for each message box, to let a test act while it is "open".
    std::function<void(const RecordedMessage&)> onMessage;

    // Forms: what the user does while a form is shown modally, by form name,
    // one entry per showing, taken in turn; a showing with none returns at once.
    std::map<std::string, std::deque<std::function<void(MemoryForm&)>>, std::less<>> whileShown;
    std::vector<std::string> shownForms;  // every modal show, in order

    // Platform
    System& system() override { return *this; }
    SettingsStore& settings() override { return *this; }
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override;
    Rect workAreaTwips() override;

    // System
    std::string commandLine() override { return arguments; }
    bool screenSaveActive() override { return active; }
    void setScreenSaveActive(bool on) override;
    void showCursor(bool show) override { cursorCount += show ? 1 : -1; }
    void beep() override { ++beeps; }
    void messageBox(std::string_view text, int style, std::string_view title) override;
    std::uint64_t clockSeed() override { return seed; }
    bool emptyArgumentConfigures() override { return emptyConfigures; }

    // SettingsStore
    std::string get(std::string_view application, std::string_view section, std::string_view key,
                    std::string_view fallback) override;
    SaveResult put(std::string_view application, std::string_view section,
                   std::span<const SettingValue> values) override;

    // Convenience for tests: the primary settings.
    void putSetting(std::string_view key, std::string_view text);
    std::optional<std::string> setting(std::string_view key) const;

private:
    std::unique_ptr<Form> buildForm(const FormTable& table, FormEvents& events) override;
};

}  // namespace cindrel::memory
