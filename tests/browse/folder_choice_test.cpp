/*
 * Checks the helpers behind the picker. pickerStartFolder picks a start folder in order of
 * preference. typedFolderPath strips surrounding quotes from a typed path. rememberFolder and
 * rememberedFolder keep the last chosen folder in a FileSettingsStore file that outlives the
 * services using it.
 */
#include "browse/folder_choice.h"

#include "platform/services.h"
#include "platform/settings_store_file.h"
#include "support/temp_dir.h"

#include <QDir>
#include <gtest/gtest.h>

#include <memory>

using namespace strovex;
using strovex::test::TempDir;

// Quotes the text in failure messages so that leading and trailing spaces can be seen.
void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

TEST(FolderChoice, StartsAtTheGivenFolderElseTheRememberedOneElseHome)
{
    TempDir dir;
    const QString given = dir.file(QStringLiteral("given"));
    const QString remembered = dir.file(QStringLiteral("remembered"));
    const QString gone = dir.file(QStringLiteral("gone"));
    const QString file = dir.write(QStringLiteral("file.lbl"), "{}");
    QDir().mkpath(given);
    QDir().mkpath(remembered);
    // Home is passed in as a plain string and is never looked at on disk, so the result does not
    // depend on the user's real home.
    const QString home = QStringLiteral("/home/someone");
    struct Case {
        QString given;
        QString remembered;
        QString start;
    };
    // The given path wins only when it is an existing folder. A missing path or a file falls
    // through to the remembered folder, and a remembered folder that is gone falls through to
    // home.
    const Case cases[] = {
        {given, remembered, given},
        {QString(), remembered, remembered},
        {gone, remembered, remembered}, // a path box naming nothing does not win
        {file, remembered, remembered}, // nor one naming a file
        {QString(), gone, home},        // a remembered folder removed since
        {QString(), QString(), home},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.given.toStdString() + " | " + c.remembered.toStdString());
        EXPECT_EQ(pickerStartFolder(c.given, c.remembered, home), c.start);
    }
}

TEST(FolderChoice, TypedPathLosesSurroundingQuotesOnly)
{
    struct Case {
        QString typed;
        QString path;
    };
    // Quotes go only when the first and last non-blank characters are both quotes. Blanks outside
    // the quotes are trimmed and blanks inside are kept. A lone quote stays as it is, and an empty
    // pair gives an empty path.
    const Case cases[] = {
        {QStringLiteral("\"C:\\x\""), QStringLiteral("C:\\x")},
        {QStringLiteral("\"/tmp/x\""), QStringLiteral("/tmp/x")},
        {QStringLiteral("  \"/tmp/x y\" \n"), QStringLiteral("/tmp/x y")},
        {QStringLiteral("\"/tmp/x \""), QStringLiteral("/tmp/x ")}, // inside the quotes, spaces are the name's
        {QStringLiteral(" /tmp/x "), QStringLiteral("/tmp/x")},
        {QStringLiteral("\"/tmp/x"), QStringLiteral("\"/tmp/x")},
        {QStringLiteral("/tmp/\"x\""), QStringLiteral("/tmp/\"x\"")},
        {QStringLiteral("\""), QStringLiteral("\"")},
        {QStringLiteral("\"\""), QString()},
    };
    for (const Case &c : cases)
        EXPECT_EQ(typedFolderPath(c.typed), c.path) << c.typed.toStdString();
}

TEST(FolderChoice, TheFolderChosenLastIsKeptWithTheSettings)
{
    TempDir dir;
    const QString file = dir.file(QStringLiteral("settings.json"));
    {
        // Both writes go through this scope's store; only the second must survive.
        const ScopedServices first({.settingsStore = std::make_shared<FileSettingsStore>(file)});
        EXPECT_EQ(rememberedFolder(), QString());
        rememberFolder(QStringLiteral("/labels/Ärger"));
        rememberFolder(QStringLiteral("/labels/north"));
    }

    // What another copy of the program, started later, reads.
    const ScopedServices later({.settingsStore = std::make_shared<FileSettingsStore>(file)});
    EXPECT_EQ(rememberedFolder(), QStringLiteral("/labels/north"));

    // A value of another type, as a hand edit may leave it, reads as none.
    dir.write(QStringLiteral("settings.json"),
              R"({"Software\\Orvandel\\Strovexia\\2.0\\BrowseFolder": {"LastFolder": {"type": "dword", "data": 3}}})");
    // Only a string value counts as a folder; a dword under the same name gives an empty string.
    EXPECT_EQ(rememberedFolder(), QString());
}
