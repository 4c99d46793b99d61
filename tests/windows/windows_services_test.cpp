/*
 * Checks Windows-specific behaviour against the real system: settings written to the registry in
 * typed values, file search with hidden and system attributes, script extraction's choice of
 * encoding and its refusal of invalid file names, and the version text. Each test works in its own
 * temporary folder or registry key. Registry tests share a fixture whose key is unique per test
 * and is deleted in TearDown.
 */
#include "app/settings_simple.h"
#include "platform/files.h"
#include "platform/platform_info.h"
#include "platform/printers.h"
#include "platform/settings_store_file.h"
#include "sim/sim_designer.h"
#include "support/temp_dir.h"
#include "tools/extract_scripts.h"
#include "tools/find_files.h"
#include "tools/report_sink.h"

#include <QDir>
#include <QFile>
#include <QUuid>
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>

namespace strovex {
namespace {

// One property of each kind the registry test checks, with defaults unlike the values it writes,
// so a load that silently falls back to defaults fails the comparisons.
class TRoundTrip : public TSimpleSettings {
    Q_OBJECT
    Q_PROPERTY(int Count MEMBER Count)
    Q_PROPERTY(bool Enabled MEMBER Enabled)
    Q_PROPERTY(double Ratio MEMBER Ratio)
    Q_PROPERTY(QString Caption MEMBER Caption)
public:
    int Count = 7;
    bool Enabled = true;
    double Ratio = 0.5;
    QString Caption = QStringLiteral("none");
};

// A key of its own below HKEY_CURRENT_USER, removed afterwards.
class RegistrySettings : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Deletes the key with all its values and subkeys, and runs even after a failed assertion.
        RegDeleteTreeW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t *>(key.utf16()));
    }
    DWORD type(const wchar_t *name)
    {
        // Stays 0 when the value is absent, so a missing value fails the type checks instead of
        // matching one.
        DWORD kind = 0;
        // Null data and size pointers ask only for the value's type; RRF_RT_ANY accepts every
        // type.
        RegGetValueW(HKEY_CURRENT_USER, reinterpret_cast<const wchar_t *>(key.utf16()), name, RRF_RT_ANY, &kind,
                     nullptr, nullptr);
        return kind;
    }
    // A fresh UUID per fixture instance keeps runs and tests from reading each other's values.
    const QString key = QStringLiteral("Software\\StrovexTest\\") + QUuid::createUuid().toString();
};

TEST_F(RegistrySettings, ValuesRoundTripThroughTheRegistryInTheirTypes)
{
    {
        auto settings = TSimpleSettings::Create<TRoundTrip>(key, true);
        settings->Count = -3;
        settings->Enabled = false;
        settings->Ratio = 1.25;
        settings->Caption = QStringLiteral("Ц\u00e9 日");
    } // saved on destruction
    EXPECT_EQ(type(L"Count"), DWORD(REG_DWORD));
    EXPECT_EQ(type(L"Enabled"), DWORD(REG_DWORD));
    // The double has no registry type of its own, so the test expects it stored as raw bytes.
    EXPECT_EQ(type(L"Ratio"), DWORD(REG_BINARY));
    EXPECT_EQ(type(L"Caption"), DWORD(REG_SZ));

    // A second object on the same key must read back what the first saved, not its defaults.
    auto again = TSimpleSettings::Create<TRoundTrip>(key, true);
    EXPECT_EQ(again->Count, -3);
    EXPECT_FALSE(again->Enabled);
    EXPECT_EQ(again->Ratio, 1.25);
    EXPECT_EQ(again->Caption, QStringLiteral("Ц\u00e9 日"));
}

bool setAttributes(const QString &path, DWORD attributes)
{
    const QString native = QDir::toNativeSeparators(path);
    return SetFileAttributesW(reinterpret_cast<const wchar_t *>(native.utf16()), attributes) != 0;
}

TEST(WindowsFindFiles, SkipsHiddenAndSystemFoldersButFindsHiddenFiles)
{
    test::TempDir dir;
    // 1.lbl is plain, h.lbl is a hidden file, 5.LBL tests an upper-case extension in a subfolder,
    // and 2 to 4 sit in folders made hidden, system or both.
    for (const char *name : {"a/1.lbl", "a/hidden/2.lbl", "a/system/3.lbl", "a/both/4.lbl", "a/h.lbl", "a/sub/5.LBL"})
        dir.write(QString::fromUtf8(name), "{}");
    ASSERT_TRUE(setAttributes(dir.file(QStringLiteral("a/hidden")), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(setAttributes(dir.file(QStringLiteral("a/system")), FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(setAttributes(dir.file(QStringLiteral("a/both")), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
    ASSERT_TRUE(setAttributes(dir.file(QStringLiteral("a/h.lbl")), FILE_ATTRIBUTE_HIDDEN));

    QStringList found;
    // Found paths come back native, so they are turned back to relative forward-slash names below.
    FindFiles(QStringLiteral("*.lbl"), QDir::toNativeSeparators(dir.file(QStringLiteral("a"))), true, found);
    QStringList names;
    for (const QString &path : found)
        names << QDir(dir.file(QStringLiteral("a"))).relativeFilePath(QDir::fromNativeSeparators(path));
    // QStringList comparison is order-sensitive, so this also fixes the order of results.
    EXPECT_EQ(names, (QStringList{QStringLiteral("1.lbl"), QStringLiteral("h.lbl"), QStringLiteral("sub/5.LBL")}));
}

// Script files as the script host reads them: the ANSI code page where it holds
// every character, else UTF-16 LE with a byte-order mark; never a "?" instead.
TEST(WindowsExtractScripts, WritesAnsiWhereItCanAndUtf16WhereItCannot)
{
    const wchar_t wideText[] = L"\u0426\u0435\u043d\u0430 \u65e5";
    BOOL replaced = FALSE;
    // The replaced flag reports whether the ANSI code page lacks a character; without one the
    // UTF-16 case cannot happen here, so the test is skipped.
    WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wideText, -1, nullptr, 0, nullptr, &replaced);
    if (!replaced)
        GTEST_SKIP() << "the ANSI code page " << GetACP() << " holds every character";

    test::TempDir dir;
    const QString label = dir.write(QStringLiteral("Box.lbl"), R"({"SimulatedLabel": 1, "Functions": [
        {"Name": "Plain", "Kind": 9, "KindName": "QUILLScript", "Script": "#x = \"abc\""},
        {"Name": "Wide", "Kind": 9, "KindName": "QUILLScript", "Script": "#x = \"Цена 日\""}]})");
    {
        // The scope destroys the app and report before liveObjects is checked.
        const QuillApp app(sim::createApplication());
        LinesReport report;
        runExtractScripts({label}, app, QString(), report);
    }
    // The leading "#" of the script is gone and the line ends in CRLF.
    EXPECT_EQ(test::readAll(dir.file(QStringLiteral("Box.Plain.vbs"))), QByteArray("x = \"abc\"\r\n"));

    const QString wide = QStringLiteral("x = \"Цена 日\"\r\n");
    // FF FE is the UTF-16 LE byte-order mark; size() counts UTF-16 units, so each takes two bytes.
    QByteArray expected("\xFF\xFE", 2);
    expected.append(reinterpret_cast<const char *>(wide.utf16()), wide.size() * 2);
    EXPECT_EQ(test::readAll(dir.file(QStringLiteral("Box.Wide.vbs"))), expected);
    EXPECT_EQ(sim::liveObjects(), 0);
}

TEST(WindowsExtractScripts, FunctionNamesWindowsRefusesInFileNamesWriteNothing)
{
    test::TempDir dir;
    const QString label = dir.write(QStringLiteral("Box.lbl"), R"({"SimulatedLabel": 1, "Functions": [
        {"Name": "a:b", "Kind": 9, "KindName": "QUILLScript", "Script": "#stream"}]})");
    // The message names the full path the run would have created.
    const QString named = dir.file(QStringLiteral("Box.a:b.vbs"));
    {
        const QuillApp app(sim::createApplication());
        LinesReport report;
        try {
            runExtractScripts({label}, app, QString(), report);
            // Reached only if the run returned without throwing.
            ADD_FAILURE() << "the run should have ended";
        } catch (const FileError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("Cannot create file \"%1\". The function name is not a valid file name.")
                                       .arg(QDir::toNativeSeparators(named)));
        }
    }
    // Nothing beside the label, not even a file "Box.a" holding the script in a stream.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Box.lbl")});
    // Objects must all be released even when an exception ends the run.
    EXPECT_EQ(sim::liveObjects(), 0);
}

TEST(WindowsVersion, ComesFromTheProgramFilesVersionResource)
{
    // Expects the form "version (build N)" built from the compiled-in version and build number.
    EXPECT_EQ(versionText(productVersion(), buildNumber()),
              QStringLiteral(STROVEX_VERSION " (build ") + QString::number(STROVEX_BUILD_NUMBER) + u')');
}

} // namespace
} // namespace strovex

#include "windows_services_test.moc"
