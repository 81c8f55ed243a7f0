// xscreensaver's preference files as text: reading a setting as the daemon
// does, the image settings and the picture they choose, and adding the hack
// to the programs: list so that every hack before it keeps its index.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/saver/picture_choice.h"
#include "core/settings/xscreensaver_file.h"

namespace cindrel {
namespace {

// The app-defaults in miniature: starred names, a comment, the xrdb guard,
// the resources of a dialog and of the hacks, a list over several lines.
constexpr std::string_view kAppDefaults =
    "! comment: grabDesktopImages: True\n"
    "#error Do not run app-defaults files through xrdb!\n"
    "*mode:\t\t\trandom\n"
    "*grabDesktopImages:\tFalse\n"
    "*imageDirectory:\t\n"
    "*Dialog.headingFont: sans 12\n"
    "*programs:\t\t\t\t\t\t\t\t      \\\n"
    "\t\t\t\tmaze --root\t\t\t\t    \\n\\\n"
    "- GL: \t\t\t\tsuperquadrics --root\t\t\t    \\n\\\n"
    "\t\t\t\tattraction --root\t\t\t    \\n\n"
    "\n"
    "*hacks.maze.name:     Maze\n";

// The entries of the text's programs: list, each trimmed.
std::vector<std::string> entries(std::string_view text) {
    std::vector<std::string> out;
    std::string value = resourceValue(text, "programs").value_or("");
    for (std::size_t start = 0;;) {
        const std::size_t end = value.find("\\n", start);
        std::string entry = value.substr(start, end == std::string::npos ? std::string::npos : end - start);
        entry.erase(0, entry.find_first_not_of(" \t"));
        entry.erase(entry.find_last_not_of(" \t") + 1);
        if (!entry.empty()) out.push_back(entry);
        if (end == std::string::npos) break;
        start = end + 2;
    }
    return out;
}

TEST(XscreensaverFile, ResourcesReadAsTheDaemonReadsThem) {
    EXPECT_EQ(resourceValue(kAppDefaults, "grabDesktopImages"), "False");
    EXPECT_EQ(resourceValue(kAppDefaults, "mode"), "random");
    EXPECT_EQ(resourceValue(kAppDefaults, "imageDirectory"), "");
    EXPECT_EQ(resourceValue(kAppDefaults, "chooseRandomImages"), std::nullopt);
    EXPECT_EQ(resourceValue(kAppDefaults, "Dialog.headingFont"), "sans 12");
    EXPECT_EQ(entries(kAppDefaults), (std::vector<std::string>{"maze --root", "- GL: \t\t\t\tsuperquadrics --root",
                                                              "attraction --root"}));
    // The user's own spelling, a continued value, and the last setting winning.
    const std::string user = "grabDesktopImages: True\nimageDirectory: /srv/\\\npictures\ngrabDesktopImages:\toff\n";
    EXPECT_EQ(resourceValue(user, "imageDirectory"), "/srv/pictures");
    EXPECT_EQ(resourceValue(user, "grabDesktopImages"), "off");
    EXPECT_EQ(resourceValue("XScreenSaver.lock: True\n", "lock"), "True");
    for (const char* yes : {"True", "true", "ON", "yes", "1", " True "}) EXPECT_TRUE(resourceTrue(yes)) << yes;
    for (const char* no : {"False", "off", "no", "0", "", "Truth"}) EXPECT_FALSE(resourceTrue(no)) << no;
}

TEST(PictureChoice, TheUsersImageSettingsChooseAndTheDesktopOnlyWhenGrabbingIsOn) {
    using Source = PictureChoice::Source;
    const struct {
        const char* user;  // ~/.xscreensaver; null when missing
        bool defaults;     // the app-defaults above present
        Source source;
        std::string folder = {};
    } cases[] = {
        {nullptr, false, Source::BuiltIn},  // no xscreensaver at all (MATE, XFCE)
        {nullptr, true, Source::BuiltIn},   // Debian's defaults: grabbing off
        {"grabDesktopImages: True\n", true, Source::Desktop},
        {"grabDesktopImages: True\nchooseRandomImages: True\nimageDirectory: /srv\n", true, Source::Desktop},
        {"grabDesktopImages: False\nchooseRandomImages: True\nimageDirectory: /srv/pictures\n", true, Source::Folder,
         "/srv/pictures"},
        {"chooseRandomImages: True\nimageDirectory: ~/Pictures\n", true, Source::Folder, "/home/u/Pictures"},
        {"chooseRandomImages: True\nimageDirectory:\n", true, Source::BuiltIn},
        {"chooseRandomImages: False\nimageDirectory: /srv/pictures\n", true, Source::BuiltIn},
        {"chooseRandomImages: True\nimageDirectory: https://example.org/feed.rss\n", true, Source::BuiltIn},
        {"chooseRandomImages: True\nimageDirectory: pictures\n", true, Source::BuiltIn},
        {"lock: True\n", true, Source::BuiltIn},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user ? c.user : "(no file)");
        const ImagePrefs prefs =
            readImagePrefs(c.user ? std::optional<std::string_view>(c.user) : std::nullopt,
                           c.defaults ? std::optional<std::string_view>(kAppDefaults) : std::nullopt);
        const PictureChoice choice = choosePicture(prefs, "/home/u");
        EXPECT_EQ(choice.source, c.source);
        EXPECT_EQ(choice.folder, c.folder);
    }
    // The user's False wins over an app-defaults' True.
    EXPECT_FALSE(readImagePrefs("grabDesktopImages: False\n", "*grabDesktopImages: True\n").grabDesktopImages);
    EXPECT_TRUE(readImagePrefs("mode: one\n", "*grabDesktopImages: True\n").grabDesktopImages);
}

TEST(PictureChoice, OnlyFilesNamedAsPicturesArePicked) {
    for (const char* name : {"a.png", "B.JPG", "c.jpeg", "d.JPE", "x.tar.png"})
        EXPECT_TRUE(isPictureFileName(name)) << name;
    // Formats the run does not decode are passed over, so a folder of both
    // shows a picture of its own.
    for (const char* name : {"notes.txt", "png", ".png", ".hidden.jpg", "a.png~", "a.", "d.gif", "e.bmp", "f.ppm"})
        EXPECT_FALSE(isPictureFileName(name)) << name;
}

constexpr std::string_view kEntry = "cindrel --root";
constexpr std::string_view kHeader = "# written from the app-defaults";

TEST(AddProgram, AMissingFileIsMadeFromTheDaemonsDefaultsWithTheEntryLast) {
    const ProgramsEdit edit = addProgram(std::nullopt, kAppDefaults, kEntry, kHeader);
    ASSERT_EQ(edit.outcome, ProgramsEdit::Outcome::Added);
    EXPECT_EQ(edit.hacksBefore, 3u);
    EXPECT_TRUE(edit.text.starts_with(std::string(kHeader) + "\n"));
    EXPECT_EQ(entries(edit.text), (std::vector<std::string>{"maze --root", "- GL: \t\t\t\tsuperquadrics --root",
                                                           "attraction --root", "cindrel --root"}));
    // The daemon's own settings, spelled as the user's file spells them; not
    // its dialogs' resources nor the hacks' names, which stay the app-defaults'.
    EXPECT_NE(edit.text.find("\nmode:\t\t\trandom\n"), std::string::npos) << edit.text;
    EXPECT_NE(edit.text.find("\ngrabDesktopImages:\tFalse\n"), std::string::npos) << edit.text;
    EXPECT_EQ(edit.text.find('*'), std::string::npos) << edit.text;
    EXPECT_EQ(edit.text.find("headingFont"), std::string::npos) << edit.text;
    EXPECT_EQ(edit.text.find("#error"), std::string::npos) << edit.text;
    EXPECT_EQ(resourceValue(edit.text, "grabDesktopImages"), "False");
    // Nothing to make it from: nothing made.
    EXPECT_EQ(addProgram(std::nullopt, std::nullopt, kEntry, kHeader).outcome, ProgramsEdit::Outcome::NoList);
}

TEST(AddProgram, TheEntryGoesAfterEveryHackSoSelectedKeepsNamingTheSameOne) {
    // However the list's last line is written, the entry ends up last and
    // everything else in the file stays as it was.
    const struct {
        const char* name;
        std::string list;
        std::vector<std::string> before;
    } cases[] = {
        {"last line ends in \\n",
         "programs:\t\\\n\t\tmaze --root\t\\n\\\n\t\thelix --root\t\\n\n", {"maze --root", "helix --root"}},
        {"an empty line closes the list",
         "programs:\t\\\n\t\tmaze --root\t\\n\\\n\t\thelix --root\t\\n\\\n\n", {"maze --root", "helix --root"}},
        {"one line, no \\n", "programs: maze --root\n", {"maze --root"}},
        {"one line ending in \\n", "programs: /opt/bin/maze --root \\n\n", {"/opt/bin/maze --root"}},
        {"the name alone on its line", "programs:\t\\\n\t\tmaze --root\n", {"maze --root"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string user = "mode: one\nselected: 1\n" + c.list + "textMode: url\n";
        const ProgramsEdit edit = addProgram(user, kAppDefaults, kEntry, kHeader);
        ASSERT_EQ(edit.outcome, ProgramsEdit::Outcome::Added);
        EXPECT_EQ(edit.hacksBefore, c.before.size());
        std::vector<std::string> expected = c.before;
        expected.push_back("cindrel --root");
        EXPECT_EQ(entries(edit.text), expected) << edit.text;
        EXPECT_EQ(resourceValue(edit.text, "selected"), "1");
        EXPECT_EQ(resourceValue(edit.text, "textMode"), "url") << edit.text;
        EXPECT_TRUE(edit.text.starts_with("mode: one\nselected: 1\n"));
        // Added once: the next run finds it.
        EXPECT_EQ(addProgram(edit.text, kAppDefaults, kEntry, kHeader).outcome, ProgramsEdit::Outcome::AlreadyListed);
    }
    // A file of the user's without a list runs the app-defaults' one: that, and the entry after it.
    const ProgramsEdit edit = addProgram("mode: one\nselected: 2\n", kAppDefaults, kEntry, kHeader);
    ASSERT_EQ(edit.outcome, ProgramsEdit::Outcome::Added);
    EXPECT_EQ(entries(edit.text).size(), 4u);
    EXPECT_EQ(entries(edit.text).back(), "cindrel --root");
    EXPECT_EQ(resourceValue(edit.text, "selected"), "2");
    EXPECT_EQ(addProgram("mode: one\n", std::nullopt, kEntry, kHeader).outcome, ProgramsEdit::Outcome::NoList);
}

TEST(AddProgram, AnEntryAlreadyThereLeavesTheFileAlone) {
    for (const char* list : {
             "programs: maze --root \\n\\\n cindrel --root \\n\n",
             "programs: maze --root \\n\\\n-\t\tcindrel --root --speed 4 \\n\n",  // switched off
             "programs: maze --root \\n\\\n GL: /usr/local/bin/cindrel --root \\n\n",
             "programs: \"Cindrel\" cindrel --root\n",
         }) {
        SCOPED_TRACE(list);
        const std::string user = std::string("selected: 0\n") + list;
        const ProgramsEdit edit = addProgram(user, kAppDefaults, kEntry, kHeader);
        EXPECT_EQ(edit.outcome, ProgramsEdit::Outcome::AlreadyListed);
        EXPECT_EQ(edit.text, user);
        EXPECT_NE(edit.listed.find("cindrel"), std::string::npos);
    }
    // A hack whose name only contains the word is another hack.
    EXPECT_EQ(addProgram("programs: cindrelish --root\n", kAppDefaults, kEntry, kHeader).outcome,
              ProgramsEdit::Outcome::Added);
}

// A program's path as one word of the entry's sh command line.
TEST(ShellWord, APathIsBareQuotedOrRefused) {
    struct Case {
        const char* path;
        const char* word;  // nullptr: refused
    };
    const Case cases[] = {
        {"/usr/local/bin/cindrel", "/usr/local/bin/cindrel"},
        {"/home/a b/cindrel", "'/home/a b/cindrel'"},
        {"/home/it's/cindrel", "'/home/it'\"'\"'s/cindrel'"},
        {"/home/$HOME;rm/cindrel", "'/home/$HOME;rm/cindrel'"},
        {"/home/two\nlines/cindrel", nullptr},
        {"/home/tab\there/cindrel", nullptr},
        {"/home/back\\slash/cindrel", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::optional<std::string> word = shellWord(c.path);
        if (c.word) {
            ASSERT_TRUE(word);
            EXPECT_EQ(*word, c.word);
        } else {
            EXPECT_FALSE(word);
        }
    }
}

// A quoted entry, as a path with a space is written, is still known as Cindrel's.
TEST(AddProgram, AQuotedEntryIsKnownByItsProgram) {
    const std::string user = "programs: maze --root \\n\\\n '/home/a b:c/cindrel' --root \\n\n";
    EXPECT_EQ(addProgram(user, kAppDefaults, kEntry, kHeader).outcome, ProgramsEdit::Outcome::AlreadyListed);
    EXPECT_EQ(addProgram(user, kAppDefaults, "'/opt/x y/cindrel' --root", kHeader).outcome,
              ProgramsEdit::Outcome::AlreadyListed);
}

// The file after --remove-from-xscreensaver, exactly: only the entry's line
// (or its part of a line) goes, the list still ends where it did, and
// selected: names the hack it named before.
TEST(RemoveProgram, TheEntryGoesAndSelectedKeepsNamingTheSameHack) {
    using Outcome = ProgramsRemoval::Outcome;
    const struct {
        const char* name;
        std::string before, after;
        std::optional<long> selectedAfter;
    } cases[] = {
        {"in the middle, before the selected hack",
         "selected: 2\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n\t\tcindrel --root\t\\n\\\n\t\thelix --root\t\\n\n"
         "textMode: url\n",
         "selected: 1\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n\t\thelix --root\t\\n\ntextMode: url\n", 1},
        {"switched off, last, after the selected hack",
         "mode: one\nselected:\t0\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n-\t\t/opt/cindrel/cindrel --root --speed 4\t\\n\n",
         "mode: one\nselected:\t0\nprograms:\t\\\n\t\tmaze --root\t\\n\n", 0},
        {"the selected hack itself",
         "programs:\t\\\n\t\tmaze --root\t\\n\\\n- GL:\tcindrel --root\t\\n\\\n\n\nselected: 1\n",
         "programs:\t\\\n\t\tmaze --root\t\\n\\\n\n\nselected: -1\n", -1},
        {"last, without a closing \\n: the line before ends the list",
         "programs:\t\\\n\t\tmaze --root\t\\n\\\n\t\tcindrel --root\nselected: 0\n",
         "programs:\t\\\n\t\tmaze --root\t\\n\nselected: 0\n", 0},
        {"on the name's line, and twice",
         "programs: cindrel --root \\n\\\n maze --root \\n\\\n \"Cindrel\" cindrel --root \\n maze -fast \\n\nselected: 3\n",
         "programs:\\\n maze --root \\n\\\n maze -fast \\n\nselected: 1\n", 1},
        {"no selected:", "programs: maze --root \\n\\\n cindrel --root \\n\n", "programs: maze --root \\n\n", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramsRemoval removal = removeProgram(c.before, "cindrel");
        ASSERT_EQ(removal.outcome, Outcome::Removed);
        EXPECT_EQ(removal.text, c.after);
        EXPECT_EQ(removal.selectedAfter, c.selectedAfter);
        EXPECT_EQ(entries(removal.text).size() + removal.removed.size(), entries(c.before).size());
        for (const std::string& entry : removal.removed) EXPECT_NE(entry.find("cindrel --root"), std::string::npos);
        // Removed once: nothing is left to remove.
        EXPECT_EQ(removeProgram(removal.text, "cindrel").outcome, Outcome::NotListed);
    }
    // Nothing that runs cindrel, or no list at all: the text stays as it was.
    for (const char* user : {"selected: 1\nprograms: maze --root \\n\\\n cindrelish --root \\n\n", "mode: one\n", ""}) {
        SCOPED_TRACE(user);
        const ProgramsRemoval removal = removeProgram(user, "cindrel");
        EXPECT_EQ(removal.outcome, Outcome::NotListed);
        EXPECT_EQ(removal.text, user);
        EXPECT_TRUE(removal.removed.empty());
    }
    // What --add-to-xscreensaver added, it takes out again to the byte.
    const std::string own = "selected: 1\nprograms:\t\\\n\t\tmaze --root\t\\n\\\n\t\thelix --root\t\\n\n\ntextMode: url\n";
    const ProgramsEdit added = addProgram(own, kAppDefaults, kEntry, kHeader);
    ASSERT_EQ(added.outcome, ProgramsEdit::Outcome::Added);
    EXPECT_EQ(removeProgram(added.text, "cindrel").text, own);
}

}  // namespace
}  // namespace cindrel
