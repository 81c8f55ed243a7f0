#pragma once
// The Linux programs' last word on what their backend throws: the message as
// one line on standard error, status 1. Unwinding to here has run the
// platform's destructors, which put back what the run changed (the screen saver).
#include <cstdio>
#include <exception>

namespace cindrel::posix {

// The status `run()` returns, or 1 with one line when it throws.
template <class Run>
int reported(Run run) {
    try {
        return run();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cindrel: %s\n", e.what());
        return 1;
    }
}

}  // namespace cindrel::posix
