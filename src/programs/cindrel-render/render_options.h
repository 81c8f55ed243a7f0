#pragma once
// cindrel-render's command line: cindrel-render [OPTIONS] [INPUT] -o OUTPUT.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/startup/quoted_argument.h"

namespace cindrel::render {

// The saver's pace on every backend: steps (and presents) a second.
inline constexpr int kStepsPerSecond = 60;

// What the output's name asks for.
enum class OutputKind {
    LastFrame,  // name.png: the frame presented at the last step
    Animation,  // name.webp: every kept frame, at the saver's rate
    Frames,     // a folder (existing, or named with a trailing /): numbered PNG frames
};

struct Crop {
    int width = 0, height = 0, x = 0, y = 0;
};

struct RenderOptions {
    std::string input;  // empty: the built-in test pattern
    std::string output;
    OutputKind kind = OutputKind::LastFrame;
    std::optional<std::uint64_t> seed;  // random when not given
    long long steps = 10 * kStepsPerSecond;
    // Settings given on the command line; the others come from the settings store.
    std::optional<std::int16_t> speed;  // already as the saver takes a stored speed
    std::optional<bool> sensy, crazy;
    int every = 1;
    double scale = 1;
    std::optional<Crop> crop;
    int patternWidth = 1920, patternHeight = 1080;
    int quality = 100;  // of the animation: 100 is lossless
    bool help = false;
    bool version = false;
    bool progress = true;  // on a terminal
};

// The options, or a one-line error (no program name, no trailing newline).
struct ParsedOptions {
    RenderOptions options;
    std::string error;
};

// `isFolder` tells whether a path names an existing folder.
ParsedOptions parseRenderOptions(const std::vector<std::string>& args, bool (*isFolder)(const std::string&));

std::string renderUsage();

// The OPTIONS section of the manual page (roff), from the same table as --help.
std::string renderManualOptions();

// An argument as an error line shows it: core/startup/quoted_argument.h.
using cindrel::quotedArgument;

}  // namespace cindrel::render
