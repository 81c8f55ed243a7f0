// A test build's hooks, as its programs put them around their backend
// (InstrumentedPlatform): a seed from the environment replaces the clock's,
// and the back image is dumped after the snapshot and after step K, where the
// run then stops. The cross-backend tests rest on these. The dump's writer
// makes only a new file: a link planted in its way is not followed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include "hooks/instrumented_platform.h"
#include "platform/memory/memory_platform.h"
#include "core/startup/startup.h"
#ifdef CINDREL_TEST_HOOKS
#include "hooks/ppm_file.h"
#endif

namespace cindrel {
namespace {

Image desktop() {
    Image image(200, 150);
    for (int y = 0; y < 150; ++y)
        for (int x = 0; x < 200; ++x) image.set(x, y, rgb(std::uint8_t(x), std::uint8_t(y), 90));
    return image;
}

// The frames of "/s" on the memory backend with that clock seed, run as the
// programs run it.
std::vector<Image> run(std::uint64_t clockSeed, long long yieldLimit) {
    memory::MemoryPlatform platform(desktop());
    platform.arguments = "/s";
    platform.seed = clockSeed;
    platform.yieldLimit = yieldLimit;
    platform.recordFrames = true;
    InstrumentedPlatform program(platform);
    startup(program.get());
    return platform.frames;
}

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

TEST_F(TestHooksEnvironment, TheDumpFollowsNoLinkPlantedAtItsPartFile) {
    std::filesystem::create_directories(folder_);
    const std::string target = folder_ + "/target", part = folder_ + "/step-1.ppm.part";
    std::ofstream(target) << "untouched";
    std::filesystem::create_symlink(target, part);
    writePpm(desktop(), folder_ + "/step-1.ppm");
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "untouched");
    EXPECT_TRUE(std::filesystem::is_symlink(part));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/step-1.ppm"));
    // A dangling link: no file is made where it points either.
    std::filesystem::remove(target);
    writePpm(desktop(), folder_ + "/step-1.ppm");
    EXPECT_FALSE(std::filesystem::exists(target));
    EXPECT_FALSE(std::filesystem::exists(folder_ + "/step-1.ppm"));
}

#else

TEST(TestHooks, ABuildWithoutTheOptionReadsNoEnvironment) {
    const std::vector<Image> clocks = run(1, 200);
    setenv("CINDREL_TEST_SEED", "5", 1);
    setenv("CINDREL_TEST_DUMP", "/nonexistent", 1);
    setenv("CINDREL_TEST_STEPS", "10", 1);
    EXPECT_EQ(run(1, 200), clocks);
    for (const char* name : {"CINDREL_TEST_SEED", "CINDREL_TEST_STEPS", "CINDREL_TEST_DUMP"}) unsetenv(name);
}

#endif

}  // namespace
}  // namespace cindrel
