// xscreensaver's files as text, on any text: the resource reader and the
// programs: list's edit never crash, and an edit that adds nothing leaves the
// text exactly as it was.
#include <cstdint>
#include <string_view>

#include "check.h"
#include "core/settings/xscreensaver_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cindrel;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view name : {"programs", "selected", "grabDesktopImages", "imageDirectory"})
        if (const auto value = resourceValue(text, name)) resourceTrue(*value);
    // The first half as the user's file, the rest as the app-defaults.
    const std::string_view user = text.substr(0, size / 2), defaults = text.substr(size / 2);
    const ProgramsEdit edit = addProgram(user, defaults, "cindrel --root", "# header");
    if (edit.outcome != ProgramsEdit::Outcome::Added) FUZZ_CHECK(edit.text == user);
    addProgram(std::nullopt, defaults, "'/a b/cindrel' --root", "# header");
    shellWord(text);
    return 0;
}
