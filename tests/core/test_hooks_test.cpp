// A test build's hooks: a seed from the environment replaces the clock's, and
// the back image is dumped after the snapshot and after step K, where the run
// then stops. The cross-backend tests rest on these.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "platform/memory/memory_platform.h"
#include "saver/test_hooks.h"
#include "startup/startup.h"

namespace cindrel {
namespace {

#ifdef CINDREL_TEST_HOOKS

// Sets the hooks' variables for one test and takes them away after it.
class TestHooksEnvironment : public ::testing::Test {
protected:
    void TearDown() override {
        for (const char* name : {"CINDREL_TEST_SEED", "CINDREL_TEST_STEPS", "CINDREL_TEST_DUMP"}) unsetenv(name);
        std::filesystem::remove_all(folder_);
    }
    // One folder a process: CTest runs this fixture's tests side by side.
    std::string folder_ = ::testing::TempDir() + "cindrel-hooks-" + std::to_string(getpid());
};

Image desktop() {
    Image image(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) image.set(x, y, rgb(std::uint8_t(x), std::uint8_t(y), 90));
    return image;
}

// The frames of "/s" on the memory backend with that clock seed.
std::vector<Image> run(std::uint64_t clockSeed, long long yieldLimit) {
    memory::MemoryPlatform platform(desktop());
    platform.arguments = "/s";
    platform.seed = clockSeed;
    platform.yieldLimit = yieldLimit;
    platform.recordFrames = true;
    startup(platform);
    return platform.frames;
}

Image readPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int width = 0, height = 0, maximum = 0;
    in >> magic >> width >> height >> maximum;
    in.get();
    if (magic != "P6" || maximum != 255 || width <= 0 || height <= 0) return {};
    Image image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            unsigned char c[3];
            if (!in.read(reinterpret_cast<char*>(c), 3)) return {};
            image.set(x, y, rgb(c[0], c[1], c[2]));
        }
    return image;
}

TEST_F(TestHooksEnvironment, SeedFromTheEnvironmentReplacesTheClocks) {
    const std::vector<Image> seeded5 = run(5, 200);
    setenv("CINDREL_TEST_SEED", "5", 1);
    EXPECT_EQ(run(1, 200), seeded5);
    // A variable that is not a whole number is no seed: the clock's counts.
    setenv("CINDREL_TEST_SEED", "5x", 1);
    EXPECT_EQ(run(5, 200), seeded5);
}

TEST_F(TestHooksEnvironment, DumpsTheSnapshotAndStepKThenStops) {
    std::filesystem::create_directories(folder_);
    const std::vector<Image> frames = run(3, 1000);
    setenv("CINDREL_TEST_SEED", "3", 1);
    setenv("CINDREL_TEST_STEPS", "150", 1);
    setenv("CINDREL_TEST_DUMP", folder_.c_str(), 1);
    // The stop comes at the yield after step 150: one more step is drawn.
    EXPECT_EQ(run(1, 1000).size(), 151u);
    EXPECT_EQ(readPpm(folder_ + "/snapshot.ppm"), desktop());
    EXPECT_EQ(readPpm(folder_ + "/step-150.ppm"), frames[149]);
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/step-150.ppm.part"));
}

#else

TEST(TestHooks, ABuildWithoutTheOptionReadsNoEnvironment) {
    setenv("CINDREL_TEST_SEED", "5", 1);
    setenv("CINDREL_TEST_DUMP", "/nonexistent", 1);
    const TestHooks hooks = testHooks();
    EXPECT_FALSE(hooks.seed);
    EXPECT_TRUE(hooks.dumpFolder.empty());
    unsetenv("CINDREL_TEST_SEED");
    unsetenv("CINDREL_TEST_DUMP");
}

#endif

}  // namespace
}  // namespace cindrel
