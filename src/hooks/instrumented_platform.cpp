/*
 * Stacks on the backend the layers its build's defines switch on, leaving top_ at the outermost,
 * or at the backend when neither is set.
 */
#include "hooks/instrumented_platform.h"

#ifdef CINDREL_STATS
#include "hooks/present_stats.h"
#endif
#ifdef CINDREL_TEST_HOOKS
#include "hooks/test_hooks.h"
#endif

namespace cindrel {

InstrumentedPlatform::InstrumentedPlatform(Platform& backend) : top_(&backend) {
#ifdef CINDREL_STATS
    top_ = layers_.emplace_back(std::make_unique<StatsPlatform>(*top_)).get();
#endif
#ifdef CINDREL_TEST_HOOKS
    // With both defines set this wraps the counter, so calls meet the hooks first.
    top_ = layers_.emplace_back(std::make_unique<TestPlatform>(*top_, testHooks())).get();
#endif
}

InstrumentedPlatform::~InstrumentedPlatform() = default;

}  // namespace cindrel
