/*
 * Turns the command line into RenderOptions, or into an error text for the user.
 * parseRenderOptions walks the arguments once, splits name from value and hands numbers and
 * regions to strict parsers that give nothing for malformed or out-of-range text. The first fault
 * ends the walk, and a repeated option overwrites the earlier one. The output kind is settled
 * after the loop, from the output's name.
 */
#include "render_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace cindrel::render {

namespace {

// The whole text as a number in [low, high], or nothing.
template <typename T>
std::optional<T> whole(std::string_view text, T low, T high) {
    T value{};
    // from_chars skips no blanks, takes no leading plus and reports overflow as an error. The end
    // check refuses trailing text, so "12a" gives nothing.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<double> decimal(std::string_view text, double low, double high) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", and a NaN would pass both range comparisons, so
    // isfinite has to refuse it.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

// WxH+X+Y
std::optional<Crop> crop(std::string_view text) {
    Crop c;
    // For "640x360+100+50" by is 3, plus1 is 7 and plus2 is 11, which cuts out 640, 360, 100 and
    // 50. Without a plus, plus1 + 1 wraps to 0, and the next line refuses the text.
    const std::size_t by = text.find('x'), plus1 = text.find('+'), plus2 = text.find('+', plus1 + 1);
    if (by == text.npos || plus1 == text.npos || plus2 == text.npos || !(by < plus1)) return std::nullopt;
    // The limit of 65536 keeps x + width at 131072 or less, so the sums in openOutput fit an int.
    const auto w = whole(text.substr(0, by), 1, 1 << 16), h = whole(text.substr(by + 1, plus1 - by - 1), 1, 1 << 16);
    const auto x = whole(text.substr(plus1 + 1, plus2 - plus1 - 1), 0, 1 << 16),
               y = whole(text.substr(plus2 + 1), 0, 1 << 16);
    if (!w || !h || !x || !y) return std::nullopt;
    return Crop{*w, *h, *x, *y};
}

// Ignores the case of text only, so tail must be in lower case: "OUT.PNG" ends with ".png". The
// cast is needed because tolower is undefined for negative char values other than EOF.
bool endsWith(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

}  // namespace

// The ranges and defaults are typed by hand here, so a limit changed in parseRenderOptions must be
// changed in this text too.
std::string renderUsage() {
    return "usage: cindrel-render [OPTIONS] [INPUT] -o OUTPUT\n"
           "Runs the saver over a picture, off the screen, and writes what it showed.\n"
           "\n"
           "INPUT is the desktop picture (PNG, JPEG or any picture Qt reads); without it,\n"
           "a built-in test pattern. The screen has the picture's size.\n"
           "OUTPUT's name says what to write:\n"
           "  NAME.png             the last frame\n"
           "  NAME.webp            an animation of the run, at the saver's 60 steps a second\n"
           "  FOLDER/              every kept frame as FOLDER/step-NNNNNN.png\n"
           "\n"
           "Options:\n"
           "  -o, --output PATH    where to write (see above)\n"
           "  --seed N             the random generator's seed (random when not given; printed)\n"
           "  --steps N            length of the run in steps (default 600)\n"
           "  --seconds S          length of the run in seconds at 60 steps a second\n"
           "  --speed N            pixels a step, 1 to 10\n"
           "  --sensy, --no-sensy  SensyBall passes (straight lines) on or off\n"
           "  --crazy, --no-crazy  CrazyBall passes (random jumps) on or off\n"
           "                       settings not given are read from the saver's settings\n"
           "  --every N            keep every N-th frame only (default 1)\n"
           "  --scale F            scale the frames written by F (0.01 to 8)\n"
           "  --crop WxH+X+Y       write only that region of the screen (before scaling)\n"
           "  --size WxH           the test pattern's size (default 1920x1080)\n"
           "  --quality Q          the animation's quality, 1 to 100; 100 is lossless (default)\n"
           "  --no-progress        no progress line, even on a terminal\n"
           "  -h, --help           this text\n"
           "\n"
           "Exit status: 0 done, 2 bad options, an unreadable input or an unwritable output.\n";
}

// On a fault the result carries the error text beside the options read so far. isFolder is asked
// only about the output name, and only when that does not end in a slash.
ParsedOptions parseRenderOptions(const std::vector<std::string>& args, bool (*isFolder)(const std::string&)) {
    ParsedOptions parsed;
    RenderOptions& o = parsed.options;
    auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };
    bool inputGiven = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Options that take a value, as "--name value" or "--name=value".
        std::string name = arg, value;
        bool hasValue = false;
        // Only names with two dashes are split, at the first equals sign: "--output=a=b" gives the
        // value "a=b", while "-o=x" stays whole and ends as an unknown option.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            name = arg.substr(0, arg.find('='));
            value = arg.substr(arg.find('=') + 1);
            hasValue = true;
        }
        // Takes the next argument whatever it looks like, so "-o --steps" names the output
        // "--steps". Advancing i keeps the loop from reading the value again as an argument.
        const auto takeValue = [&]() -> bool {
            if (hasValue) return true;
            if (i + 1 >= args.size()) return false;
            value = args[++i];
            return true;
        };
        const auto bad = [&](std::string_view wants) {
            return fail(name + " wants " + std::string(wants) + ", not \"" + value + "\"");
        };
        // Returns before the check for an output, so help works without -o; later arguments are
        // not looked at.
        if (name == "-h" || name == "--help") {
            o.help = true;
            return parsed;
        }
        if (name == "--sensy" || name == "--no-sensy" || name == "--crazy" || name == "--no-crazy" ||
            name == "--no-progress") {
            if (hasValue) return fail(name + " takes no value");
            if (name == "--no-progress") o.progress = false;
            else if (name.find("sensy") != std::string::npos) o.sensy = name == "--sensy";
            else o.crazy = name == "--crazy";
            continue;
        }
        // Each name here needs a branch below, and the reverse: one listed only here would swallow
        // its value without effect, one missing here would be refused as unknown.
        const bool valued = name == "-o" || name == "--output" || name == "--seed" || name == "--steps" ||
                            name == "--seconds" || name == "--speed" || name == "--every" || name == "--scale" ||
                            name == "--crop" || name == "--size" || name == "--quality";
        if (valued) {
            if (!takeValue()) return fail(name + " needs a value");
            if (name == "-o" || name == "--output") {
                if (value.empty()) return bad("a file or folder name");
                o.output = value;
            } else if (name == "--seed") {
                const auto n = whole<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max());
                if (!n) return bad("a whole number from 0 to 18446744073709551615");
                o.seed = *n;
            } else if (name == "--steps") {
                const auto n = whole<long long>(value, 1, 1'000'000'000'000);
                if (!n) return bad("a whole number of steps above 0");
                o.steps = *n;
            } else if (name == "--seconds") {
                // Sets the same field as --steps, so the later of the two wins. At 60 steps a
                // second, 0.01 s is 0.6 and rounds to 1 step, while 0.005 s is 0.3, rounds to 0
                // and is refused.
                const auto s = decimal(value, 0, 1e10);
                if (!s || std::llround(*s * kStepsPerSecond) < 1) return bad("a length in seconds of a step or more");
                o.steps = std::llround(*s * kStepsPerSecond);
            } else if (name == "--speed") {
                const auto n = whole(value, 1, 10);
                if (!n) return bad("a whole number from 1 to 10");
                o.speed = *n;
            } else if (name == "--every") {
                const auto n = whole(value, 1, 1'000'000'000);
                if (!n) return bad("a whole number above 0");
                o.every = *n;
            } else if (name == "--scale") {
                const auto f = decimal(value, 0.01, 8);
                if (!f) return bad("a factor from 0.01 to 8");
                o.scale = *f;
            } else if (name == "--crop") {
                const auto c = crop(value);
                if (!c) return bad("a region WxH+X+Y, such as 640x360+100+50");
                o.crop = c;
            } else if (name == "--size") {
                // Borrows the crop parser: "1920x1080" is read as "1920x1080+0+0". A value with a
                // plus of its own is refused.
                const auto c = crop(value + "+0+0");
                if (!c || value.find('+') != std::string::npos) return bad("a size WxH, such as 1920x1080");
                o.patternWidth = c->width;
                o.patternHeight = c->height;
            } else if (name == "--quality") {
                const auto n = whole(value, 1, 100);
                if (!n) return bad("a whole number from 1 to 100");
                o.quality = *n;
            }
            continue;
        }
        // A lone "-" passes as an input name; a longer argument starting with a dash is an error
        // once no option above has matched.
        if (hasValue || (arg.size() > 1 && arg[0] == '-')) return fail("unknown option " + name + " (see --help)");
        if (inputGiven) return fail("one input picture only: \"" + o.input + "\" and \"" + arg + "\"");
        o.input = arg;
        inputGiven = true;
    }
    if (o.output.empty()) return fail("no output: give -o OUTPUT (see --help)");
    // The order matters: an existing folder named "run.png" gets numbered frames, not one picture.
    // A trailing slash means a folder even if none exists yet, as openOutput makes it. back()
    // relies on the empty check above.
    if (o.output.back() == '/' || isFolder(o.output)) o.kind = OutputKind::Frames;
    else if (endsWith(o.output, ".png")) o.kind = OutputKind::LastFrame;
    else if (endsWith(o.output, ".webp")) o.kind = OutputKind::Animation;
    else if (endsWith(o.output, ".gif")) return fail("animations are written as WebP: name a .webp, not a .gif");
    else return fail("cannot tell what to write to \"" + o.output + "\": name a .png, a .webp or a folder/");
    return parsed;
}

}  // namespace cindrel::render
