#include "app/label_file_watcher.h"
#include "platform/files.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace strovex;
using strovex::test::TempDir;

namespace {

constexpr int kNoticeWaitMs = 5000; // an upper bound to wait for a notice, not a duration tested

} // namespace

TEST(PagesOfFiles, ARunsFilesNameAPageByItsTextOrAsTheSameFile)
{
    TempDir dir;
    const QString a = dir.write(QStringLiteral("a.lbl"), "{}");
    const QString b = dir.write(QStringLiteral("b.lbl"), "{}");
    const QString c = dir.write(QStringLiteral("c.lbl"), "{}");
    // On Windows QFile::link makes a shortcut, a file of its own: the page
    // there is opened through b itself.
#ifdef _WIN32
    const QString link = b;
#else
    const QString link = dir.file(QStringLiteral("link.lbl"));
    ASSERT_TRUE(QFile::link(b, link));
#endif
    const QString gone = dir.file(QStringLiteral("gone.lbl"));
    const QString otherSpelling = dir.path() + QStringLiteral("/./c.lbl");

    const QStringList pages{a, link, c, gone};
    EXPECT_EQ(pagesOfFiles(pages, {b}), std::vector<int>{1}) << "a page opened through a link";
    EXPECT_EQ(pagesOfFiles(pages, {otherSpelling}), std::vector<int>{2});
    EXPECT_EQ(pagesOfFiles(pages, {gone}), std::vector<int>{3}) << "a missing file by its text";
    EXPECT_EQ(pagesOfFiles(pages, {dir.file(QStringLiteral("A.lbl"))}), std::vector<int>{}) << "letter case counts";
    EXPECT_EQ(pagesOfFiles(pages, {c, a, a}), (std::vector<int>{0, 2})) << "in page order, once each";
}

// A save replaces the file (a new file takes the name): the watcher must go
// on watching the name, not the file it had.
TEST(LabelFileWatcher, NoticesEveryReplacementOfTheFile)
{
    TempDir dir;
    const QString path = dir.write(QStringLiteral("l.lbl"), "first");
    LabelFileWatcher watcher;
    QSignalSpy changed(&watcher, &LabelFileWatcher::changedOnDisk);
    watcher.loaded(path);

    writeFileAtomically(path, "second, longer");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 1; }, kNoticeWaitMs));
    EXPECT_EQ(changed.at(0).at(0).toString(), path);

    writeFileAtomically(path, "third, longer still");
    ASSERT_TRUE(QTest::qWaitFor([&] { return changed.count() == 2; }, kNoticeWaitMs))
        << "the second replacement went unnoticed";
}

TEST(LabelFileWatcher, AChangeAlreadyLoadedOrAForgottenFileIsNotReported)
{
    TempDir dir;
    const QString loadedAgain = dir.write(QStringLiteral("a.lbl"), "a");
    const QString forgotten = dir.write(QStringLiteral("b.lbl"), "b");
    const QString watched = dir.write(QStringLiteral("c.lbl"), "c");
    LabelFileWatcher watcher;
    QSignalSpy changed(&watcher, &LabelFileWatcher::changedOnDisk);
    for (const QString &path : {loadedAgain, forgotten, watched})
        watcher.loaded(path);

    writeFileAtomically(loadedAgain, "a, changed");
    watcher.loaded(loadedAgain); // our own reload, before the notice arrives
    writeFileAtomically(forgotten, "b, changed");
    watcher.forget(forgotten);
    // The last change is reported; the notices of the others arrived before it.
    writeFileAtomically(watched, "c, changed");
    ASSERT_TRUE(QTest::qWaitFor([&] { return !changed.isEmpty(); }, kNoticeWaitMs));
    QTest::qWait(200);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(0).toString(), watched);
    QStringList stillWatched = watcher.watched();
    stillWatched.sort();
    EXPECT_EQ(stillWatched, (QStringList{loadedAgain, watched}));
}
