#pragma once
// Test builds only (CMake option CINDREL_TEST_HOOKS): the environment can fix
// a saver run's seed and have the back image written out after a given step,
// so that the real programs on every backend can be compared, pixel for pixel,
// with the renderer's run of the same seed. Without the option nothing here
// reads the environment and a run is what the user gets.
//
//   CINDREL_TEST_SEED=N     the random generator's seed instead of the clock's
//   CINDREL_TEST_DUMP=DIR   DIR/snapshot.ppm: the back image after the snapshot;
//   CINDREL_TEST_STEPS=K    DIR/step-K.ppm: the back image as presented at step
//                           K; the run then stops as if a key had been pressed
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace cindrel {

struct TestHooks {
    std::optional<std::uint64_t> seed;
    std::string dumpFolder;  // empty: no dump
    long long dumpStep = 0;
};

// What the environment asks for; always empty in a build without the option.
TestHooks testHooks();

// The window, with the dumps of `hooks` around its snapshot and presents.
std::unique_ptr<SaverWindow> withDumps(std::unique_ptr<SaverWindow> window, SaverInput& input,
                                       const TestHooks& hooks);

// A binary PPM (P6) of the image, written whole or not at all.
void writePpm(const Image& image, const std::string& path);

}  // namespace cindrel
