// Outside files read whole with a limit, and the run's settings store that
// reads its file so: every kind and size of input answered at once, in words.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/settings/settings.h"
#include "services/posix/bounded_file.h"
#include "services/posix/ini_settings.h"

namespace cindrel::posix {
namespace {

namespace fs = std::filesystem;

class Scratch : public ::testing::Test {
protected:
    void SetUp() override {
        char name[] = "/tmp/cindrel-services.XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    void write(const std::string& name, const std::string& text) const { std::ofstream(path(name)) << text; }
    fs::path dir_;
};

using BoundedFile = Scratch;

TEST_F(BoundedFile, EveryKindAndSizeIsAnsweredAtOnceInWords) {
    write("small", "hello");
    write("at-limit", std::string(64, 'x'));
    write("over-limit", std::string(65, 'x'));
    ASSERT_EQ(mkfifo(path("fifo").c_str(), 0600), 0);
    fs::create_directory(path("folder"));
    {
        std::FILE* sparse = std::fopen(path("sparse").c_str(), "w");
        ASSERT_NE(sparse, nullptr);
        ASSERT_EQ(ftruncate(fileno(sparse), off_t(1) << 32), 0);
        std::fclose(sparse);
    }
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path("socket").c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    fs::create_symlink(path("small"), path("link"));

    struct Case {
        std::string path;
        const char* bytes;  // what is read, or nullptr where refused
        bool missing;
        const char* why;
    };
    const Case cases[] = {
        {path("small"), "hello", false, ""},
        {path("link"), "hello", false, ""},
        {path("at-limit"), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", false, ""},
        {path("over-limit"), nullptr, false, "it is larger than 64 bytes"},
        {path("sparse"), nullptr, false, "it is larger than 64 bytes"},
        {path("missing"), nullptr, true, "No such file or directory"},
        {path("fifo"), nullptr, false, "it is a FIFO"},
        {path("folder"), nullptr, false, "it is a folder"},
        {path("socket"), nullptr, false, "No such device or address"},  // a socket cannot be opened at all
        {"/dev/zero", nullptr, false, "it is a device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const BoundedRead read = readBounded(c.path, 64);
        if (c.bytes) {
            ASSERT_TRUE(read.bytes);
            EXPECT_EQ(*read.bytes, c.bytes);
        } else {
            EXPECT_FALSE(read.bytes);
            EXPECT_EQ(read.missing, c.missing);
            EXPECT_EQ(read.why, c.why);
        }
    }
    close(listener);
}

TEST(BoundedFileSizes, ALimitIsSaidInItsLargestWholeUnit) {
    EXPECT_EQ(sizeText(std::size_t(1) << 30), "1 GiB");
    EXPECT_EQ(sizeText(std::size_t(1) << 20), "1 MiB");
    EXPECT_EQ(sizeText(3 << 10), "3 KiB");
    EXPECT_EQ(sizeText(1500), "1500 bytes");
}

// The run's store: its file read once for the run, and a file too large to be
// a settings file read as missing, with one line, never stalling the start.
class RunSettings : public Scratch {
protected:
    void SetUp() override {
        Scratch::SetUp();
        setenv("XDG_CONFIG_HOME", dir_.c_str(), 1);
        fs::create_directory(path("cindrel"));
    }
    std::string ini() const { return path("cindrel/vbCheck.ini"); }
};

TEST_F(RunSettings, TheFileIsReadOnceAndAgainOnlyOnceItHasChanged) {
    write("cindrel/vbCheck.ini", "[Startup]\nColorE=7\n");
    IniSettingsStore store;
    EXPECT_EQ(store.get(keys::kApplication, keys::kSection, keys::kSpeed, "5"), "7");
    // The same file, size and time (its bytes changed behind the store's
    // back, its time put back): not read again, as every get of a run would.
    struct stat before {};
    ASSERT_EQ(stat(ini().c_str(), &before), 0);
    write("cindrel/vbCheck.ini", "[Startup]\nColorE=2\n");
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(utimensat(AT_FDCWD, ini().c_str(), times, 0), 0);
    EXPECT_EQ(store.get(keys::kApplication, keys::kSection, keys::kSpeed, "5"), "7");
    // Another program's save, a new file renamed over it: read again.
    write("cindrel/new.ini", "[Startup]\nColorE=3\n");
    ASSERT_EQ(rename(path("cindrel/new.ini").c_str(), ini().c_str()), 0);
    EXPECT_EQ(store.get(keys::kApplication, keys::kSection, keys::kSpeed, "5"), "3");
}

TEST_F(RunSettings, AFileOverOneMebibyteReadsAsMissingWithOneLine) {
    {
        std::ofstream file(ini());
        file << "[Startup]\nColorE=7\n";
    }
    fs::resize_file(ini(), std::uintmax_t(1) << 30);  // sparse
    IniSettingsStore store;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(store.get(keys::kApplication, keys::kSection, keys::kSpeed, "5"), "5");
    EXPECT_EQ(store.get(keys::kApplication, keys::kSection, keys::kSensy, "1"), "1");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_NE(said.find("it is larger than 1 MiB"), std::string::npos) << said;
}

}  // namespace
}  // namespace cindrel::posix
