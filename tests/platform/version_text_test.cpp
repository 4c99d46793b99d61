/*
 * Tests two platform helpers: versionText, which joins a product version and build number into an
 * about-line text with trailing ".0" parts dropped, and uniqueTempFileName, which hands out fresh
 * file names inside one folder kept for the whole process. The second test also checks that this
 * folder's owner and permissions shut out other users.
 */
#include "platform/platform_info.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <gtest/gtest.h>

#ifndef _WIN32
#include <unistd.h>
#endif

using namespace strovex;

TEST(VersionText, TrimsTrailingZeroComponentsAsTheAboutLineWants)
{
    struct Case { const char *product; int build; const char *expected; };
    // Worked cases: "2.9.0" loses its trailing ".0" and becomes "2.9"; an empty product still gets
    // the " (build N)" suffix, leading space included.
    const Case cases[] = {
        {"2.9.5", 120, "2.9.5 (build 120)"},
        {"2.9.0", 7, "2.9 (build 7)"},
        {"2.0 beta.0 x", 1, "2 beta x (build 1)"}, // ".0 " replaced everywhere, the end left alone
        {"", 0, " (build 0)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(versionText(QString::fromUtf8(c.product), c.build), QString::fromUtf8(c.expected)) << c.product;
}

TEST(TempFileNames, InAPrivateFolderOfTheProcess)
{
    QSet<QString> names;
    for (int i = 0; i < 50; ++i) {
        const QString name = uniqueTempFileName(QStringLiteral("Img"), QStringLiteral(".bmp"));
        EXPECT_TRUE(QFileInfo(name).fileName().startsWith(QStringLiteral("Img")));
        EXPECT_TRUE(name.endsWith(QStringLiteral(".bmp")));
        // The helper only names a file and never creates it, so 50 calls leave nothing on disk.
        EXPECT_FALSE(QFileInfo::exists(name));
        names.insert(name);
    }
    // A set of 50 distinct entries proves no name repeated across the calls.
    EXPECT_EQ(names.size(), 50);

    // One folder, kept between calls, that no one else may enter or write.
    const QFileInfo folder(QFileInfo(*names.cbegin()).path());
    for (const QString &name : names)
        EXPECT_EQ(QFileInfo(name).path(), folder.filePath());
    EXPECT_TRUE(folder.isDir());
    EXPECT_FALSE(folder.isSymbolicLink());
#ifndef _WIN32 // owner and mode bits: POSIX file-system behaviour
    EXPECT_EQ(folder.ownerId(), ::geteuid());
    // Masking away the owner and user bits must leave nothing, so group and others have no read,
    // write or search access.
    EXPECT_EQ(folder.permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser
                                       | QFile::WriteUser | QFile::ExeUser),
              QFile::Permissions());
#endif
    // The private folder sits directly inside the system temporary folder.
    EXPECT_TRUE(folder.filePath().startsWith(QDir::tempPath() + u'/'));
}
