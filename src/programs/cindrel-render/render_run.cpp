#include "render_run.h"

#include "platform/memory/memory_platform.h"
#include "core/settings/settings.h"
#include "core/startup/startup.h"

namespace cindrel::render {

int renderRun(const Run& run, const FrameSink& frame) {
    memory::MemoryPlatform platform(run.desktop);
    platform.arguments = "/s";
    platform.seed = run.seed;
    // No pointer and no input: the run stops only by the key the backend
    // delivers at the last step's yield, after which that step is still drawn.
    platform.pointer.reset();
    platform.yieldLimit = run.steps;
    for (const auto& [key, text] : run.settings) platform.putSetting(key, text);
    long long step = 0;
    platform.onPresent = [&](const Image& back) {
        ++step;
        frame(back, platform.presents.back(), step);
        // The present log would grow with the run; the caller keeps what it wants.
        platform.presents.clear();
    };
    return startup(platform);
}

}  // namespace cindrel::render
