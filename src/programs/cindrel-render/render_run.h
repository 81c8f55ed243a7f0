#pragma once
// One saver run, off the screen: the real program ("/s") over the memory
// backend, with every presented frame handed to the caller.
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/image.h"

namespace cindrel::render {

struct Run {
    Image desktop;
    std::uint64_t seed = 1;
    long long steps = 1;
    // Stored settings (key, text) as the saver reads them, e.g. {"ColorE", "5"}.
    std::vector<std::pair<std::string, std::string>> settings;
};

// The back image as presented at a step (counted from 1), and the rectangles
// the present named: only they changed since the step before.
using FrameSink = std::function<void(const Image& back, std::span<const Rect> changed, long long step)>;

// Runs it to the end of its last step, handing each presented frame to `frame`.
// Returns the program's exit status.
int renderRun(const Run& run, const FrameSink& frame);

}  // namespace cindrel::render
