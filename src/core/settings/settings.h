#pragma once
// The settings keys, their defaults, and how the saver reads them.
#include <cstdint>
#include <optional>
#include <string_view>

namespace cindrel {

class SettingsStore;

namespace keys {
// Primary settings, read by the saver and the dialog, written by the dialog's OK.
inline constexpr std::string_view kApplication = "vbCheck";
inline constexpr std::string_view kSection = "Startup";
inline constexpr std::string_view kSensy = "ColorA";  // SensyBall passes on
inline constexpr std::string_view kCrazy = "ColorB";  // CrazyBall passes on
inline constexpr std::string_view kSpeed = "ColorE";  // speed 1 (slow) to 9 (fast)
inline constexpr std::string_view kDefault = "1";

// Secondary pair, written only when a key other than Enter is typed on OK; never read.
inline constexpr std::string_view kSecondaryApplication = "Cindrel";
inline constexpr std::string_view kSecondarySection = "Startup";
inline constexpr std::string_view kSecondaryCrazy = "Crazy";
inline constexpr std::string_view kSecondarySensy = "Sensy";
}  // namespace keys

// What a saver run takes from the store; as constructed, the defaults.
struct SaverSettings {
    double sensy = 1;  // SensyBall on unless 0
    double crazy = 1;  // CrazyBall on unless 0
    std::int16_t speed = 1;
};

// What a hack's options ask for; a value not given is the program's default.
struct SaverOverrides {
    std::optional<std::int16_t> speed;  // already clamped as a stored speed is
    std::optional<bool> sensy;
    std::optional<bool> crazy;
};

// The settings with the options given put over them.
SaverSettings applyOverrides(SaverSettings stored, const SaverOverrides& overrides);

// The saver's clamp: below 1 gives 1, above 10 gives 9 (10 itself stays).
std::int16_t clampSpeed(std::int16_t speed);

// Reads the three settings afresh, with the saver's conversions.
SaverSettings readSaverSettings(SettingsStore& store);

// A stored or typed text as the dialog takes it: its leading number, rounded
// halves to even and saturated to a 16-bit integer.
std::int16_t textToInt16(std::string_view text);

// A speed as text, stored or given as --speed to cindrel or cindrel-render:
// its 16-bit integer, clamped. The one rule for every way a speed comes in.
std::int16_t speedFromText(std::string_view text);

// A speed given as an option (cindrel --speed, cindrel-render --speed): the
// whole text must be a number, then it is taken as a stored speed is;
// nothing for "fast", "5x" or "".
std::optional<std::int16_t> speedOption(std::string_view text);

}  // namespace cindrel
