// The command dispatch on any argument text: only the first two characters
// count, in either case, and each command does what it is for and nothing else.
#include <cctype>
#include <cstdint>
#include <string>

#include "check.h"
#include "platform/memory/memory_platform.h"
#include "core/startup/startup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace cindrel;
    const std::string arguments(reinterpret_cast<const char*>(data), size);

    const Command command = parseCommand(arguments);
    std::string upper = arguments;
    for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    FUZZ_CHECK(parseCommand(upper) == command);
    FUZZ_CHECK(parseCommand(std::string_view(arguments).substr(0, 2)) == command);

    memory::MemoryPlatform p(Image(40, 30, kWhite));
    p.arguments = arguments;
    p.yieldLimit = 60;  // a run ends on the key delivered then
    p.active = size % 2 == 0;
    const bool activeAtStart = p.active;
    FUZZ_CHECK(startup(p) == 0);

    FUZZ_CHECK(p.cursorCount == 0);
    FUZZ_CHECK(!p.activeCalls.empty() && !p.activeCalls.front());
    FUZZ_CHECK(p.saverShown == (command == Command::Run));
    FUZZ_CHECK(p.active == (command == Command::Run ? true : activeAtStart));
    FUZZ_CHECK(p.shownForms.empty() == (command != Command::Configure));
    FUZZ_CHECK(p.messages.size() == (command == Command::Password ? 1u : 0u));
    FUZZ_CHECK(p.writes.empty());
    return 0;
}
