#pragma once
// One frame of each of a screen cast's streams, through libpipewire
// (pipewire_library.h), on the remote the ScreenCast portal opened.
//
// Implements grabFrames: a context on the portal's file descriptor, one
// capture stream per node, offering 32-bit BGRx, BGRA, RGBx and RGBA in
// memory the stream maps; the first buffer of each stream that carries a
// picture is copied out (B, G, R, A in memory, opaque), then every stream and
// the context go. The loop is iterated in short slices, so `interrupted`
// ends the wait at once.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/image.h"

namespace cindrel::wayland {

// `fd` is taken (closed here). The frames in the order of `nodes`; empty, with
// `why` set, unless every stream gave one before `timeoutMs`.
std::vector<Image> grabFrames(int fd, const std::vector<std::uint32_t>& nodes, int timeoutMs,
                              const std::function<bool()>& interrupted, std::string& why);

}  // namespace cindrel::wayland
