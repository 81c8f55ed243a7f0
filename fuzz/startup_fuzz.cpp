// The whole start-up over the memory backend from one input: the argument
// text, the stored settings texts, the screen, a store that may refuse, the
// saver's input and what the user does in the dialogs. Whatever happens, the
// program ends, the cursor and the screen-saver activation are as they must
// be, and the store holds the dialog's values whole or not at all.
//
// Input: four lines (arguments, ColorA, ColorB, ColorE; a missing line is a
// missing setting), then bytes: screen width, height, flags, then events.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "check.h"
#include "core/dialogs/forms.h"
#include "platform/memory/memory_platform.h"
#include "core/settings/settings.h"
#include "core/startup/startup.h"

namespace {

using namespace cindrel;

struct Bytes {
    std::string_view data;
    bool empty() const { return data.empty(); }
    int next() {
        if (data.empty()) return 0;
        const int b = static_cast<unsigned char>(data.front());
        data.remove_prefix(1);
        return b;
    }
};

// What the user does to an open form, one byte or two an action, until the
// bytes run out; a form still open then is cancelled or closed.
void act(memory::MemoryForm& form, Bytes& bytes) {
    const auto& controls = form.table().controls;
    for (int actions = 0; form.isOpen() && !bytes.empty() && actions < 64; ++actions) {
        switch (bytes.next() % 7) {
            case 0: form.click(controls[std::size_t(bytes.next()) % controls.size()].name); break;
            case 1: form.type(std::string(1, char(bytes.next()))); break;
            case 2: form.tab(); break;
            case 3: form.pressEnter(); break;
            case 4: form.pressEscape(); break;
            case 5: form.pressKey(bytes.next()); break;
            case 6: form.pressCloseBox(); break;
        }
    }
    if (form.isOpen()) form.pressEscape();
    if (form.isOpen()) form.pressCloseBox();
    if (form.isOpen()) form.close();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const auto line = [&]() -> std::optional<std::string> {
        if (rest.empty()) return std::nullopt;
        const std::size_t end = rest.find('\n');
        std::string text(rest.substr(0, end));
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        return text;
    };
    const std::string arguments = line().value_or("");
    const std::optional<std::string> sensy = line(), crazy = line(), speed = line();
    Bytes bytes{rest};
    const int width = 1 + bytes.next() % 96, height = 1 + bytes.next() % 72;
    const int flags = bytes.next();

    memory::MemoryPlatform p(Image(width, height, kWhite));
    p.arguments = arguments;
    p.active = flags & 1;
    if (flags & 2) p.failingSaves.push_back("The disk is full.");
    if (flags & 4) p.pointer.reset();
    p.yieldLimit = 400;
    if (sensy) p.putSetting(keys::kSensy, *sensy);
    if (crazy) p.putSetting(keys::kCrazy, *crazy);
    if (speed) p.putSetting(keys::kSpeed, *speed);
    const auto storedBefore = p.store;

    // The saver's input: a kind, a yield and a position each.
    for (int n = bytes.next() % 8; n > 0 && !bytes.empty(); --n) {
        const auto kind = memory::ScriptedInput::Kind(bytes.next() % 3);
        const int atYield = 1 + bytes.next();
        p.script.push_back({atYield, kind, bytes.next() % (width + 8), bytes.next() % (height + 8)});
    }
    // Every showing of every form acts on what is left of the bytes.
    for (const std::string_view form : {setup::frmCindrelSetup.name, about::frmAbout.name, tech::frmTech.name})
        for (int i = 0; i < 4; ++i)
            p.whileShown[std::string(form)].push_back([&bytes](memory::MemoryForm& f) { act(f, bytes); });

    const bool activeAtStart = p.active;
    const Command command = parseCommand(arguments);
    FUZZ_CHECK(startup(p) == 0);

    FUZZ_CHECK(p.cursorCount == 0);
    FUZZ_CHECK(p.active == (command == Command::Run ? true : activeAtStart));
    if (command == Command::Run) FUZZ_CHECK(p.saverShown && p.cursorAtSaverShow < 0);
    for (const auto& m : p.messages) {
        FUZZ_CHECK(m.style == kStyleExclamation || m.style == kStyleInformation);
        FUZZ_CHECK(m.title == "Cindrel Setup");
    }
    // A save stores all of its values or none: the primary three change together.
    if (command != Command::Configure) FUZZ_CHECK(p.store == storedBefore && p.saves == 0);
    std::size_t primary = 0, secondary = 0;
    for (const std::string& w : p.writes) (w.starts_with("vbCheck/") ? primary : secondary) += 1;
    FUZZ_CHECK(primary % 3 == 0 && secondary % 2 == 0);
    return 0;
}
