/*
 * Turns the command line into RenderOptions and prints the same options as help text and as roff
 * for the manual page. One table drives all three: lookUp finds an entry by its spelling,
 * parseRenderOptions takes a value or not as the entry says and then switches on its Option, while
 * renderUsage and renderManualOptions walk the table in order. Parsing stops at the first fault
 * and leaves its message in the result's error, so a caller must look at that before the options.
 * The kind of output is settled last, from the output's name.
 */
#include "render_options.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

#include "core/settings/settings.h"

namespace cindrel::render {

namespace {

// The whole text as a number in [low, high], or nothing.
template <typename T>
std::optional<T> whole(std::string_view text, T low, T high) {
    T value{};
    // from_chars takes no leading space or plus sign and stops at the first character that does
    // not fit, so the test of end refuses 12x; a number too large for T comes back as an error.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) return std::nullopt;
    return value;
}

std::optional<double> decimal(std::string_view text, double low, double high) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads inf and nan; a nan would pass both range tests, as each comparison
    // with it is false, hence isfinite.
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value) || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

// WxH+X+Y
std::optional<Crop> crop(std::string_view text) {
    // In 640x360+100+50 these are 3, 7 and 11, which gives 640, 360, 100 and 50. Without a plus
    // sign, plus1 + 1 wraps to 0 and the second search starts over, but the next line refuses on
    // plus1.
    const std::size_t by = text.find('x'), plus1 = text.find('+'), plus2 = text.find('+', plus1 + 1);
    if (by == text.npos || plus1 == text.npos || plus2 == text.npos || !(by < plus1)) return std::nullopt;
    // The limit of 65536 keeps the sum of offset and size, which openOutput forms, well inside an
    // int.
    const auto w = whole(text.substr(0, by), 1, 1 << 16), h = whole(text.substr(by + 1, plus1 - by - 1), 1, 1 << 16);
    const auto x = whole(text.substr(plus1 + 1, plus2 - plus1 - 1), 0, 1 << 16),
               y = whole(text.substr(plus2 + 1), 0, 1 << 16);
    if (!w || !h || !x || !y) return std::nullopt;
    return Crop{*w, *h, *x, *y};
}

// Only the text is put in lower case, so tail must be given in lower case: OUT.PNG ends with .png.
bool endsWith(std::string_view text, std::string_view tail) {
    if (text.size() < tail.size()) return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[text.size() - tail.size() + i])) != tail[i]) return false;
    return true;
}

}  // namespace

namespace {

// Every option once: the parser, --help and the manual page all read this table.
enum class Option { Output, Seed, Steps, Seconds, Speed, Sensy, Crazy, Every, Scale, Crop, Size, Quality, NoProgress, Help };

// An empty value is what tells the parser that the option is a flag and takes no argument. The
// help text has no final period, as the manual page adds one.
struct OptionEntry {
    Option option;
    std::string_view name;      // "--name"
    std::string_view alias;     // a short spelling, or empty
    std::string_view negation;  // "--no-name" turning a flag off, or empty
    std::string_view value;     // the value's name; empty for a flag
    std::string_view help;      // one line of --help; a sentence of the manual page
};

// The order here is the order printed. A new entry needs its Option and a case in
// parseRenderOptions, without which it would be accepted and do nothing.
constexpr OptionEntry kOptions[] = {
    {Option::Output, "--output", "-o", "", "PATH", "where to write (see above)"},
    {Option::Seed, "--seed", "", "", "N", "the random generator's seed (random when not given; printed)"},
    {Option::Steps, "--steps", "", "", "N", "length of the run in steps (default 600)"},
    {Option::Seconds, "--seconds", "", "", "S", "length of the run in seconds at 60 steps a second"},
    {Option::Speed, "--speed", "", "", "N",
     "speed 1 (slow) to 9 (fast), taken as cindrel --speed takes it"},
    {Option::Sensy, "--sensy", "", "--no-sensy", "", "SensyBall passes (straight lines) on or off"},
    {Option::Crazy, "--crazy", "", "--no-crazy", "", "CrazyBall passes (random jumps) on or off"},
    {Option::Every, "--every", "", "", "N", "keep every N-th frame only (default 1)"},
    {Option::Scale, "--scale", "", "", "F", "scale the frames written by F (0.01 to 8)"},
    {Option::Crop, "--crop", "", "", "WxH+X+Y", "write only that region of the screen (before scaling)"},
    {Option::Size, "--size", "", "", "WxH", "the test pattern's size (default 1920x1080)"},
    {Option::Quality, "--quality", "", "", "Q", "the animation's quality, 1 to 100; 100 is lossless (default)"},
    {Option::NoProgress, "--no-progress", "", "", "", "no progress line, even on a terminal"},
    {Option::Help, "--help", "-h", "", "", "print this help and exit"},
};

struct Spelled {
    const OptionEntry* entry = nullptr;
    bool negated = false;
};

// Whole spellings only: a shortened name such as --out is not found, and gives a null entry.
Spelled lookUp(std::string_view name) {
    for (const OptionEntry& entry : kOptions) {
        if (name == entry.name || (!entry.alias.empty() && name == entry.alias)) return {&entry, false};
        if (!entry.negation.empty() && name == entry.negation) return {&entry, true};
    }
    return {};
}

// How an entry is spelled in --help: "-o, --output PATH", "--sensy, --no-sensy".
std::string spelling(const OptionEntry& e) {
    std::string text = e.alias.empty() ? std::string(e.name) : std::string(e.alias) + ", " + std::string(e.name);
    if (!e.negation.empty()) text += ", " + std::string(e.negation);
    if (!e.value.empty()) text += " " + std::string(e.value);
    return text;
}

// Dashes in roff are \-, so that they copy and search as the ASCII hyphen.
std::string roff(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '-' || c == '\\') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace

std::string renderUsage() {
    std::string text =
        "usage: cindrel-render [OPTIONS] [INPUT] -o OUTPUT\n"
        "Runs the saver over a picture, off the screen, and writes what it showed.\n"
        "\n"
        "INPUT is the desktop picture (PNG, JPEG or any picture Qt reads); without it,\n"
        "a built-in test pattern. The screen has the picture's size.\n"
        "OUTPUT's name says what to write:\n"
        "  NAME.png             the last frame\n"
        "  NAME.webp            an animation of the run, at the saver's 60 steps a second\n"
        "  FOLDER/              every kept frame as FOLDER/step-NNNNNN.png\n"
        "Settings not given as options are read from the saver's settings.\n"
        "\n"
        "Options:\n";
    for (const OptionEntry& entry : kOptions) {
        std::string line = "  " + spelling(entry);
        // The help starts after 23 characters: "-o, --output PATH" with its indent is 19 and gets
        // 4 spaces. A spelling that reaches 23 gets one space, so the two never touch.
        line.resize(line.size() < 23 ? 23 : line.size() + 1, ' ');
        text += line + std::string(entry.help) + "\n";
    }
    // These limits are typed out, not taken from kMaxSide and kMaxFrameBytes, so they must be
    // changed together with them.
    text += "\n"
            "Pictures are at most 16384 pixels a side, and the screen and a written frame\n"
            "together at most 1 GiB; a larger input or output is refused before the run.\n"
            "Exit status: 0 done, 2 bad options, an unreadable input or an output that\n"
            "could not be written whole (an earlier file of its name is then left as it was).\n";
    return text;
}

std::string renderManualOptions() {
    std::string text;
    for (const OptionEntry& e : kOptions) {
        text += ".TP\n";
        std::vector<std::string> names;
        if (!e.alias.empty()) names.push_back(roff(e.alias));
        names.push_back(roff(e.name));
        if (!e.negation.empty()) names.push_back(roff(e.negation));
        // BI alternates bold and italic, so the name comes out bold and the value italic; the
        // space inside the quotes is what separates them.
        if (names.size() == 1 && !e.value.empty()) {
            text += ".BI " + names[0] + " \" " + std::string(e.value) + "\"\n";
        } else if (names.size() == 1) {
            text += ".B " + names[0] + "\n";
        } else {
            // BR alternates bold and roman: the names fall on bold, the commas between them on
            // roman. The value falls on roman too and so needs its own switch to italic and back.
            text += ".BR";
            for (std::size_t i = 0; i < names.size(); ++i) text += (i ? " \", \" " : " ") + names[i];
            if (!e.value.empty()) text += " \" \\fI" + std::string(e.value) + "\\fP\"";
            text += "\n";
        }
        text += roff(e.help) + ".\n";
    }
    return text;
}

// isFolder is handed in, so the parser itself does not ask the file system. Options may come
// before or after the input, and a repeated one replaces the earlier value.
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
        // "--name value" or "--name=value".
        std::string name = arg, value;
        bool hasValue = false;
        // Only names with two dashes are split, at the first equals sign, so the value may hold
        // more of them; a=b.png stays an input name.
        if (arg.rfind("--", 0) == 0 && arg.find('=') != std::string::npos) {
            name = arg.substr(0, arg.find('='));
            value = arg.substr(arg.find('=') + 1);
            hasValue = true;
        }
        const Spelled spelled = lookUp(name);
        if (!spelled.entry) {
            // A lone dash counts as an input name, while a file whose name starts with a dash
            // needs a path before it, such as ./-a.png.
            if (hasValue || (arg.size() > 1 && arg[0] == '-'))
                return fail("unknown option " + quotedArgument(name) + " (see --help)");
            if (inputGiven)
                return fail("one input picture only: " + quotedArgument(o.input) + " and " + quotedArgument(arg));
            o.input = arg;
            inputGiven = true;
            continue;
        }
        const OptionEntry& entry = *spelled.entry;
        if (entry.value.empty()) {
            if (hasValue) return fail(name + " takes no value");
        } else if (!hasValue) {
            if (i + 1 >= args.size()) return fail(name + " needs a value");
            // The next argument is taken whatever it looks like: --seed --steps fails as a bad
            // number, not as a missing value.
            value = args[++i];
        }
        const auto bad = [&](std::string_view wants) {
            return fail(name + " wants " + std::string(wants) + ", not " + quotedArgument(value));
        };
        switch (entry.option) {
            // Returns at once, so help needs no output and later arguments are not looked at; a
            // fault before it is still reported.
            case Option::Help: o.help = true; return parsed;
            case Option::Sensy: o.sensy = !spelled.negated; break;
            case Option::Crazy: o.crazy = !spelled.negated; break;
            case Option::NoProgress: o.progress = false; break;
            case Option::Output:
                if (value.empty()) return bad("a file or folder name");
                o.output = value;
                break;
            case Option::Seed: {
                const auto n = whole<std::uint64_t>(value, 0, std::numeric_limits<std::uint64_t>::max());
                if (!n) return bad("a whole number from 0 to 18446744073709551615");
                o.seed = *n;
                break;
            }
            case Option::Steps: {
                // The upper limit also keeps main's step * 100 far inside a long long.
                const auto n = whole<long long>(value, 1, 1'000'000'000'000);
                if (!n) return bad("a whole number of steps above 0");
                o.steps = *n;
                break;
            }
            case Option::Seconds: {
                const auto s = decimal(value, 0, 1e10);
                // At 60 steps a second 0.01 gives 0.6, rounded to 1 step, while 0.008 gives 0.48
                // and is refused. Seconds and steps set the same field, so the last one given
                // wins.
                if (!s || std::llround(*s * kStepsPerSecond) < 1) return bad("a length in seconds of a step or more");
                o.steps = std::llround(*s * kStepsPerSecond);
                break;
            }
            // The one rule of both commands: the text as a stored speed is taken.
            case Option::Speed: o.speed = speedFromText(value); break;
            case Option::Every: {
                const auto n = whole(value, 1, 1'000'000'000);
                if (!n) return bad("a whole number above 0");
                o.every = *n;
                break;
            }
            case Option::Scale: {
                const auto f = decimal(value, 0.01, 8);
                if (!f) return bad("a factor from 0.01 to 8");
                o.scale = *f;
                break;
            }
            case Option::Crop: {
                const auto c = crop(value);
                if (!c) return bad("a region WxH+X+Y, such as 640x360+100+50");
                o.crop = c;
                break;
            }
            case Option::Size: {
                // Borrows the region parser by adding a zero offset; a plus sign in the value
                // itself is refused, as a size has no offset.
                const auto c = crop(value + "+0+0");
                if (!c || value.find('+') != std::string::npos) return bad("a size WxH, such as 1920x1080");
                o.patternWidth = c->width;
                o.patternHeight = c->height;
                break;
            }
            case Option::Quality: {
                const auto n = whole(value, 1, 100);
                if (!n) return bad("a whole number from 1 to 100");
                o.quality = *n;
                break;
            }
        }
    }
    if (o.output.empty()) return fail("no output: give -o OUTPUT (see --help)");
    // Folders come before the suffixes: an existing folder named out.png gets numbered frames, and
    // a trailing slash means a folder even when none exists yet. The check above makes back()
    // valid.
    if (o.output.back() == '/' || isFolder(o.output)) o.kind = OutputKind::Frames;
    else if (endsWith(o.output, ".png")) o.kind = OutputKind::LastFrame;
    else if (endsWith(o.output, ".webp")) o.kind = OutputKind::Animation;
    else if (endsWith(o.output, ".gif")) return fail("animations are written as WebP: name a .webp, not a .gif");
    else return fail("cannot tell what to write to " + quotedArgument(o.output) + ": name a .png, a .webp or a folder/");
    return parsed;
}

}  // namespace cindrel::render
