#pragma once
// One saver run, off the screen: the real program ("/s") over the memory
// backend, with every presented frame handed to the caller.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "saver/image.h"

namespace cindrel::render {

struct Run {
    Image desktop;
    std::uint64_t seed = 1;
    long long steps = 1;
    // Stored settings (key, text) as the saver reads them, e.g. {"ColorE", "5"}.
    std::vector<std::pair<std::string, std::string>> settings;
};

// Runs it to the end of its last step; `frame` gets the back image as
// presented at each step, counted from 1. Returns the program's exit status.
int renderRun(const Run& run, const std::function<void(const Image&, long long step)>& frame);

}  // namespace cindrel::render
