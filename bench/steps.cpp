// Runs the saver over the memory backend for a given number of steps on a
// screen of a given size: `cindrel_steps WIDTH HEIGHT STEPS`. Run it under
// callgrind at two step counts; the difference over the difference in steps
// is the instructions a step costs, without the one-time set-up.
#include <cstdio>
#include <cstdlib>

#include "platform/memory/memory_platform.h"
#include "core/startup/startup.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT STEPS\n", argv[0]);
        return 2;
    }
    cindrel::memory::MemoryPlatform platform(cindrel::Image(std::atoi(argv[1]), std::atoi(argv[2]), cindrel::rgb(90, 140, 200)));
    platform.arguments = "/s";
    platform.yieldLimit = std::atoll(argv[3]);
    platform.presents.reserve(std::size_t(platform.yieldLimit));
    const int status = cindrel::startup(platform);
    std::printf("%zu steps\n", platform.presents.size());
    return status;
}
