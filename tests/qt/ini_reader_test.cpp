// The settings file's reader and writer (services/posix/ini_reader.h,
// ini_writer.h) against QSettings, which wrote and read the files before: on
// every file of a corpus, for every section and key a probe asks about, both
// give the same text, or both none; the reader lists every key QSettings lists,
// with the same value; and the file the writer writes from what the reader
// read holds, to QSettings and to the reader, what the first file held. The corpus: the fuzz corpus (each input as a whole file, and each of its
// lines as a stored value), the files the shell tests write, the files in
// ini_corpus/, and a table of hand edits below (quoting, escapes, comments,
// duplicate keys and sections, section case, lists, QSettings' @-forms, line
// ends, byte-order marks, broken UTF-8). Any difference fails.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/posix/ini_reader.h"
#include "services/posix/ini_writer.h"

namespace cindrel::posix {
namespace {

// What the dialogs' store answers (platform/qt/qt_settings.cpp): the text, a list
// joined with ", ", or nothing when the value is missing or invalid.
std::optional<std::string> qtValue(const QString& file, const std::string& section, const std::string& key) {
    QSettings settings(file, QSettings::IniFormat);
    settings.beginGroup(QString::fromStdString(section));
    const QVariant value = settings.value(QString::fromStdString(key));
    if (!value.isValid()) return std::nullopt;
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QStringLiteral(", ")).toStdString();
    return value.toString().toStdString();
}

// Every key QSettings lists, by its normalised name, with its value as the
// dialogs' store took it before: a list of texts, or one text (Qt's other
// values as their text); a key whose value is invalid is missing.
IniEntries qtEntries(const QString& file) {
    QSettings settings(file, QSettings::IniFormat);
    IniEntries entries;
    for (const QString& key : settings.allKeys()) {
        if (key.isEmpty() || key.endsWith(QLatin1Char('/'))) continue;  // "=x": no name
        const QVariant value = settings.value(key);
        if (!value.isValid()) continue;
        IniValue entry;
        entry.list = value.typeId() == QMetaType::QStringList;
        const QStringList items = entry.list ? value.toStringList() : QStringList{value.toString()};
        for (const QString& item : items) entry.items.push_back(item.toStdU16String());
        entries[key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/')).toStdU16String()] = entry;
    }
    return entries;
}

std::string shown(const IniEntries& entries) {
    std::string out;
    for (const auto& [name, value] : entries) {
        out += "  " + toUtf8(name) + (value.list ? " = list" : " =");
        for (const Utf16& item : value.items) out += " \"" + toUtf8(item) + "\"";
        out += "\n";
    }
    return out;
}

std::string shown(const std::optional<std::string>& v) { return v ? "\"" + *v + "\"" : "(none)"; }

std::string readAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The hand edits: each a whole file.
const char* const kHandEdits[] = {
    "[Startup]\nColorA=1\nColorB=0\nColorE=9\n",
    "[Startup]\r\nColorA=0\r\nColorB=1\r\nColorE=7\r\n",
    "[Startup]\rColorE=4\rColorA=0",
    "\xEF\xBB\xBF[Startup]\nColorE=6\n",
    "  [Startup]  \n   ColorE = 8   \n\tColorA\t=\t0\t\n",
    // quoting
    "[Startup]\nColorE=\"5\"\nColorA=\" 1 \"\nColorB=\"a;b=c\"\n",
    "[Startup]\nColorE=\"unterminated\nColorA=0\n",
    "[Startup]\nColorE=a\"b\"c\nColorA=\"x\" y \"z\"\nColorB= \"\" \n",
    // escapes
    "[Startup]\nColorE=\\x41\\102\\n\\t\\\\\\\"end\nColorA=\\q\\x\\0\nColorB=\\xd83d\\xde00 and \\xd800 alone\n",
    "[Startup]\nColorE=1\\\n2\nColorA=3\\\r\n4\nColorB=tail\\",
    "[Startup]\nColorE=\\x4G\\777\\1234\nColorA=\\xFFFFF\n",
    // comments
    "; a comment\n[Startup]\n; ColorE=3\nColorE=5 ; trailing\nColorA=0;1\n",
    "# hash\n[Startup]\n#ColorE=2\nColorE=\"5;6\"\nColorB=7 # not a comment\n",
    // duplicates
    "[Startup]\nColorE=1\nColorE=2\n",
    "[Startup]\nColorE=1\n[Other]\nColorE=9\n[Startup]\nColorE=3\nColorA=0\n",
    "[Startup]\nColorE=1\nColorE=@Invalid()\n",
    // section case and naming
    "[startup]\nColorE=2\n",
    "[STARTUP]\nColorE=2\n[Startup]\nColorA=0\n",
    "[ Startup ]\nColorE=3\n",
    "[Startup\nColorE=3\n",
    "[Startup] trailing words\nColorE=3\n",
    "[General]\nStartup\\ColorE=4\n",
    "ColorE=1\nStartup\\ColorA=0\n[Startup]\nColorB=0\n",
    "[Startup\\Sub]\nColorE=5\n[Startup]\nColorE=6\n",
    "[Startup\\C]\nX=1\n[Startup]\nColorE=2\n",
    "[Startup/ColorE]\nX=1\n[Startup]\nColorE=2\n",
    "[%General]\nColorE=2\n[general]\nColorE=3\n",
    "[%53tartup]\nColorE=4\n[%U0053tartup]\nColorA=0\n",
    // keys
    "[Startup]\nColor%45=3\nColor%41%=1\nColor%UFFFF=2\n%43olorB=0\n",
    "[Startup]\n=5\nColorE\nColorE==5\n ColorA = = 0\n",
    "[Startup]\nColorE\\=5\nColorA/=0\n",
    // lists
    "[Startup]\nColorE=1,2\nColorA=1, 2 ,3\nColorB=\"1,2\"\n",
    "[Startup]\nColorE=@a,b\nColorA=@@a,b\nColorB=,\n",
    "[Startup]\nColorE= , \nColorA=\"a\" , \"b\"\n",
    // QSettings' @-forms
    "[Startup]\nColorE=@@5\nColorA=@ByteArray(1)\nColorB=@String(0)\n",
    "[Startup]\nColorE=@Invalid()\nColorA=@Rect(1 2 3 4)\nColorB=@Rect(1 2)\n",
    "[Startup]\nColorE=@Size(1 2)\nColorA=@Point(1 2)\nColorB=@foo\n",
    "[Startup]\nColorE=@ByteArray(\xC3\xBC)\nColorA=@\nColorB=@ByteArray(\\xff)\n",
    // encodings
    "[Startup]\nColorE=\xC3\xBC\nColorA=\xFF\xFE\nColorB=\xE2\x82\n",
    "[Startup]\nColorE=\xE2\\\x82\xAC\nColorA=\xE2\"\x82\xAC\"\nColorB=\xF0\x9F\x98\x80\n",
    "[Startup]\nColorE=\357\273\2775\nColorA=\xC0\x80\nColorB=\xED\xA0\x80\n",
    "[St\xC3\xA4rtup]\nColorE=1\n[Startup]\nColorE=2\n[\xFF]\nColorA=0\n",
    "\xff\xfe[x]\n=\n",
    "",
    "\n\n\n",
    "[Startup]",
    "[]\nColorE=1\n[Startup]\nColorE=2\n",
};

class IniReaderTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(folder.isValid()); }

    // The file as it is, and as the writer writes what the reader read from it.
    void compare(const std::string& text, const std::string& name) {
        compareValues(text, name);
        const IniEntries entries = iniEntries(text);
        const IniEntries qt = qtEntries(fileWith(text));
        if (entries != qt) fail(name + ": every key: QSettings\n" + shown(qt) + "the reader\n" + shown(entries), text);
        const std::string written = iniText(entries);
        const IniEntries qtWritten = qtEntries(fileWith(written));
        if (qtWritten != qt)
            fail(name + ": written again, QSettings reads\n" + shown(qtWritten) + "where it read\n" + shown(qt),
                 text + "\nwritten:\n" + written);
        if (iniEntries(written) != entries) fail(name + ": written again, the reader reads it otherwise", written);
        compareValues(written, name + " written again");
    }

    void fail(const std::string& what, const std::string& text) {
        ++differences;
        ADD_FAILURE() << what << "\nfile: " << text;
    }

    // A file of its own for every read, so QSettings' cache of files it read
    // before never answers for another case.
    QString fileWith(const std::string& text) {
        const QString file = folder.filePath(QStringLiteral("case-%1.ini").arg(++files));
        QFile out(file);
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(text.data(), qint64(text.size()));
        return file;
    }

    void compareValues(const std::string& text, const std::string& name) {
        std::set<std::string> sections = {"Startup", "startup", "General", "", "Other", "Startup/Sub", "St\xC3\xA4rtup"};
        std::set<std::string> keys = {"ColorA", "ColorB", "ColorE", "X", "Startup/ColorE", "ColorE/"};
        // Whatever the file names as a section or a key, as written.
        std::size_t at = 0;
        while (at < text.size()) {
            const std::size_t end = std::min(text.find_first_of("\r\n", at), text.size());
            const std::string line = text.substr(at, end - at);
            if (!line.empty() && line.front() == '[' && line.find(']') != std::string::npos)
                sections.insert(line.substr(1, line.find(']') - 1));
            if (const std::size_t equals = line.find('='); equals != std::string::npos && equals > 0)
                keys.insert(line.substr(0, equals));
            at = end + 1;
        }
        for (const std::string& section : sections)
            for (const std::string& key : keys) {
                if (key.find_first_not_of("/ ") == std::string::npos) continue;  // QSettings asks for a name
                const auto expected = qtValue(fileWith(text), section, key);
                const auto actual = iniValue(text, section, key);
                ++probes;
                if (expected != actual)
                    fail(name + ": [" + section + "] " + key + ": QSettings " + shown(expected) + ", the reader " +
                             shown(actual),
                         text);
            }
    }

    QTemporaryDir folder;
    int files = 0, probes = 0, differences = 0;
};

TEST_F(IniReaderTest, HandEditsReadAsQSettingsReadsThem) {
    for (const char* text : kHandEdits) compare(text, "hand edit");
    EXPECT_GT(probes, 0);
}

TEST_F(IniReaderTest, FilesOfTheCorpusFoldersReadAsQSettingsReadsThem) {
    int inputs = 0;
    for (const char* root : {CINDREL_FUZZ_CORPUS, CINDREL_INI_CORPUS})
        for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
            if (!entry.is_regular_file()) continue;
            const std::string text = readAll(entry.path());
            const std::string name = entry.path().filename().string();
            ++inputs;
            // As a whole file, and each of its lines as the stored speed and pass switches.
            compare(text, name);
            std::string asValues = "[Startup]\n";
            std::size_t at = 0;
            const char* keys[] = {"ColorE=", "ColorA=", "ColorB="};
            for (int n = 0; at <= text.size(); ++n) {
                const std::size_t end = std::min(text.find('\n', at), text.size());
                asValues += keys[n % 3] + text.substr(at, end - at) + "\n";
                at = end + 1;
            }
            compare(asValues, name + " as values");
        }
    EXPECT_GT(inputs, 10);
}

}  // namespace
}  // namespace cindrel::posix

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
