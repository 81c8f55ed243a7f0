#include "wayland_system.h"

#include <chrono>
#include <cstdio>

namespace cindrel::wayland {

void WaylandSystem::beep() { std::fputc('\a', stderr); }

void WaylandSystem::messageBox(std::string_view text, int, std::string_view title) {
    std::fprintf(stderr, "%.*s: %.*s\n", int(title.size()), title.data(), int(text.size()), text.data());
}

std::uint64_t WaylandSystem::clockSeed() {
    return std::uint64_t(
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch())
            .count());
}

}  // namespace cindrel::wayland
