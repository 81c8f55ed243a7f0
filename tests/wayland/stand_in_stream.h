#pragma once
// Video sources of the stand-in portal's own on the user's PipeWire, each one
// colour the test knows, in 32-bit BGRx, as a compositor's monitor stream is.
#include <cstdint>

// A source of `width` x `height` pixels of `colour` (0xRRGGBB); its node id,
// or 0 when PipeWire took none. The sources run until the process ends.
std::uint32_t startStandInStream(int width, int height, std::uint32_t colour);
