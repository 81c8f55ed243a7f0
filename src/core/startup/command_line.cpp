/*
 * Turns the program's arguments and the XSCREENSAVER_WINDOW variable into one Invocation, and
 * writes the --help text. A first word that is no known option but has the form of a Windows
 * switch sends the whole line on as switch text. Otherwise a loop looks each word up in the option
 * table, and either returns at once for a mode that stands alone or gathers hack settings, which
 * are checked together after the last word. Refusals come back as an Invocation carrying an error
 * message; nothing here prints or exits. The usage text walks the same table, so its rows serve
 * both parsing and help.
 */
#include "core/startup/command_line.h"

#include <charconv>
#include <cstdlib>

#include "product.h"
#include "core/startup/quoted_argument.h"
#include "core/startup/startup.h"

namespace cindrel {

namespace {

// Every option once: the parser and the usage text both read this table.
// Each is accepted with one dash or two, as xscreensaver's own hacks accept
// them (its app-defaults and the lines users copy say "-root"); any other word
// after one dash is refused as one after two is.
enum class Option {
    Help, Version, AddToXscreensaver, RemoveFromXscreensaver, Grant, Idle, Root, WindowId, Speed, Sensy, NoSensy, Crazy,
    NoCrazy
};

// The views point at the string literals of the table below, so an entry owns nothing and can be
// copied freely.
struct OptionEntry {
    Option option;
    std::string_view name;
    std::string_view value;  // the value's name; empty for a flag; in [] when it may be left out
    std::string_view help;
};

// Row order is the order of the option list in --help. Names stand without dashes, as lookUp
// strips those first. A new option needs a row here, a case in parseInvocation and, for the
// synopsis, a line in usageText, which is written by hand.
constexpr OptionEntry kOptions[] = {
    {Option::Root, "root", "", "an xscreensaver hack on the root (or the daemon's) window"},
    {Option::WindowId, "window-id", "ID", "an xscreensaver hack in window ID (0x hex or decimal)"},
    {Option::Speed, "speed", "N", "speed 1 (slow) to 9 (fast) instead of the stored one"},
    {Option::Sensy, "sensy", "", "SensyBall passes (straight lines from an edge) on"},
    {Option::NoSensy, "no-sensy", "", "SensyBall passes off"},
    {Option::Crazy, "crazy", "", "CrazyBall passes (random jumps) on"},
    {Option::NoCrazy, "no-crazy", "", "CrazyBall passes off"},
    {Option::AddToXscreensaver, "add-to-xscreensaver", "",
     "add this hack to the programs: list in ~/.xscreensaver"},
    {Option::RemoveFromXscreensaver, "remove-from-xscreensaver", "",
     "take it out of that list again (a switched-off entry too)"},
    {Option::Grant, "grant", "",
     "ask GNOME or KDE (Wayland) once for the desktop's picture"},
    {Option::Idle, "idle", "[MINUTES]", "watch the session: run /s after MINUTES without input"},
    {Option::Help, "help", "", "print this text and exit"},
    {Option::Version, "version", "", "print the version and exit"},
};

// A null `entry` means the word is no known option; a value after '=' is then dropped too.
// Otherwise it points into kOptions, which lives as long as the program.
struct Spelled {
    const OptionEntry* entry = nullptr;
    std::optional<std::string> inlineValue;  // from --name=value
};

// "-name", "--name" or "--name=value"; "-h" is help.
Spelled lookUp(std::string_view argument) {
    if (argument == "-h") argument = "--help";
    // A lone "-", an empty word or one without a dash is no option. The size test also has to come
    // before argument[1] is read.
    if (argument.size() < 2 || argument[0] != '-') return {};
    std::string_view name = argument.substr(argument[1] == '-' ? 2 : 1);
    std::optional<std::string> value;
    // Only the first '=' splits. "--speed=3" gives the name "speed" and the value "3"; "--speed="
    // gives an empty value, which still counts as given, so the next word is not taken for it.
    if (const auto equals = name.find('='); equals != std::string_view::npos) {
        value = std::string(name.substr(equals + 1));
        name = name.substr(0, equals);
    }
    // Names must match whole and in the same case; abbreviations are not accepted.
    for (const OptionEntry& entry : kOptions)
        if (entry.name == name) return {&entry, value};
    return {};
}

// Starts from a fresh Invocation, so settings read before the error are not carried along.
Invocation failure(std::string message) {
    Invocation i;
    i.action = Invocation::Action::Error;
    i.error = std::move(message);
    return i;
}

std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        if (i > 0) text += ' ';
        text += arguments[i];
    }
    return text;
}

// --idle, --idle=N or --idle N: the watcher, alone on the line.
Invocation idleInvocation(const std::vector<std::string>& arguments, std::size_t at, const Spelled& spelled) {
    std::optional<std::string> minutes = spelled.inlineValue;
    // A separate value is taken only from a line of exactly two words. When --idle is itself the
    // second word this picks up "--idle", but the position test below refuses that line first.
    if (!minutes && arguments.size() == 2) minutes = arguments[1];
    // The inline form must be the only word, the other may have one more: "--idle 5" passes,
    // "--idle=5 6" and "--root --idle" do not.
    if (at != 0 || arguments.size() > (spelled.inlineValue ? 1u : 2u))
        return failure("--idle takes no other argument than its minutes");
    Invocation result;
    result.action = Invocation::Action::Idle;
    // Without minutes the default from the Invocation stays.
    if (minutes) {
        int n = 0;
        const char* end = minutes->data() + minutes->size();
        const auto parsed = std::from_chars(minutes->data(), end, n);
        // The whole word has to be the number: "10m" stops before `end`, "1441" is over the limit,
        // "-5" parses but is below 1, and a number too big for int sets `ec`.
        if (minutes->empty() || parsed.ec != std::errc() || parsed.ptr != end || n < 1 || n > kMaxIdleMinutes)
            return failure("--idle takes whole minutes from 1 to " + std::to_string(kMaxIdleMinutes) + ", not " +
                           quotedArgument(*minutes));
        result.idleMinutes = n;
    }
    return result;
}

}  // namespace

std::optional<std::uint32_t> parseWindowId(std::string_view text) {
    int base = 10;
    // A bare "0x" is too short for this branch; read as decimal it stops at the 'x' and is refused
    // below.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    // Being unsigned, it makes from_chars refuse a minus sign. "0x1400003" gives 20971523, while
    // 4294967296 no longer fits 32 bits and is an error.
    std::uint32_t id = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), id, base);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || id == 0) return {};
    return id;
}

Invocation parseInvocation(const std::vector<std::string>& arguments,
                           std::optional<std::string_view> xscreensaverWindow) {
    // A variable set to nothing counts as unset; otherwise it would turn on hack mode below and
    // then fail as a window id.
    if (xscreensaverWindow && xscreensaverWindow->empty()) xscreensaverWindow.reset();
    Invocation result;
    // A Windows switch keeps the Windows rules: only its first two characters
    // count, so "-s", a dash for the slash, is a switch that does nothing. A
    // longer word after a dash is an option, ours or refused.
    const auto windowsSwitch = [](const std::string& a) { return !a.starts_with('-') || a.size() <= 2; };
    // The lookup comes before the switch test because "-h" also has just two characters and would
    // otherwise be taken as a switch. Only the first word is tested: "/s" after an option is an
    // unexpected argument.
    if (!arguments.empty() && !lookUp(arguments.front()).entry && windowsSwitch(arguments.front())) {
        result.action = Invocation::Action::Switch;
        result.switchText = joined(arguments);
        return result;
    }
    // The variable alone is enough for a hack, so a line with just "--speed 3", or none at all, is
    // valid under the daemon.
    bool hack = xscreensaverWindow.has_value();
    // Kept as text until the loop ends, so the last --window-id wins and only that one is parsed.
    std::optional<std::string> windowText;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const Spelled spelled = lookUp(argument);
        if (!spelled.entry) {
            if (argument.starts_with("-")) return failure("unknown option " + quotedArgument(argument) + " (see --help)");
            return failure("unexpected argument " + quotedArgument(argument) + " (see --help)");
        }
        const OptionEntry& entry = *spelled.entry;
        std::string value;
        // Has to come before the general value handling, which would insist on a value that --idle
        // may leave out.
        if (entry.option == Option::Idle) return idleInvocation(arguments, i, spelled);
        if (!entry.value.empty()) {
            if (spelled.inlineValue) {
                value = *spelled.inlineValue;
            } else if (i + 1 < arguments.size()) {
                // Takes the next word whatever it looks like and skips it in the loop: in
                // "--window-id --root" the id is "--root", which is refused after the loop.
                value = arguments[++i];
            } else {
                return failure("option " + quotedArgument(argument) + " needs a value " + std::string(entry.value));
            }
        } else if (spelled.inlineValue) {
            return failure("option --" + std::string(entry.name) + " takes no value");
        }
        // There is no default case, so a compiler that checks enum switches can report an Option
        // left out.
        switch (entry.option) {
            // Returns without reading further: "--help --bogus" prints the help, while "--bogus
            // --help" fails on its first word.
            case Option::Help: result.action = Invocation::Action::Help; return result;
            case Option::Version: result.action = Invocation::Action::Version; return result;
            case Option::Idle: break;  // answered above
            case Option::AddToXscreensaver:
            case Option::RemoveFromXscreensaver:
                if (arguments.size() != 1) return failure("--" + std::string(entry.name) + " takes no other argument");
                result.action = entry.option == Option::AddToXscreensaver ? Invocation::Action::AddToXscreensaver
                                                                          : Invocation::Action::RemoveFromXscreensaver;
                return result;
            case Option::Grant:
                if (arguments.size() != 1) return failure("--grant takes no other argument");
                result.action = Invocation::Action::Grant;
                return result;
            case Option::Root: hack = true; break;
            case Option::WindowId: hack = true; windowText = value; break;
            case Option::Speed:
                result.overrides.speed = speedOption(value);
                if (!result.overrides.speed) return failure("--speed wants a number, not " + quotedArgument(value));
                break;
            // Of two opposite flags the later one wins, as both write the same field.
            case Option::Sensy: result.overrides.sensy = true; break;
            case Option::NoSensy: result.overrides.sensy = false; break;
            case Option::Crazy: result.overrides.crazy = true; break;
            case Option::NoCrazy: result.overrides.crazy = false; break;
        }
    }
    // Only --speed and the sensy and crazy flags can get here without a hack; the other options
    // have returned or set `hack`.
    if (!hack) {
        if (arguments.empty()) return result;  // NoArgument
        return failure("--speed, --sensy and --crazy are for a hack: add --root or --window-id ID");
    }
    // An explicit --window-id beats the variable. With --root and the variable set, the daemon's
    // window is still the one used; with neither id, `window` stays empty, which means the root.
    if (!windowText && xscreensaverWindow) windowText = std::string(*xscreensaverWindow);
    if (windowText) {
        result.window = parseWindowId(*windowText);
        if (!result.window) return failure("not a window id: " + quotedArgument(*windowText));
    }
    result.action = Invocation::Action::Hack;
    return result;
}

Invocation processInvocation(int argc, char** argv) {
    // Expects argc to be at least 1, since the range starts after the program's name.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    const char* daemonWindow = std::getenv("XSCREENSAVER_WINDOW");
    // A null pointer must not become a string_view, hence the test. The view is needed only during
    // the call, as the result holds the parsed number.
    return parseInvocation(arguments, daemonWindow ? std::optional<std::string_view>(daemonWindow) : std::nullopt);
}

bool showsDialogs(const Invocation& invocation) {
    // Only a Switch fills `switchText`, so other actions are answered before it is parsed.
    if (invocation.action != Invocation::Action::Switch) return false;
    const Command command = parseCommand(invocation.switchText);
    return command == Command::Configure || command == Command::Password;
}

std::string usageText() {
    std::string text;
    text += "Usage: cindrel /s | /c | /a | /p\n";
    text += "       cindrel --root | --window-id ID [--speed N] [--[no-]sensy]\n";
    text += "               [--[no-]crazy]\n";
    text += "       cindrel --idle [MINUTES]\n";
    text += "       cindrel --add-to-xscreensaver | --remove-from-xscreensaver\n";
    text += "       cindrel --grant | --help | --version\n\n";
    text += std::string(kProductName) + " " + std::string(kProductVersion) +
            ", a screen saver: a burning ball smears a picture of the desktop.\n\n";
    text += "Switches (only the first two characters count, in either case):\n";
    text += "  /s    run the saver full screen until a key, a click or a mouse move\n";
    text += "  /c    open the settings dialog\n";
    text += "  /a    say that there is no password facility\n";
    text += "  /p    nothing (there is no preview)\n\n";
    text += "Options (one dash or two; a hack also runs when XSCREENSAVER_WINDOW is set):\n";
    // One column for every description; a name too long for it has its own line.
    constexpr std::size_t kColumn = 22;
    for (const OptionEntry& entry : kOptions) {
        std::string spelled = "  --" + std::string(entry.name);
        if (!entry.value.empty()) spelled += " " + std::string(entry.value);
        // The short form is handled in lookUp and has no row in the table, so it is added by hand.
        if (entry.option == Option::Help) spelled += ", -h";
        // "  --speed N" is 11 characters and is padded to 22. "  --add-to-xscreensaver" is 23, so
        // it gets a line break and then 22 blanks, which puts its description in the same column
        // on the next line.
        if (spelled.size() >= kColumn) spelled += "\n";
        spelled.resize(spelled.size() < kColumn ? kColumn : spelled.size() + kColumn, ' ');
        text += spelled + std::string(entry.help) + "\n";
    }
    text += "\nA hack runs with its options alone: one not given is the default (speed 1,\n";
    text += "both families on); with both families off only straight passes run. It runs\n";
    text += "until SIGTERM, SIGINT or SIGHUP, or until its window is destroyed. /c sets up\n";
    text += "the saver /s runs; xscreensaver's settings set up the hack.\n\n";
    text += "--idle runs for the whole session and starts /s after MINUTES (default " +
            std::to_string(kDefaultIdleMinutes) + ")\n";
    text += "without input, never while a program asks the screen to stay on. With the\n";
    text += "session: systemctl --user enable --now cindrel-idle (off: disable --now;\n";
    text += "minutes: systemctl --user edit cindrel-idle), or copy cindrel-idle.desktop\n";
    text += "to ~/.config/autostart. It refuses to run beside xscreensaver's daemon.\n\n";
    // The names the store uses, so the text cannot drift from them.
    const std::string file = "cindrel/" + std::string(keys::kApplication) + ".ini";
    text += "Settings: $XDG_CONFIG_HOME/" + file + "\n";
    text += "(or ~/.config/" + file + "), section [" + std::string(keys::kSection) + "]: " +
            std::string(keys::kSensy) + " (SensyBall 1/0),\n";
    text += std::string(keys::kCrazy) + " (CrazyBall 1/0), " + std::string(keys::kSpeed) + " (speed).\n";
    text += "See cindrel(6).\n";
    return text;
}

}  // namespace cindrel
