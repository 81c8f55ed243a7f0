/*
 * Plays the saver window, the system and the settings store against the platform's public fields,
 * which a test sets beforehand and reads afterwards. The window keeps its input in a queue of its
 * own and hands it on only in yield, whose running number decides which scripted events are due.
 * It writes its results into the platform, up to its destructor, so the platform must outlive it.
 */
#include "memory_platform.h"

#include "core/settings/settings.h"

namespace cindrel::memory {

namespace {

class MemorySaverWindow final : public SaverWindow {
public:
    MemorySaverWindow(MemoryPlatform& platform, SaverInput& input) : platform_(platform), input_(input) {}
    ~MemorySaverWindow() override { platform_.finalFrame = back_; }

    void coverScreen() override { back_ = Image(platform_.desktop.width(), platform_.desktop.height()); }
    Image& backImage() override { return back_; }
    // Needs coverScreen first: until then the back image is 0 by 0 and the copy is clipped to
    // nothing.
    void snapshotDesktop() override {
        copy(back_, 0, 0, back_.width(), back_.height(), platform_.desktop, 0, 0, Rule::Copy);
    }
    // The move is only queued here; its handler runs in the next yield.
    void show() override {
        platform_.saverShown = true;
        platform_.cursorAtSaverShow = platform_.cursorCount;
        // As a real window does when it appears under the pointer.
        if (platform_.pointer)
            pending_.push({InputEvent::Kind::Move, platform_.pointer->first, platform_.pointer->second});
    }
    void present(std::span<const Rect> changed) override {
        platform_.presents.emplace_back(changed.begin(), changed.end());
        // A full copy, so later drawing leaves it alone; at 640 x 480 each one takes 1,228,800
        // bytes.
        if (platform_.recordFrames) platform_.frames.push_back(back_);
        if (platform_.onPresent) platform_.onPresent(back_);
    }
    void yield() override {
        // Counted before the comparison, so the first yield is 1 and an event set for yield 0
        // never comes. The count lives in the platform and goes on across windows.
        const long long n = ++platform_.yields;
        for (const ScriptedInput& event : platform_.script)
            if (event.atYield == n) pending_.push({event.kind, event.x, event.y});
        // Asks again at each yield from the limit on, after the events scripted for that yield.
        if (n >= platform_.yieldLimit) pending_.push({InputEvent::Kind::End});
        pending_.deliver(input_);
    }

private:
    MemoryPlatform& platform_;
    SaverInput& input_;
    Image back_;
    InputQueue pending_;
};

}  // namespace

MemoryPlatform::MemoryPlatform(Image picture) : desktop(std::move(picture)) {}
MemoryPlatform::~MemoryPlatform() = default;

std::unique_ptr<SaverWindow> MemoryPlatform::createSaverWindow(SaverInput& input) {
    if (anotherSaverShowing) return nullptr;
    return std::make_unique<MemorySaverWindow>(*this, input);
}

Rect MemoryPlatform::workAreaTwips() {
    const Rect& a = workAreaPixels;
    // A twip is 1/1440 inch, so at 96 dpi a pixel is 15 twips and a width of 1024 becomes 15360.
    return {pixelsToTwips(a.x, dpi), pixelsToTwips(a.y, dpi), pixelsToTwips(a.width, dpi), pixelsToTwips(a.height, dpi)};
}

void MemoryPlatform::setScreenSaveActive(bool on) {
    active = on;
    activeCalls.push_back(on);
}

void MemoryPlatform::messageBox(std::string_view text, int style, std::string_view title) {
    messages.push_back({std::string(text), style, std::string(title)});
    if (onMessage) onMessage(messages.back());
}

std::string MemoryPlatform::get(std::string_view application, std::string_view section,
                                std::string_view key, std::string_view fallback) {
    const auto it = store.find({std::string(application), std::string(section), std::string(key)});
    // A stored empty text is returned as it is; the fallback is for a missing key.
    return it == store.end() ? std::string(fallback) : it->second;
}

SaveResult MemoryPlatform::put(std::string_view application, std::string_view section,
                               std::span<const SettingValue> values) {
    // Fails before anything is stored, which keeps the promise of all values or none. With two
    // reasons queued, three puts give failedSaves 2 and saves 1.
    if (!failingSaves.empty()) {
        SaveResult failure{false, std::move(failingSaves.front())};
        failingSaves.pop_front();
        ++failedSaves;
        return failure;
    }
    for (const SettingValue& value : values) {
        store[{std::string(application), std::string(section), std::string(value.key)}] = value.text;
        writes.push_back(std::string(application) + "/" + std::string(section) + "/" + std::string(value.key) +
                         "=" + value.text);
    }
    ++saves;
    return {};
}

void MemoryPlatform::putSetting(std::string_view key, std::string_view text) {
    // Goes round put: nothing is logged or counted, and no queued failure is used up.
    store[{std::string(keys::kApplication), std::string(keys::kSection), std::string(key)}] = std::string(text);
}

std::optional<std::string> MemoryPlatform::setting(std::string_view key) const {
    const auto it = store.find({std::string(keys::kApplication), std::string(keys::kSection), std::string(key)});
    if (it == store.end()) return std::nullopt;
    return it->second;
}

}  // namespace cindrel::memory
