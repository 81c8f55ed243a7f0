/*
 * Reads the saver's settings from stored text and lays the options given over them. Speeds given
 * as text share one conversion and clamp, whether stored or typed as an option; an option must
 * first pass a stricter test of its form.
 */
#include "core/settings/settings.h"

#include <charconv>
#include <cmath>

#include "platform/platform.h"
#include "core/settings/conversions.h"

namespace cindrel {

std::int16_t clampSpeed(std::int16_t speed) {
    if (speed < 1) return 1;
    if (speed > 10) return 9;
    return speed;
}

SaverSettings readSaverSettings(SettingsStore& store) {
    const auto read = [&](std::string_view key) {
        return store.get(keys::kApplication, keys::kSection, key, keys::kDefault);
    };
    SaverSettings s;
    // Kept as a double and not rounded, so a stored "0.5" is still not 0 and leaves the passes on.
    s.sensy = leadingNumber(read(keys::kSensy));
    s.crazy = leadingNumber(read(keys::kCrazy));
    s.speed = speedFromText(read(keys::kSpeed));
    return s;
}

SaverSettings applyOverrides(SaverSettings s, const SaverOverrides& o) {
    if (o.speed) s.speed = clampSpeed(*o.speed);
    if (o.sensy) s.sensy = *o.sensy ? 1 : 0;
    if (o.crazy) s.crazy = *o.crazy ? 1 : 0;
    return s;
}

std::int16_t textToInt16(std::string_view text) { return nearest16(leadingNumber(text)); }

std::int16_t speedFromText(std::string_view text) { return clampSpeed(textToInt16(text)); }

std::optional<std::int16_t> speedOption(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars takes no leading blank or plus sign, so " 5" and "+5" give nothing here though a
    // stored speed may have them; "inf" parses but is turned down as not finite.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return speedFromText(text);
}

}  // namespace cindrel
