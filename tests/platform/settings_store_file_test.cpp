/*
 * Exercises FileSettingsStore, which keeps registry-style keys as top-level JSON objects whose
 * values carry a type and their data. Each test goes through the same openKey, write and read
 * calls the program uses, then inspects the JSON directly or opens a second store on the same
 * path. Because a reader opened while the writers are still alive sees their values, each write
 * reaches the file at once rather than when a store is destroyed. POSIX-only cases cover FIFOs,
 * devices and links at the settings name, and the default path taken from XDG_CONFIG_HOME or HOME.
 */
#include "support/memory_store.h"

#include "platform/settings_store_file.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

using namespace strovex;
using namespace strovex::test;

namespace {

const std::u16string kKey = u"Software\\Orvandel\\Strovexia\\2.0\\MainFormSettings";

// The member dir is declared before path, so it is built first and can already name the file.
class FileStoreTest : public ::testing::Test {
protected:
    TempDir dir;
    QString path = dir.file(QStringLiteral("Strovex/settings.json"));

    // Parses the file afresh on each call; a missing or unparsable file gives an empty object, so
    // tests can also check that a key is absent.
    QJsonObject fileContents() const { return QJsonDocument::fromJson(readAll(path)).object(); }
};

TEST_F(FileStoreTest, EveryTypeComesBackFromTheFileWithItsType)
{
    // One value of each kind, with edge cases: a number above 0x7FFFFFFF, an empty byte array,
    // text with non-ASCII letters, quotes and a newline, an expandable string and an empty string.
    // Each must come back equal, kind included.
    const std::vector<std::pair<std::u16string, StoredValue>> values{
        {u"Number", dword(0xFFFFF95C)},
        {u"Bytes", binary({0, 0, 0, 0, 0, 0, 0xF8, 0x3F})},
        {u"NoBytes", binary({})},
        {u"Text", text(u"Grüße \"x\"\n")},
        {u"Expand", text(u"%HOME%\\y", StoredKind::ExpandString)},
        {u"Empty", text(u"")},
    };
    {
        FileSettingsStore store(path);
        auto key = store.openKey(kKey, true);
        ASSERT_TRUE(key);
        for (const auto &[name, value] : values)
            key->write(name, value);
    }
    // A fresh store on the same path must read what the first one wrote, so nothing depends on the
    // first store's memory.
    FileSettingsStore reopened(path);
    auto key = reopened.openKey(kKey, false);
    ASSERT_TRUE(key);
    for (const auto &[name, value] : values)
        EXPECT_EQ(key->read(name), value);
    EXPECT_EQ(key->read(u"Missing"), std::nullopt);

    // Readable by a person: the type is spelled out beside the data.
    const QJsonObject number = fileContents().value(QString::fromStdU16String(kKey)).toObject().value(QStringLiteral("Number")).toObject();
    EXPECT_EQ(number.value(QStringLiteral("type")).toString(), QStringLiteral("dword"));
    // The number is kept unsigned: 0xFFFFF95C is 4294967296 - 1700 = 4294965596, not -1700.
    EXPECT_EQ(number.value(QStringLiteral("data")).toDouble(), 4294965596.0);
}

TEST_F(FileStoreTest, KeysAndNamesMatchWithoutRegardToLetterCase)
{
    FileSettingsStore store(path);
    store.openKey(u"Software\\Mixed", true)->write(u"Width", dword(5));
    // Both the key path and the value name differ from the written spelling only in letter case,
    // and still match.
    auto key = store.openKey(u"SOFTWARE\\mixed", false);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->read(u"width"), dword(5));
    key->write(u"WIDTH", dword(6));
    // The file keeps the key under the spelling it was first created with, not the one used to
    // reopen it.
    EXPECT_EQ(fileContents().keys(), QStringList{QStringLiteral("Software\\Mixed")});
    EXPECT_EQ(FileSettingsStore(path).openKey(u"Software\\Mixed", false)->read(u"Width"), dword(6));
}

TEST_F(FileStoreTest, OpeningCreatesOnlyWhenAsked)
{
    FileSettingsStore store(path);
    // Opening without create fails on a missing file, and the next check shows it leaves no file
    // behind.
    EXPECT_FALSE(store.openKey(kKey, false));
    EXPECT_FALSE(QFile::exists(path)) << "reading creates no file";
    EXPECT_TRUE(store.openKey(kKey, true));
    EXPECT_TRUE(fileContents().contains(QString::fromStdU16String(kKey))) << "a created key is there at once";
    EXPECT_TRUE(store.openKey(kKey, false));
}

// Two copies of the program each opened the key at start; each change merges
// into the file as it is now, so nothing of the other copy's is lost and the
// last writer of a value wins.
TEST_F(FileStoreTest, TwoCopiesMergeAndTheLastWriterWins)
{
    // Two stores on one path play two running copies; each opens its key before either of them
    // writes.
    FileSettingsStore first(path);
    FileSettingsStore second(path);
    first.openKey(u"Software\\Other", true)->write(u"Keep", text(u"other program"));
    auto firstKey = first.openKey(kKey, true);
    auto secondKey = second.openKey(kKey, true);
    secondKey->write(u"Width", dword(700));
    secondKey->write(u"Extra", dword(1));
    // The first store writes Width last, after the second store's Width and Extra. The file ends
    // with 800 and keeps Extra, which shows each write merges into the file's current contents
    // instead of rewriting what the first store saw at open.
    firstKey->write(u"Width", dword(800));

    FileSettingsStore reader(path);
    auto key = reader.openKey(kKey, false);
    EXPECT_EQ(key->read(u"Width"), dword(800));
    EXPECT_EQ(key->read(u"Extra"), dword(1));
    EXPECT_EQ(reader.openKey(u"Software\\Other", false)->read(u"Keep"), text(u"other program"));
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".lock"))) << "the lock is given back";
}

TEST_F(FileStoreTest, StoredEntriesThatDoNotFitTheirTypeAreInvalid)
{
    // Each of A to H breaks the shape its type needs: a dword given as text, as a fraction, or as
    // 4294967296, one past the largest 32-bit value; two binary strings the store does not accept;
    // a string holding a number; a multi-string holding plain text; and a bare number with no
    // type. Neg is the one hand-typed entry that is accepted.
    dir.write(QStringLiteral("Strovex/settings.json"), R"({"K": {
        "A": {"type": "dword", "data": "12"},
        "B": {"type": "dword", "data": 1.5},
        "C": {"type": "dword", "data": 4294967296},
        "D": {"type": "binary", "data": "abc"},
        "E": {"type": "binary", "data": "zz"},
        "F": {"type": "string", "data": 3},
        "G": {"type": "multi-string", "data": "x"},
        "H": 5,
        "Neg": {"type": "dword", "data": -1700}
    }})");
    FileSettingsStore store(path);
    auto key = store.openKey(u"K", false);
    ASSERT_TRUE(key);
    // Reading any of them throws SettingsError naming the value, rather than giving nullopt.
    for (const char16_t *name : {u"A", u"B", u"C", u"D", u"E", u"F", u"G", u"H"}) {
        const std::u16string n = name;
        try {
            key->read(n);
            ADD_FAILURE() << "read " << std::string(n.begin(), n.end());
        } catch (const SettingsError &e) {
            EXPECT_EQ(std::string(e.what()), "Invalid data type for '" + std::string(n.begin(), n.end()) + "'");
        }
    }
    // A negative dword wraps to its 32-bit unsigned form: -1700 becomes 4294965596.
    EXPECT_EQ(key->read(u"Neg"), dword(std::uint32_t(-1700))) << "a negative number typed by hand";
}

TEST_F(FileStoreTest, ABrokenFileReadsAsEmptyAndIsKeptAsideWhenReplaced)
{
    // Truncated JSON is read as an empty file, so K is not found, yet creating a key still
    // succeeds.
    dir.write(QStringLiteral("Strovex/settings.json"), "{ \"K\": { half");
    FileSettingsStore store(path);
    EXPECT_FALSE(store.openKey(u"K", false));
    auto key = store.openKey(kKey, true);
    ASSERT_TRUE(key);
    key->write(u"Width", dword(1));
    // Once the store writes over the broken file, its old bytes are kept unchanged beside it under
    // the .corrupt suffix.
    EXPECT_EQ(readAll(path + QStringLiteral(".corrupt")), QByteArray("{ \"K\": { half"));
    EXPECT_EQ(FileSettingsStore(path).openKey(kKey, false)->read(u"Width"), dword(1));
}

TEST_F(FileStoreTest, AFileThatCannotBeWrittenFailsInTheStoresWords)
{
    // The folder the file should go in is a file: nothing can be created there.
    dir.write(QStringLiteral("blocked"), "not a folder");
    // Its parent is a regular file, so creating the key fails and openKey returns no key rather
    // than throwing.
    FileSettingsStore blocked(dir.file(QStringLiteral("blocked/settings.json")));
    EXPECT_FALSE(blocked.openKey(kKey, true));

    // The file turns into a folder after the key was opened.
    FileSettingsStore store(path);
    auto key = store.openKey(kKey, true);
    ASSERT_TRUE(key);
    ASSERT_TRUE(QFile::remove(path));
    // Putting a folder at the file's name after the key is open makes the next write fail inside
    // write, not in openKey.
    ASSERT_TRUE(QDir().mkpath(path));
    try {
        key->write(u"Height", dword(1));
        ADD_FAILURE() << "the write did not fail";
    } catch (const SettingsError &e) {
        EXPECT_STREQ(e.what(), "Failed to set data for 'Height'");
    }
}

#ifndef _WIN32 // FIFOs and links: POSIX
// A settings name that leads to a FIFO, to /dev/zero or to a text file of the
// user's: the program starts with its defaults (a FIFO held the window back,
// /dev/zero was read until memory ran out), and nothing is written through it
// (the text file was replaced by JSON on exit).
TEST_F(FileStoreTest, ANameThatIsNotASettingsFileGivesDefaultsAndIsNotWrittenThrough)
{
    const QString notes = dir.write(QStringLiteral("notes.txt"), "my notes\n");
    const QString fifo = dir.file(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString zero = dir.zeroDevice(QStringLiteral("zero"));
    // Each target sits at the settings name behind a symbolic link: a FIFO, a character device
    // made by the temp-folder helper, and a plain text file.
    for (const QString &target : {fifo, zero, notes}) {
        QFile::remove(path);
        QDir().mkpath(dir.file(QStringLiteral("Strovex")));
        ASSERT_TRUE(QFile::link(target, path));
        FileSettingsStore store(path);
        // Neither reading nor creating accepts the target, and the link itself still points where
        // it did.
        EXPECT_FALSE(store.openKey(kKey, false)) << target.toStdString();
        EXPECT_FALSE(store.openKey(kKey, true)) << target.toStdString();
        EXPECT_EQ(QFileInfo(path).symLinkTarget(), target);
    }
    EXPECT_EQ(readAll(notes), QByteArray("my notes\n"));
    // No .corrupt copy is made either, so the notes file is not treated as a broken settings file.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".corrupt")));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(fifo).constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    ASSERT_EQ(::stat(QFile::encodeName(zero).constData(), &info), 0);
    EXPECT_TRUE(S_ISCHR(info.st_mode));

    // A link to a settings file is followed, as a user's own dotfiles keep it.
    const QString kept = dir.write(QStringLiteral("kept.json"), "{}");
    QFile::remove(path);
    ASSERT_TRUE(QFile::link(kept, path));
    // A link whose target holds valid JSON is written through, and the name stays a link.
    auto key = FileSettingsStore(path).openKey(kKey, true);
    ASSERT_TRUE(key);
    key->write(u"Width", dword(7));
    EXPECT_TRUE(QFileInfo(path).isSymLink());
    EXPECT_EQ(FileSettingsStore(kept).openKey(kKey, false)->read(u"Width"), dword(7));
}
#endif

#ifndef _WIN32 // the Linux build's settings file; Windows keeps settings in the registry
TEST(SettingsFilePath, FollowsTheUsersConfigurationFolder)
{
    // Both variables are saved so they can be put back after the cases; isNull tells an unset
    // XDG_CONFIG_HOME from an empty one.
    const QByteArray oldXdg = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldHome = qgetenv("HOME");
    struct Case {
        const char *xdg;
        QString expected;
    };
    // An absolute XDG_CONFIG_HOME is used as the configuration folder; an empty or relative one
    // falls back to HOME/.config.
    const Case cases[] = {
        {"/tmp/cfg", QStringLiteral("/tmp/cfg/Strovex/settings.json")},
        {"", QStringLiteral("/tmp/home/.config/Strovex/settings.json")},
        {"relative/cfg", QStringLiteral("/tmp/home/.config/Strovex/settings.json")},
    };
    qputenv("HOME", "/tmp/home");
    for (const Case &c : cases) {
        qputenv("XDG_CONFIG_HOME", c.xdg);
        EXPECT_EQ(defaultSettingsFilePath(), c.expected) << c.xdg;
    }
    oldXdg.isNull() ? qunsetenv("XDG_CONFIG_HOME") : qputenv("XDG_CONFIG_HOME", oldXdg);
    qputenv("HOME", oldHome);
}
#endif

} // namespace
