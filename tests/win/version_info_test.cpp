#include "automation/dispatch.h"
#include "platform/win/version_info.h"
#include "platform/win/win_text.h"
#include "win_test_support.h"

#include <gtest/gtest.h>

namespace strovex::win {
namespace {

TEST(VersionInfo, TheProgramsOwnResourceGivesTheAboutLine)
{
    // This test program carries the product's version resource, made from the
    // project version and build number like the application's.
    const std::u16string program = currentModulePath();
    const auto version = readFileVersion(program);
    ASSERT_TRUE(version.has_value());
    EXPECT_EQ(version->productVersion, fromWide(L"" STROVEX_WIN_TEST_VERSION));
    EXPECT_EQ(version->build, STROVEX_WIN_TEST_BUILD);
}

TEST(VersionInfo, FilesWithoutAResourceGiveNothing)
{
    test::TempFolder folder;
    const std::u16string plain = folder.file(u"plain.txt");
    ASSERT_TRUE(test::writeFile(plain, "no resource here"));
    EXPECT_EQ(readFileVersion(plain), std::nullopt);
    EXPECT_EQ(readFileVersion(folder.file(u"missing.exe")), std::nullopt);
}

} // namespace
} // namespace strovex::win
