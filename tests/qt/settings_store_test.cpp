// The Linux settings store: where its files live, what they hold, that a
// write replaces the file whole, and what it does when the file system says no.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <pwd.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "services/posix/ini_reader.h"
#include "services/posix/ini_settings.h"
#include "services/posix/ini_writer.h"
#include "services/posix/settings_file.h"

namespace cindrel::posix {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        setenv("HOME", home.path().toUtf8().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() + "/xdg").toUtf8().constData(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_CONFIG_HOME");
        // Give write permission back so the temporary folder can go.
        for (const char* folder : {"xdg/cindrel", "xdg"}) chmod(path(folder).c_str(), 0755);
    }

    // One value, as the dialog's OK puts three.
    void put(std::string_view application, std::string_view key, std::string_view text) {
        const SettingValue values[] = {{key, std::string(text)}};
        const SaveResult result = store.put(application, "Startup", values);
        EXPECT_TRUE(result.saved) << result.why;
    }
    std::string path(const char* relative) const { return (home.path() + "/" + relative).toStdString(); }
    static std::string contents(const std::string& file) {
        std::ifstream in(file);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    QTemporaryDir home;
    IniSettingsStore store;
};

TEST_F(SettingsStoreTest, FileFollowsXdgConfigHomeOrFallsBackToDotConfig) {
    struct Case {
        const char* xdg;  // nullptr: unset
        const char* file;
    };
    const std::string absolute = path("elsewhere");
    const Case cases[] = {
        {absolute.c_str(), "elsewhere/cindrel/vbCheck.ini"},
        {nullptr, ".config/cindrel/vbCheck.ini"},
        {"", ".config/cindrel/vbCheck.ini"},
        {"relative/dir", ".config/cindrel/vbCheck.ini"},  // relative paths are ignored
    };
    for (const Case& c : cases) {
        if (c.xdg)
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        EXPECT_EQ(settingsFileFor("vbCheck"), path(c.file)) << (c.xdg ? c.xdg : "unset");
        put("vbCheck", "ColorE", "7");
        EXPECT_NE(contents(path(c.file)).find("[Startup]\nColorE=7\n"), std::string::npos) << c.file;
        EXPECT_EQ(store.get("vbCheck", "Startup", "ColorE", "1"), "7");
    }
}

TEST_F(SettingsStoreTest, TextsComeBackAsWritten) {
    for (const char* text : {"1", "05", " 2.5", "5x", "", "1,2", "a=b;#c", "\"quoted\"", "\xC3\xBC"}) {
        put("vbCheck", "ColorE", text);
        EXPECT_EQ(store.get("vbCheck", "Startup", "ColorE", "fallback"), text);
    }
}

TEST_F(SettingsStoreTest, MissingKeyOrFileGivesTheFallbackAndWritesNothing) {
    EXPECT_EQ(store.get("vbCheck", "Startup", "ColorA", "1"), "1");
    EXPECT_FALSE(QFile::exists(QString::fromStdString(settingsFileFor("vbCheck"))));
    put("vbCheck", "ColorB", "0");
    EXPECT_EQ(store.get("vbCheck", "Startup", "ColorA", "1"), "1");
    EXPECT_EQ(store.get("vbCheck", "Other", "ColorB", "1"), "1");
    EXPECT_EQ(store.get("Cindrel", "Startup", "ColorB", "1"), "1");  // one file per application
}

TEST_F(SettingsStoreTest, EachPutReplacesTheFileWholeAndLeavesNoTemporary) {
    put("vbCheck", "ColorA", "1");
    const std::string file = settingsFileFor("vbCheck");
    struct stat before {}, after {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    put("vbCheck", "ColorB", "0");
    ASSERT_EQ(stat(file.c_str(), &after), 0);
    // A new file renamed over the old one, never the old one rewritten in place.
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(contents(file), "[Startup]\nColorA=1\nColorB=0\n");
    const QStringList entries = QDir(QFileInfo(QString::fromStdString(file)).path()).entryList(QDir::Files);
    EXPECT_EQ(entries, QStringList{"vbCheck.ini"});
}

TEST_F(SettingsStoreTest, AChangeByAnotherProgramIsSeenByTheNextGet) {
    put("vbCheck", "ColorE", "5");
    EXPECT_EQ(store.get("vbCheck", "Startup", "ColorE", "1"), "5");
    // Same size, a moment later: the dialog of another process saving.
    const std::string file = settingsFileFor("vbCheck");
    struct stat written {};
    ASSERT_EQ(stat(file.c_str(), &written), 0);
    std::ofstream(file) << "[Startup]\nColorE=6\n";
    const timespec later[2] = {{written.st_mtim.tv_sec + 2, 0}, {written.st_mtim.tv_sec + 2, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_EQ(store.get("vbCheck", "Startup", "ColorE", "1"), "6");
}

// Puts of one size, quicker than the clock's tick, must still be seen: a
// reader that cached files by size and time (QSettings does) would miss them.
TEST_F(SettingsStoreTest, QuickPutsOfOneSizeAreSeenByTheNextGet) {
    for (int i = 0; i < 40; ++i) {
        const std::string text = std::to_string(5 + i % 2);
        put("vbCheck", "ColorE", text);
        ASSERT_EQ(store.get("vbCheck", "Startup", "ColorE", "1"), text) << "put " << i;
    }
}

TEST_F(SettingsStoreTest, WithoutHomeOrXdgTheHomeFolderComesFromThePasswordDatabase) {
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("HOME");
    const passwd* me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(settingsFileFor("vbCheck"), std::string(me->pw_dir) + "/.config/cindrel/vbCheck.ini");
    setenv("HOME", "", 1);
    EXPECT_EQ(settingsFileFor("vbCheck"), std::string(me->pw_dir) + "/.config/cindrel/vbCheck.ini");
}

TEST_F(SettingsStoreTest, AHandEditedFileQtCannotParseIsStillWrittenOver) {
    const std::string file = settingsFileFor("vbCheck");
    for (const char* text : {"[Startup", "\xff\xfe[x]\n=\n"}) {
        QDir().mkpath(QFileInfo(QString::fromStdString(file)).path());
        std::ofstream(file) << text;
        const SettingValue values[] = {{"ColorE", "7"}};
        const SaveResult result = store.put("vbCheck", "Startup", values);
        EXPECT_TRUE(result.saved) << result.why;
        EXPECT_EQ(store.get("vbCheck", "Startup", "ColorE", "1"), "7");
    }
}

TEST_F(SettingsStoreTest, AllValuesOfAPutLandInOneNewFile) {
    put("vbCheck", "ColorE", "3");
    const std::string file = settingsFileFor("vbCheck");
    const SettingValue values[] = {{"ColorA", "0"}, {"ColorB", "1"}, {"ColorE", "7"}};
    ASSERT_TRUE(store.put("vbCheck", "Startup", values).saved);
    EXPECT_EQ(contents(file), "[Startup]\nColorA=0\nColorB=1\nColorE=7\n");
}

// What a put does to the folder, seen by inotify as it happens: each time a
// name was put in place, "renamed NAME" for a file renamed into the folder
// (IN_MOVED_TO) and "created NAME" for one made or linked there (IN_CREATE; Qt
// links its unnamed temporary file into place when there is no file yet).
class FolderWatch {
public:
    explicit FolderWatch(const std::string& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0 && inotify_add_watch(fd_, folder.c_str(), IN_MOVED_TO | IN_CREATE) < 0) {
            close(fd_);
            fd_ = -1;
        }
    }
    ~FolderWatch() {
        if (fd_ >= 0) close(fd_);
    }
    FolderWatch(const FolderWatch&) = delete;
    FolderWatch& operator=(const FolderWatch&) = delete;
    bool watching() const { return fd_ >= 0; }
    // The events for `name` queued so far: the kernel queues them as the calls
    // are made, so once put() has returned all of its own are there.
    std::vector<std::string> placed(const std::string& name) {
        std::vector<std::string> seen;
        alignas(inotify_event) char buffer[4096];
        for (ssize_t n; (n = read(fd_, buffer, sizeof buffer)) > 0;) {
            for (const char* p = buffer; p < buffer + n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0 && event->name == name)
                    seen.push_back(((event->mask & IN_MOVED_TO) ? "renamed " : "created ") + name);
                p += sizeof(inotify_event) + event->len;
            }
        }
        return seen;
    }

private:
    int fd_;
};

// One put puts one new file in place, whatever the number of values: a store
// that saved after each value would do so once per value, and a kill between
// two of those would leave some values old and some new. Over an old file the
// new one is renamed over it, so no moment shows a half-written file.
TEST_F(SettingsStoreTest, OnePutPutsOneNewFileInPlace) {
    const std::string folder = path("xdg/cindrel");
    const SettingValue one[] = {{"ColorE", "4"}};
    const SettingValue three[] = {{"ColorA", "0"}, {"ColorB", "1"}, {"ColorE", "7"}};
    const struct {
        const char* name;
        bool fileThere;
        std::span<const SettingValue> values;
    } cases[] = {
        {"no file yet, one value", false, one},
        {"no file yet, three values", false, three},
        {"over a file, one value", true, one},
        {"over a file, three values", true, three},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(system(("rm -rf '" + path("xdg") + "' && mkdir -p '" + folder + "'").c_str()), 0);
        if (c.fileThere) std::ofstream(folder + "/vbCheck.ini") << "[Startup]\nColorE=3\n";
        FolderWatch watch(folder);
        ASSERT_TRUE(watch.watching());
        const SaveResult result = store.put("vbCheck", "Startup", c.values);
        ASSERT_TRUE(result.saved) << result.why;
        const std::vector<std::string> placed = watch.placed("vbCheck.ini");
        EXPECT_EQ(placed.size(), 1u) << testing::PrintToString(placed);
        if (c.fileThere) {
            EXPECT_EQ(placed.back(), "renamed vbCheck.ini");
        }
    }
}

// A path that is not a regular file is never opened: a FIFO would block the
// open until a writer came, so a test that hangs here has found the fault.
TEST_F(SettingsStoreTest, APathThatIsNotARegularFileReadsAsMissingAndRefusesWrites) {
    const std::string file = path("xdg/cindrel/vbCheck.ini");
    ASSERT_EQ(mkdir(path("xdg").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(path("xdg/cindrel").c_str(), 0755), 0);
    const struct {
        const char* name;
        std::function<int()> make;
    } cases[] = {
        {"FIFO", [&] { return mkfifo(file.c_str(), 0644); }},
        {"folder", [&] { return mkdir(file.c_str(), 0755); }},
        {"device", [&] { return symlink("/dev/zero", file.c_str()); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IniSettingsStore fresh;
        ASSERT_EQ(c.make(), 0);
        testing::internal::CaptureStderr();
        EXPECT_EQ(fresh.get("vbCheck", "Startup", "ColorA", "1"), "1");
        EXPECT_EQ(fresh.get("vbCheck", "Startup", "ColorE", "1"), "1");
        const SettingValue values[] = {{"ColorE", "5"}};
        const SaveResult result = fresh.put("vbCheck", "Startup", values);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(result.saved);
        EXPECT_NE(result.why.find("is not an ordinary file"), std::string::npos) << result.why;
        EXPECT_NE(result.why.find(file), std::string::npos) << result.why;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;  // once, however often it is asked
        EXPECT_NE(said.find(file + " is not a regular file"), std::string::npos) << said;
        struct stat left {};
        ASSERT_EQ(lstat(file.c_str(), &left), 0);
        EXPECT_FALSE(S_ISREG(left.st_mode)) << "left in place, not replaced";
        ASSERT_EQ(remove(file.c_str()), 0);
    }
}

TEST_F(SettingsStoreTest, XdgConfigHomeNamingAFileRefusesWithTheReason) {
    std::ofstream(path("xdg")) << "not a folder\n";
    const SettingValue values[] = {{"ColorE", "5"}};
    const SaveResult result = store.put("vbCheck", "Startup", values);
    EXPECT_FALSE(result.saved);
    EXPECT_NE(result.why.find(path("xdg") + "\u201D is a file"), std::string::npos) << result.why;
    EXPECT_EQ(store.get("vbCheck", "Startup", "ColorE", "1"), "1");
}

// Permissions bind only a user without root's override, so these cases run as
// nobody, in a child process of their own, where the suite runs as root (as in
// CI); run by another user, as that user.
// The child says why on stderr and exits 0 when stored.
[[noreturn]] void saveAsNobody() {
    if (getuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
    const SettingValue values[] = {{"ColorA", "0"}, {"ColorE", "7"}};
    const SaveResult result = IniSettingsStore().put("vbCheck", "Startup", values);
    std::fprintf(stderr, "%s\n", result.why.c_str());
    std::_Exit(result.saved ? 0 : 1);
}

TEST_F(SettingsStoreTest, ReadOnlyPlacesSaveInPlaceOrRefuseWithTheReason) {
    const std::string folder = path("xdg/cindrel"), file = folder + "/vbCheck.ini";
    const std::string old = "[Startup]\nColorE=3\n";
    const struct {
        const char* name;
        bool fileThere;
        mode_t folderMode, fileMode;
        bool saved;
        std::string why;  // part of the reason
    } cases[] = {
        {"read-only folder, writable file", true, 0555, 0644, true, ""},
        {"read-only folder, no file", false, 0555, 0644, false, "The folder \u201C" + folder + "\u201D is read-only."},
        {"read-only file", true, 0755, 0444, false, "The file \u201C" + file + "\u201D is read-only."},
        {"both read-only", true, 0555, 0444, false, "The file \u201C" + file + "\u201D is read-only."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(system(("rm -rf '" + path("xdg") + "' && mkdir -p '" + folder + "'").c_str()), 0);
        if (c.fileThere) {
            std::ofstream(file) << old;
            ASSERT_EQ(chmod(file.c_str(), c.fileMode), 0);
        }
        struct stat before {};
        stat(file.c_str(), &before);
        if (getuid() == 0) {
            ASSERT_EQ(system(("chown -R 65534:65534 '" + home.path().toStdString() + "'").c_str()), 0);
        }
        ASSERT_EQ(chmod(folder.c_str(), c.folderMode), 0);
        EXPECT_EXIT(saveAsNobody(), testing::ExitedWithCode(c.saved ? 0 : 1), testing::HasSubstr(c.why));
        struct stat after {};
        if (c.saved) {
            EXPECT_EQ(contents(file), "[Startup]\nColorA=0\nColorE=7\n");
            ASSERT_EQ(stat(file.c_str(), &after), 0);
            EXPECT_EQ(after.st_ino, before.st_ino) << "rewritten in place";
        } else if (c.fileThere) {
            EXPECT_EQ(contents(file), old);
        } else {
            EXPECT_NE(stat(file.c_str(), &after), 0);
        }
        chmod(folder.c_str(), 0755);
    }
}

// The store writes its files itself; QSettings, which wrote and read them
// before, must read them as they were written. Read from a copy of
// the file under a name this process never used, so that QSettings' cache of
// files it has seen cannot answer in place of the file.
QVariant readBack(const QByteArray& text, const QString& key) {
    static int copies = 0;
    QTemporaryDir dir;
    const QString file = dir.filePath(QString("copy-%1.ini").arg(++copies));
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size()) return {};
    out.close();
    return QSettings(file, QSettings::IniFormat).value(key);
}

TEST_F(SettingsStoreTest, WrittenTextIsQtSettingsIniAndReadsBackAsWritten) {
    const char* texts[] = {"7", "", " lead", "trail ", "  ", "a,b", "1, 2", "x=y", "semi;colon", "#hash",
                           "\\back\\slash", "\"", "\"quoted\"", "@Invalid()", "@ByteArray(abc)", "@@",
                           "tab\there", "line\nbreak", "cr\rlf", "\0011f", "\177a", "nul-free \x1b[0m",
                           "\xC3\xBC", "\xE2\x80\x9Cq\xE2\x80\x9D", "\xF0\x9F\x94\xA5", "\xC2\xA0nbsp\xC2\xA0",
                           "[Startup]", "%41", "a\\x41"};
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        put("vbCheck", "ColorE", text);
        const QByteArray file = QByteArray::fromStdString(contents(settingsFileFor("vbCheck")));
        const QVariant value = readBack(file, "Startup/ColorE");
        EXPECT_EQ(value.typeId(), QMetaType::QString) << file.toStdString();
        EXPECT_EQ(value.toString().toStdString(), text) << file.toStdString();
        EXPECT_EQ(store.get("vbCheck", "Startup", "ColorE", "fallback"), text);
    }
    // Odd names, and what a person added by hand: other sections, keys of
    // [General], sections named General in other cases, a list, a key with a
    // slash, a lone surrogate from an escape; all read back as they were.
    QMap<QString, QVariant> keys;
    keys.insert("top", "level");
    keys.insert("General/key", "in a section called General");
    keys.insert("general/key", "in one called general");
    keys.insert("Sp ace/k\u00e9y", "x");
    keys.insert("Startup/sub/key", "deep");
    keys.insert("Startup/list", QStringList{"a", "b c", "d,e"});
    keys.insert("Startup/alone", QString(QChar(0xD800)) + "1");
    IniEntries entries;
    for (auto it = keys.begin(); it != keys.end(); ++it) {
        IniValue value;
        value.list = it.value().typeId() == QMetaType::QStringList;
        for (const QString& item : it.value().toStringList()) value.items.push_back(item.toStdU16String());
        entries[it.key().toStdU16String()] = value;
    }
    const std::string written = iniText(entries);
    const QByteArray text = QByteArray::fromStdString(written);
    for (auto it = keys.begin(); it != keys.end(); ++it)
        EXPECT_EQ(readBack(text, it.key()), it.value()) << it.key().toStdString() << "\n" << written;
    EXPECT_EQ(iniEntries(written).size(), entries.size()) << written;
    for (const auto& [name, value] : iniEntries(written)) {
        EXPECT_EQ(value.items, entries[name].items) << QString::fromStdU16String(name).toStdString() << "\n" << written;
        EXPECT_EQ(value.list, entries[name].list) << QString::fromStdU16String(name).toStdString();
    }
}

TEST_F(SettingsStoreTest, APutKeepsTheOtherKeysAndSectionsOfTheFile) {
    const std::string file = path("xdg/cindrel/vbCheck.ini");
    QDir().mkpath(QString::fromStdString(path("xdg/cindrel")));
    std::ofstream(file) << "[General]\nnote=kept\n\n[Other]\nlist=a, b\n\n[Startup]\nColorA=0\nColorE=3\n";
    const SettingValue values[] = {{"ColorE", "8"}, {"ColorB", "1"}};
    ASSERT_TRUE(store.put("vbCheck", "Startup", values).saved);
    EXPECT_EQ(contents(file), "[General]\nnote=kept\n\n[Other]\nlist=a, b\n\n[Startup]\nColorA=0\nColorB=1\nColorE=8\n");
}

// A file system that says no part way through a save, in a mount namespace of
// the test's own (for a user other than root, inside a user namespace of its
// own, where it may mount), so nothing shows outside it. Each case
// runs in a child process: the child mounts a tmpfs on the settings folder,
// puts a good file there, makes the disk refuse, saves, and reports. The old
// file must come through byte for byte, with no temporary left beside it.
struct DiskCase {
    const char* name;
    const char* options;  // of the tmpfs
    const char* refuse;   // shell command run in the folder after the good file is there
    const char* why;
};

// This process as root of a user namespace of its own, mapped to the user.
bool inOwnUserNamespace() {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER) != 0) return false;
    const auto put = [](const char* file, const std::string& text) {
        std::ofstream out(file);
        return bool(out << text << std::flush);
    };
    return put("/proc/self/setgroups", "deny") && put("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1\n") &&
           put("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1\n");
}

[[noreturn]] void saveOnRefusingDisk(const DiskCase& c, const std::string& folder, const std::string& good) {
    if ((getuid() != 0 && !inOwnUserNamespace()) || unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        mount("tmpfs", folder.c_str(), "tmpfs", 0, c.options) != 0) {
        std::fprintf(stderr, "cannot mount: %s\n", std::strerror(errno));
        std::_Exit(3);
    }
    const std::string file = folder + "/vbCheck.ini";
    std::ofstream(file) << good;
    if (std::system(("cd '" + folder + "' && " + c.refuse).c_str()) != 0) std::_Exit(4);
    const SettingValue values[] = {{"ColorA", "0"}, {"ColorB", "1"}, {"ColorE", "9"}};
    const SaveResult result = IniSettingsStore().put("vbCheck", "Startup", values);
    std::ifstream in(file);
    const std::string after{std::istreambuf_iterator<char>(in), {}};
    const QStringList left = QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden);
    std::fprintf(stderr, "saved=%d why=%s intact=%d files=%s\n", int(result.saved), result.why.c_str(),
                 int(after == good), left.join(',').toUtf8().constData());
    std::_Exit(0);
}

TEST_F(SettingsStoreTest, ADiskThatRefusesLeavesTheOldFileWholeAndSaysWhy) {
    const std::string folder = path("xdg/cindrel");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(folder)));
    const std::string good = "[Startup]\nColorA=1\nColorB=0\nColorE=3\n";
    const DiskCase cases[] = {
        // Full: a filler takes every block left after the good file.
        {"full disk", "size=64k", "dd if=/dev/zero of=filler bs=4k 2>/dev/null; true", "The disk is full."},
        // One block: the good file has it, so the new file gets none.
        {"tiny disk", "size=4k", "true", "The disk is full."},
        // No inode for a new file: like a quota on the number of files.
        {"no free inode", "nr_inodes=2", "true", "The disk is full."},
        // In a user namespace only the mount can be made read-only, not the disk: the same EROFS.
        {"read-only remount", "size=64k", getuid() == 0 ? "mount -o remount,ro ." : "mount -o remount,bind,ro .",
         " is read-only."},
    };
    for (const DiskCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EXIT(saveOnRefusingDisk(c, folder, good), testing::ExitedWithCode(0),
                    testing::AllOf(testing::HasSubstr("saved=0 why="), testing::HasSubstr(c.why),
                                   testing::HasSubstr("intact=1"),
                                   testing::ContainsRegex("files=(filler,)?vbCheck.ini\n")));
    }
}

}  // namespace
}  // namespace cindrel::posix
