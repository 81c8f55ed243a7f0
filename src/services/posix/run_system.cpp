/*
 * Sends a run's messages to standard error and seeds from the clock's tick count.
 */
#include "services/posix/run_system.h"

#include <chrono>
#include <cstdio>

namespace cindrel::posix {

void RunSystem::messageBox(std::string_view text, int, std::string_view title) {
    // A string_view need not end in a zero, so its length is passed too.
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()), text.data());
}

std::uint64_t RunSystem::clockSeed() {
    return std::uint64_t(std::chrono::system_clock::now().time_since_epoch().count());
}

}  // namespace cindrel::posix
