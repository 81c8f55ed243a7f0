// How stored texts become numbers, for the saver and for the dialog.
#include <gtest/gtest.h>

#include "platform/memory/memory_platform.h"
#include "core/settings/conversions.h"
#include "core/settings/settings.h"

namespace cindrel {
namespace {

using namespace memory;

// The number is the longest decimal prefix after leading blanks, and 0 when there is none. An
// exponent without digits is dropped, so "1e+" gives 1; "0x10" stops at the x. Words such as "inf"
// are not numbers here, and "1e999" gives the largest finite double instead of infinity.
TEST(Conversions, LeadingNumber) {
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"", 0}, {"abc", 0}, {"7", 7}, {" 7", 7}, {"\t 7", 7}, {"5x", 5}, {"2.5", 2.5}, {"-3", -3},
        {"+4", 4}, {".5", 0.5}, {"05", 5}, {"1e3", 1000}, {"1e", 1}, {"1e+", 1}, {"-", 0}, {".", 0},
        {"inf", 0}, {"nan", 0}, {"0x10", 0}, {"12 34", 12}, {"1e999", 1.7976931348623157e308},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(leadingNumber(c.text), c.value) << '"' << c.text << '"';
}

// A tie goes to the even neighbour, so 2.5 gives 2 but 3.5 gives 4. Values outside the 16-bit
// range stop at -32768 or 32767 and do not wrap.
TEST(Conversions, NearestRoundsHalvesToEvenAndSaturates) {
    const struct {
        double value;
        int expected;
    } cases[] = {
        {2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.49, 0}, {1.5, 2}, {32767, 32767}, {32767.6, 32767},
        {99999, 32767}, {1e9, 32767}, {-70000, -32768}, {-32768.4, -32768},
    };
    for (const auto& c : cases) EXPECT_EQ(nearest16(c.value), c.expected) << c.value;
}

TEST(SaverSettings, SpeedAndPassFamiliesFromTheStore) {
    // The upper limit is not a plain clamp: 10 is kept, while 11 and above become 9. Rounding
    // comes first, so "2.5" is speed 2.
    const struct {
        const char* speed;
        int expected;
    } speeds[] = {
        {nullptr, 1}, {"0", 1}, {"-3", 1}, {"1", 1}, {"9", 9}, {"10", 10}, {"11", 9}, {"12", 9},
        {"2.5", 2}, {"3.5", 4}, {"5x", 5}, {"x", 1}, {"", 1},
        // Beyond 16 bits: saturate, then clamp.
        {"99999", 9}, {"1e9", 9}, {"-70000", 1},
    };
    for (const auto& c : speeds) {
        MemoryPlatform p;
        // A null row leaves the key unset, which keeps a missing setting distinct from a stored
        // empty text; both must give 1.
        if (c.speed) p.putSetting(keys::kSpeed, c.speed);
        EXPECT_EQ(readSaverSettings(p).speed, c.expected) << (c.speed ? c.speed : "(missing)");
    }

    MemoryPlatform empty;
    const SaverSettings defaults = readSaverSettings(empty);
    EXPECT_EQ(defaults.sensy, 1);
    EXPECT_EQ(defaults.crazy, 1);

    MemoryPlatform edited;
    // The stored 0 has to win over the default of 1, even behind a blank.
    edited.putSetting(keys::kSensy, " 0");
    edited.putSetting(keys::kCrazy, "1abc");
    const SaverSettings s = readSaverSettings(edited);
    EXPECT_EQ(s.sensy, 0);
    EXPECT_EQ(s.crazy, 1);
}

}  // namespace
}  // namespace cindrel
