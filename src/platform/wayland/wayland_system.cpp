/*
 * Rings the bell through stderr, which is unbuffered by default and needs no flush.
 */
#include "wayland_system.h"

#include <cstdio>

namespace cindrel::wayland {

void WaylandSystem::beep() { std::fputc('\a', stderr); }

}  // namespace cindrel::wayland
