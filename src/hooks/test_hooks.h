#pragma once
// Test builds only (CMake option CINDREL_TEST_HOOKS; this library is not built
// without it): the environment can fix a saver run's seed and have the back
// image written out after a given step, so that the real programs on every
// backend can be compared, pixel for pixel, with the renderer's run of the
// same seed.
//
//   CINDREL_TEST_SEED=N     the random generator's seed instead of the clock's
//   CINDREL_TEST_DUMP=DIR   DIR/snapshot.ppm: the back image after the snapshot;
//   CINDREL_TEST_STEPS=K    DIR/step-K.ppm: the back image as presented at step
//                           K; the run then stops as if a key had been pressed
//   CINDREL_TEST_HOLD=1     with the two above: the run does not stop there;
//                           step K stays on the screen (nothing after it is
//                           presented) until input ends the run
//   CINDREL_TEST_ANNOUNCE=FILE  a line appended to FILE at each state of a saver
//                           window, once the backend has done it: "shown",
//                           "first step" (its first present), "ended" (the
//                           window gone), so a test waits for the state instead
//                           of polling the screen for it
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "hooks/forwarding_platform.h"

namespace cindrel {

struct TestHooks {
    std::optional<std::uint64_t> seed;
    std::string dumpFolder;  // empty: no dump
    long long dumpStep = 0;
    bool hold = false;  // step dumpStep kept on the screen
    std::string announceFile;  // empty: no announcements
};

// What the environment asks for.
TestHooks testHooks();

// A platform with `hooks` applied: its clock seed is the hooks' seed, when
// there is one, and its saver windows dump as the hooks say.
class TestPlatform final : public ForwardingPlatform {
public:
    TestPlatform(Platform& inner, TestHooks hooks);
    System& system() override { return system_; }
    std::unique_ptr<SaverWindow> createSaverWindow(SaverInput& input) override;

private:
    class SeededSystem final : public ForwardingSystem {
    public:
        SeededSystem(System& inner, std::optional<std::uint64_t> seed) : ForwardingSystem(inner), seed_(seed) {}
        std::uint64_t clockSeed() override { return seed_ ? *seed_ : ForwardingSystem::clockSeed(); }

    private:
        std::optional<std::uint64_t> seed_;
    };

    TestHooks hooks_;
    SeededSystem system_;
};

}  // namespace cindrel
