// The bare portal call, for bench/wayland/measure-portal: what the saver's
// portal path asks the desktop at its start, and nothing around it (no
// Wayland connection, no window): the ScreenCast session with the kept grant,
// its streams' first frames, the session closed. Prints the CLOCK_REALTIME
// moment the frames were in memory, so the script times it from the exec as
// it times the saver; or why there were none. Uses the tree's own portal code,
// so the figure beside the saver's is what the saver adds to the call.
#include <time.h>

#include <cstdio>

#include "platform/wayland/wayland_portal.h"

int main() {
    const cindrel::wayland::PortalPicture picture = cindrel::wayland::portalPicture([] { return false; });
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    if (picture.monitors.empty() && picture.whole.width() == 0) {
        std::printf("no picture: %s\n", picture.why.c_str());
        return 1;
    }
    std::printf("frames at %lld ns:", (long long)now.tv_sec * 1'000'000'000LL + now.tv_nsec);
    for (const auto& m : picture.monitors) std::printf(" %dx%d", m.image.width(), m.image.height());
    if (picture.whole.width() > 0) std::printf(" %dx%d (Screenshot)", picture.whole.width(), picture.whole.height());
    std::printf("\n");
    return 0;
}
