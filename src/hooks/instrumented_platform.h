#pragma once
// The platform a program runs on, as its build has it: in a build for users
// the backend itself; a test build (CINDREL_TEST_HOOKS) puts the test hooks
// around it (hooks/test_hooks.h), a benchmark build (CINDREL_STATS) the
// present counter (hooks/present_stats.h). Each program's entry point makes
// one around its backend and runs on get().
#include <memory>
#include <vector>

#include "platform/platform.h"

namespace cindrel {

class InstrumentedPlatform {
public:
    explicit InstrumentedPlatform(Platform& backend);
    ~InstrumentedPlatform();
    InstrumentedPlatform(const InstrumentedPlatform&) = delete;
    InstrumentedPlatform& operator=(const InstrumentedPlatform&) = delete;

    Platform& get() { return *top_; }

private:
    std::vector<std::unique_ptr<Platform>> layers_;  // each around the one before it
    Platform* top_;
};

}  // namespace cindrel
