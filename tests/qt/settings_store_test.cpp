// The Linux settings store: where its files live, what they hold, and that a
// write replaces the file whole.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <fstream>
#include <string>

#include "qt/qt_settings.h"

namespace cindrel::qt {
namespace {

class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        setenv("HOME", home.path().toUtf8().constData(), 1);
        setenv("XDG_CONFIG_HOME", (home.path() + "/xdg").toUtf8().constData(), 1);
    }
    void TearDown() override { unsetenv("XDG_CONFIG_HOME"); }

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
    QtSettingsStore store;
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
        EXPECT_EQ(QtSettingsStore::fileFor("vbCheck").toStdString(), path(c.file)) << (c.xdg ? c.xdg : "unset");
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
    EXPECT_FALSE(QFile::exists(QtSettingsStore::fileFor("vbCheck")));
    put("vbCheck", "ColorB", "0");
    EXPECT_EQ(store.get("vbCheck", "Startup", "ColorA", "1"), "1");
    EXPECT_EQ(store.get("vbCheck", "Other", "ColorB", "1"), "1");
    EXPECT_EQ(store.get("Cindrel", "Startup", "ColorB", "1"), "1");  // one file per application
}

TEST_F(SettingsStoreTest, EachPutReplacesTheFileWholeAndLeavesNoTemporary) {
    put("vbCheck", "ColorA", "1");
    const std::string file = QtSettingsStore::fileFor("vbCheck").toStdString();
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
    const std::string file = QtSettingsStore::fileFor("vbCheck").toStdString();
    struct stat written {};
    ASSERT_EQ(stat(file.c_str(), &written), 0);
    std::ofstream(file) << "[Startup]\nColorE=6\n";
    const timespec later[2] = {{written.st_mtim.tv_sec + 2, 0}, {written.st_mtim.tv_sec + 2, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, file.c_str(), later, 0), 0);
    EXPECT_EQ(store.get("vbCheck", "Startup", "ColorE", "1"), "6");
}

}  // namespace
}  // namespace cindrel::qt
