#pragma once
// Benchmark builds only (CMake option CINDREL_STATS; this library is not built
// without it): each saver window counts its presents and, when it is
// destroyed, prints one line to standard error, which bench/x11 reads:
//
//   cindrel: N presents in S s: R per second; largest present P pixels;
//   first picture at T1 ns, first present at T2 ns (CLOCK_REALTIME)
//
// "first picture" is the moment show() returned (the window mapped with the
// snapshot on it), "first present" that of the first step's present.
#include <memory>

#include "hooks/forwarding_platform.h"

namespace cindrel {

class StatsPlatform final : public ForwardingPlatform {
public:
    using ForwardingPlatform::ForwardingPlatform;
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override;
};

}  // namespace cindrel
