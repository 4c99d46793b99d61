/*
 * Tests FindFiles, the wildcard matcher, natural name ordering and the native-name helpers. For
 * each FindFilesFake test, FakeLister is installed through ScopedServices and answers the listing,
 * identity and pseudo-file-system questions from an in-memory tree. It also records each folder it
 * was asked to list, so walk order, skipping and entering each folder once are checked without a
 * disk. FindFilesOnDisk repeats key cases with the real lister on a temporary tree, only on POSIX
 * where links, FIFOs, byte names or permissions are involved.
 */
#include "tools/find_files.h"
#include "platform/native_names.h"

#include "platform/services.h"
#include "support/child_process.h"
#include "support/temp_dir.h"
#include "print_qt.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

#include <map>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

using namespace strovex;
using strovex::test::TempDir;

namespace {

// A folder tree in memory, listed in the order given; folder identities are
// the folder's target so links can be made to loop.
class FakeLister : public DirectoryLister {
public:
    struct Folder {
        std::vector<DirEntry> entries;
        std::u16string target; // identity: the folder it really is
    };
    // Keys are folder paths with their trailing separator, the form in which FindFiles asks for
    // them.
    std::map<std::u16string, Folder> folders;
    // Each folder asked for, in order, including the ones that failed to list.
    std::vector<std::u16string> listed;
    std::vector<std::u16string> pseudo; // folders below these count as pseudo file systems

    // Without a target a folder is its own identity, so only folders given the same target look
    // alike to FindFiles.
    void add(const std::u16string &folder, std::vector<DirEntry> entries, std::u16string target = {})
    {
        folders[folder] = {std::move(entries), target.empty() ? folder : target};
    }
    // A folder absent from the map fails to list; that is how these tests play a folder that
    // cannot be read.
    bool list(const std::u16string &folder, std::vector<DirEntry> &out) override
    {
        listed.push_back(folder);
        auto it = folders.find(folder);
        if (it == folders.end())
            return false;
        out = it->second.entries;
        return true;
    }
    // Volume is always 1 and the index hashes the target, so /r/a/up, whose target is /r/, reports
    // the same identity as /r/.
    bool identity(const std::u16string &folder, std::uint64_t &volume, std::uint64_t &index) override
    {
        auto it = folders.find(folder);
        if (it == folders.end())
            return false;
        volume = 1;
        index = std::hash<std::u16string>{}(it->second.target);
        return true;
    }
    // A plain prefix test: with /proc/ listed, /proc/sys/ counts too.
    bool onPseudoFileSystem(const std::u16string &folder) override
    {
        for (const std::u16string &top : pseudo) {
            if (folder.starts_with(top))
                return true;
        }
        return false;
    }
};

// DirEntry is filled by position: the name, then the folder, hidden, system and link flags.
// special sets a sixth flag, which marks entries that are no regular file.
DirEntry file(std::u16string name, bool hidden = false) { return {std::move(name), false, hidden, false, false}; }
DirEntry special(std::u16string name) { return {std::move(name), false, false, false, false, true}; }
DirEntry dir(std::u16string name, bool hidden = false, bool system = false, bool link = false)
{
    return {std::move(name), true, hidden, system, link};
}

class FindFilesFake : public ::testing::Test {
protected:
    // The test bodies keep adding folders through this pointer after it has been installed.
    std::shared_ptr<FakeLister> lister = std::make_shared<FakeLister>();
    const ScopedServices services{{.directoryLister = lister}};
};

} // namespace

TEST_F(FindFilesFake, FilesBeforeSubfoldersDepthFirstEachFolderInNaturalOrder)
{
    // Trace: the files of /r come first, in natural order: a.lbl, B9.LBL, b10.lbl, with case
    // ignored and 9 before 10 by value, while x.txt fails the mask. Then come subfolders a and z,
    // each finished, its files before its own subfolders, before the next. The results are
    // appended after kept, and the count, 6, covers only this call.
    lister->add(u"/r/", {dir(u"z"), file(u"b10.lbl"), dir(u"a"), file(u"B9.LBL"), file(u"x.txt"), file(u"a.lbl")});
    lister->add(u"/r/z/", {dir(u"deep"), file(u"z1.lbl")});
    lister->add(u"/r/z/deep/", {file(u"d.Lbl")});
    lister->add(u"/r/a/", {file(u"a1.lbl")});

    QStringList list{QStringLiteral("kept")};
    EXPECT_EQ(FindFiles(QStringLiteral("*.lbl"), QStringLiteral("/r"), true, list), 6);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), QStringLiteral("/r/a.lbl"), QStringLiteral("/r/B9.LBL"),
                                 QStringLiteral("/r/b10.lbl"), QStringLiteral("/r/a/a1.lbl"), QStringLiteral("/r/z/z1.lbl"),
                                 QStringLiteral("/r/z/deep/d.Lbl")}));
}

TEST_F(FindFilesFake, WithoutRecursionOnlyTheFolderItself)
{
    lister->add(u"/r/", {dir(u"a"), file(u"b.lbl")});
    lister->add(u"/r/a/", {file(u"a1.lbl")});
    QStringList list;
    EXPECT_EQ(FindFiles(QStringLiteral("*.lbl"), QStringLiteral("/r/"), false, list), 1);
    EXPECT_EQ(list, QStringList{QStringLiteral("/r/b.lbl")});
    // Without recursion no subfolder is even listed.
    EXPECT_EQ(lister->listed, std::vector<std::u16string>{u"/r/"});
}

#ifdef _WIN32 // both separators name folders only there
TEST_F(FindFilesFake, NamesAreJoinedWithTheSeparatorTheFolderSpells)
{
    const struct {
        QString folder;
        std::u16string listedTop, listedSub;
        QStringList found;
    } cases[] = {
        {QStringLiteral("C:\\r"), u"C:\\r\\", u"C:\\r\\s\\",
         {QStringLiteral("C:\\r\\a.lbl"), QStringLiteral("C:\\r\\s\\b.lbl")}},
        {QStringLiteral("C:/r"), u"C:/r/", u"C:/r/s/", {QStringLiteral("C:/r/a.lbl"), QStringLiteral("C:/r/s/b.lbl")}},
        {QStringLiteral("C:/r\\"), u"C:/r\\", u"C:/r\\s\\",
         {QStringLiteral("C:/r\\a.lbl"), QStringLiteral("C:/r\\s\\b.lbl")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.folder.toStdString());
        lister->folders.clear();
        // The folder as given is extended by the separator it ends with, or else by the one it
        // already uses. Subfolders are joined with that same separator.
        lister->add(c.listedTop, {dir(u"s"), file(u"a.lbl")});
        lister->add(c.listedSub, {file(u"b.lbl")});
        QStringList list;
        EXPECT_EQ(FindFiles(QStringLiteral("*.lbl"), c.folder, true, list), 2);
        EXPECT_EQ(list, c.found);
    }
}
#endif

TEST_F(FindFilesFake, HiddenFilesFoundHiddenAndSystemFoldersSkipped)
{
    // Hidden files match like any other. Hidden and system folders are not searched, so neither
    // in-hidden nor in-system is found.
    lister->add(u"/r/", {file(u".h.lbl", true), dir(u".hid", true), dir(u"sys", false, true), dir(u"ok")});
    lister->add(u"/r/.hid/", {file(u"in-hidden.lbl")});
    lister->add(u"/r/sys/", {file(u"in-system.lbl")});
    lister->add(u"/r/ok/", {file(u"in-ok.lbl")});
    QStringList list;
    FindFiles(QStringLiteral("*.lbl"), QStringLiteral("/r"), true, list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("/r/.h.lbl"), QStringLiteral("/r/ok/in-ok.lbl")}));
}

TEST_F(FindFilesFake, EachFolderIsEnteredOnceWhateverPathLeadsThere)
{
    // /r/a/up points back at /r (a loop); /r/b/side points at /r/a, already searched.
    lister->add(u"/r/", {dir(u"a"), dir(u"b")});
    lister->add(u"/r/a/", {file(u"a.lbl"), dir(u"up", false, false, true)});
    // Trace: /r/a is searched. Its up link has the identity of /r, already entered, so it is
    // passed over. /r/b/side has the identity of /r/a, also entered, so its a.lbl is not found a
    // second time.
    lister->add(u"/r/a/up/", {dir(u"a"), dir(u"b")}, u"/r/");
    lister->add(u"/r/b/", {dir(u"side", false, false, true)});
    lister->add(u"/r/b/side/", {file(u"a.lbl"), dir(u"up", false, false, true)}, u"/r/a/");
    QStringList list;
    EXPECT_EQ(FindFiles(QStringLiteral("*.lbl"), QStringLiteral("/r"), true, list), 1);
    EXPECT_EQ(list, QStringList{QStringLiteral("/r/a/a.lbl")});
    // A second search is a new one: the same files again.
    EXPECT_EQ(FindFiles(QStringLiteral("*.lbl"), QStringLiteral("/r/b"), true, list), 1);
    // Each call starts with no folder entered, so from /r/b the side link is now the first way in,
    // and the file is listed under the link's path.
    EXPECT_EQ(list.last(), QStringLiteral("/r/b/side/a.lbl"));
}

TEST_F(FindFilesFake, OnlyRegularFilesAreListed)
{
    // The special entries are left out even though their names match the mask.
    lister->add(u"/r/", {special(u"fifo.lbl"), file(u"plain.lbl"), special(u"dangling.lbl")});
    QStringList list;
    EXPECT_EQ(FindFiles(QStringLiteral("*.lbl"), QStringLiteral("/r"), true, list), 1);
    EXPECT_EQ(list, QStringList{QStringLiteral("/r/plain.lbl")});
}

TEST_F(FindFilesFake, PseudoFileSystemsAreEnteredOnlyWhenTheSearchStartsInOne)
{
    lister->add(u"/", {dir(u"proc"), dir(u"home")});
    lister->add(u"/proc/", {file(u"p.lbl"), dir(u"sys")});
    lister->add(u"/proc/sys/", {file(u"q.lbl")});
    lister->add(u"/home/", {file(u"h.lbl")});
    // From / the /proc subtree is skipped; a search started at /proc goes into it and below.
    lister->pseudo = {u"/proc/"};
    QStringList list;
    FindFiles(QStringLiteral("*.lbl"), QStringLiteral("/"), true, list);
    EXPECT_EQ(list, QStringList{QStringLiteral("/home/h.lbl")});
    list.clear();
    FindFiles(QStringLiteral("*.lbl"), QStringLiteral("/proc"), true, list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("/proc/p.lbl"), QStringLiteral("/proc/sys/q.lbl")}));
}

TEST_F(FindFilesFake, UnreadableFolderContributesNothing)
{
    // /r/gone/ is not in the map, so listing it fails and the search goes on with ok. A start
    // folder that fails to list gives 0 and leaves the list unchanged.
    lister->add(u"/r/", {dir(u"gone"), dir(u"ok")});
    lister->add(u"/r/ok/", {file(u"x.lbl")});
    QStringList list;
    EXPECT_EQ(FindFiles(QStringLiteral("*.lbl"), QStringLiteral("/r"), true, list), 1);
    EXPECT_EQ(list, QStringList{QStringLiteral("/r/ok/x.lbl")});
    QStringList none;
    EXPECT_EQ(FindFiles(QStringLiteral("*.lbl"), QStringLiteral("/missing"), true, none), 0);
    EXPECT_TRUE(none.isEmpty());
}

TEST(Wildcard, MatchesWholeNamesIgnoringCase)
{
    struct Case {
        const char16_t *mask;
        const char16_t *name;
        bool match;
    };
    // * takes any run of characters, the empty one included, so .lbl matches. ? takes exactly one
    // character, and the whole name must match. Against xxaxxbxb, the second * must skip the first
    // b so that the last b ends the name; one more trailing character makes the match fail. Case
    // is ignored beyond ASCII, and an empty mask matches no non-empty name.
    const Case cases[] = {
        {u"*.lbl", u"a.lbl", true},       {u"*.lbl", u"A.LBL", true},      {u"*.lbl", u".lbl", true},
        {u"*.lbl", u"a.lbl.bak", false},  {u"*.lbl", u"albl", false},      {u"*.lbl", u"x.lb", false},
        {u"*.lbl", u"a.b.c.lbl", true},   {u"a?c.lbl", u"abc.LBL", true},  {u"a?c.lbl", u"ac.lbl", false},
        {u"*", u"", true},                {u"*a*b", u"xxaxxbxb", true},    {u"*a*b", u"xxaxxbx", false},
        {u"ČAJ.lbl", u"čaj.LBL", true},   {u"", u"a", false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(wildcardMatches(QStringView(c.mask), QStringView(c.name)), c.match)
            << QString::fromUtf16(c.mask).toStdString() << " vs " << QString::fromUtf16(c.name).toStdString();
    }
}

TEST(NaturalNameOrder, CaseIgnoredNumbersByValueTotalOrder)
{
    // Each row: a sorts strictly before b.
    const std::pair<const char16_t *, const char16_t *> before[] = {
        {u"a.lbl", u"B.lbl"},        {u"b.lbl", u"C.LBL"},     {u"file2.lbl", u"file10.lbl"},
        {u"file9", u"file09x"},      {u"x1y2", u"x1y10"},      {u"9a", u"10"},
        {u"a", u"a1"},               {u"", u"a"},              {u"v007", u"v8"},
        {u"99999999999999999998", u"99999999999999999999"},
        // Equal but for case or leading zeros: still a fixed order.
        {u"A.lbl", u"a.lbl"},        {u"f1", u"f01"},
        // Alike up to the middle of a run of digits: the whole run still counts.
        {u"label12", u"label103"},   {u"s3/l9", u"s3/l10"},    {u"a012", u"a0012"},
        {u"x100", u"x1000"},         {u"d1/x2", u"d10/x1"},    {u"a19", u"a100"},
    };
    // Both directions are checked for each pair. Digit runs compare by value, so 9a comes before
    // 10 and v007 before v8. The 20-digit pair is beyond a 64-bit integer's range. Ties by value
    // go to fewer leading zeros (f1 before f01, a012 before a0012). Names equal but for case put
    // the capital first.
    for (const auto &[a, b] : before) {
        const QString first = QString::fromUtf16(a);
        const QString second = QString::fromUtf16(b);
        EXPECT_LT(compareNamesNaturally(first, second), 0) << first.toStdString() << " < " << second.toStdString();
        EXPECT_GT(compareNamesNaturally(second, first), 0) << second.toStdString() << " > " << first.toStdString();
    }
    EXPECT_EQ(compareNamesNaturally(u"same10", u"same10"), 0);
}

// The real lister on a real tree.
class FindFilesOnDisk : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = dir.path();
        // note.txt fails the mask, and .hid is a dot-named folder the real lister does not enter,
        // so six of these files are found from the root.
        for (const char *name : {"a.lbl", "B.LBL", ".hidden.lbl", "note.txt", "sub/c.lbl", "sub/deep/e.lbl",
                                 ".hid/d.lbl", "other/f.lbl"})
            dir.write(QString::fromLatin1(name), "{}");
    }
    QStringList find(const QString &folder)
    {
        QStringList list;
        const int count = FindFiles(QStringLiteral("*.lbl"), folder, true, list);
        // The list starts empty, so the returned count must equal the number of names appended.
        EXPECT_EQ(count, list.size());
        return list;
    }
    TempDir dir;
    QString root;
};

TEST_F(FindFilesOnDisk, FindsMixedCaseAndHiddenFilesSkipsHiddenFolders)
{
    EXPECT_EQ(find(root), (QStringList{root + QStringLiteral("/.hidden.lbl"), root + QStringLiteral("/a.lbl"),
                                       root + QStringLiteral("/B.LBL"), root + QStringLiteral("/other/f.lbl"),
                                       root + QStringLiteral("/sub/c.lbl"), root + QStringLiteral("/sub/deep/e.lbl")}));
}

TEST_F(FindFilesOnDisk, TrailingSeparatorIsNotDoubledAndRepeatsGiveDuplicates)
{
    QStringList list;
    FindFiles(QStringLiteral("*.lbl"), root + QStringLiteral("/sub/"), true, list);
    FindFiles(QStringLiteral("*.lbl"), root + QStringLiteral("/sub"), false, list);
    // A trailing separator on the folder is not doubled in the names. The second call appends
    // c.lbl again, because nothing is dropped as a duplicate across calls.
    EXPECT_EQ(list, (QStringList{root + QStringLiteral("/sub/c.lbl"), root + QStringLiteral("/sub/deep/e.lbl"),
                                 root + QStringLiteral("/sub/c.lbl")}));
}

#ifndef _WIN32 // symbolic links, FIFOs and /dev/zero: POSIX file-system behaviour
TEST_F(FindFilesOnDisk, LinksLoopsAndThingsThatAreNoFiles)
{
    // back loops to the root, tosub reaches sub and link.lbl leads to a file. dangling.lbl leads
    // nowhere, zero.lbl leads to a device and fifo.lbl is a FIFO, so none of these three is
    // listed.
    ASSERT_TRUE(QFile::link(root, root + QStringLiteral("/sub/deep/back")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/sub"), root + QStringLiteral("/other/tosub")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/a.lbl"), root + QStringLiteral("/other/link.lbl")));
    ASSERT_TRUE(QFile::link(root + QStringLiteral("/nowhere"), root + QStringLiteral("/other/dangling.lbl")));
    ASSERT_TRUE(QFile::link(dir.zeroDevice(QStringLiteral("zero")), root + QStringLiteral("/other/zero.lbl")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(root + QStringLiteral("/other/fifo.lbl")).constData(), 0600), 0);
    // /sub is reached first through other/tosub and not again under its own name;
    // the loop back to the root is never entered. Links to files count as files.
    EXPECT_EQ(find(root), (QStringList{
                              root + QStringLiteral("/.hidden.lbl"),
                              root + QStringLiteral("/a.lbl"),
                              root + QStringLiteral("/B.LBL"),
                              root + QStringLiteral("/other/f.lbl"),
                              root + QStringLiteral("/other/link.lbl"),
                              root + QStringLiteral("/other/tosub/c.lbl"),
                              root + QStringLiteral("/other/tosub/deep/e.lbl"),
                          }));
}
#endif

#ifndef _WIN32 // names are bytes only on POSIX systems
// box\xff.lbl is not valid UTF-8 and reads as box\uFFFD.lbl, which is the name
// of another file that exists beside it; caf\xe9 reads as caf\uFFFD, a folder
// that does not exist. Neither is listed or entered; both are told.
TEST_F(FindFilesOnDisk, NamesThatAreNotValidTextArePassedOverAndTold)
{
    const QByteArray base = QFile::encodeName(root);
    for (const QByteArray &name : {QByteArray("/box\xff.lbl"), QByteArray("/box\xef\xbf\xbd.lbl")})
        ASSERT_EQ(::close(::creat((base + name).constData(), 0600)), 0);
    ASSERT_EQ(::mkdir((base + "/sub/caf\xe9").constData(), 0700), 0);
    ASSERT_EQ(::close(::creat((base + "/sub/caf\xe9/g.lbl").constData(), 0600)), 0);

    QStringList list;
    QStringList skipped;
    FindFilesOptions options;
    // skipped receives each passed-over name with its undecodable bytes written as escapes, the
    // form shownNativeName gives.
    options.skipped = [&skipped](const QString &path) { skipped << path; };
    // Seven: the real file whose name holds the replacement character counts, while its
    // undecodable twin and anything under the undecodable folder do not.
    EXPECT_EQ(FindFiles(QStringLiteral("*.lbl"), root, options, list), 7);
    EXPECT_EQ(list, (QStringList{root + QStringLiteral("/.hidden.lbl"), root + QStringLiteral("/a.lbl"),
                                 root + QStringLiteral("/B.LBL"), root + QStringLiteral("/box\uFFFD.lbl"),
                                 root + QStringLiteral("/other/f.lbl"), root + QStringLiteral("/sub/c.lbl"),
                                 root + QStringLiteral("/sub/deep/e.lbl")}));
    EXPECT_EQ(skipped, (QStringList{root + QStringLiteral("/box\\xFF.lbl"), root + QStringLiteral("/sub/caf\\xE9")}));
    // Qt cannot name what it cannot read as text: removed by its bytes.
    ::unlink((base + "/box\xff.lbl").constData());
    ::unlink((base + "/sub/caf\xe9/g.lbl").constData());
    ::rmdir((base + "/sub/caf\xe9").constData());
}

TEST(NativeNames, OnlyNamesThatReadBackAsTheSameBytesHaveText)
{
    const struct {
        QByteArray native;
        bool exact;
        QString shown;
    } cases[] = {
        {"caf\xc3\xa9", true, QStringLiteral("caf\u00e9")},
        {"box\xef\xbf\xbd", true, QStringLiteral("box\uFFFD")},
        {"\xf0\x9f\x8f\xb7", true, QStringLiteral("\U0001F3F7")},
        {"caf\xe9", false, QStringLiteral("caf\\xE9")},
        {"a\xc0\xaf", false, QStringLiteral("a\\xC0\\xAF")},          // overlong "/"
        {"\xed\xa0\x80x", false, QStringLiteral("\\xED\\xA0\\x80x")},   // a surrogate's bytes
        {"\xf4\x90\x80\x80", false, QStringLiteral("\\xF4\\x90\\x80\\x80")}, // past U+10FFFF
        {"\xe2\x82", false, QStringLiteral("\\xE2\\x82")},              // cut short
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.native.toHex().toStdString());
        // Text comes back only when encoding it again yields exactly the native bytes.
        // shownNativeName keeps the readable parts and writes each other byte as a backslash-x
        // escape with two uppercase hex digits.
        const std::optional<QString> text = exactNameText(c.native);
        EXPECT_EQ(text.has_value(), c.exact);
        if (text) {
            EXPECT_EQ(QFile::encodeName(*text), c.native);
        }
        EXPECT_EQ(shownNativeName(c.native), c.shown);
    }
}
#endif

#ifndef _WIN32 // symbolic links to folders: POSIX file-system behaviour
TEST_F(FindFilesOnDisk, DenseWebOfLinksIsWalkedOnce)
{
    // Every folder links to every other: a search that only stops at folders on
    // its own path walks each of the 7! orders of them.
    const int n = 7;
    for (int i = 0; i < n; ++i)
        dir.write(QStringLiteral("web/f%1/x.lbl").arg(i), "{}");
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i != j) {
                ASSERT_TRUE(QFile::link(root + QStringLiteral("/web/f%1").arg(j), root + QStringLiteral("/web/f%1/to%2").arg(i).arg(j)));
            }
        }
    }
    // Folder identities stop the walk at each folder already entered by any path, so each of the
    // seven files is found once, and the set's size confirms that no path repeats.
    const QStringList list = find(root + QStringLiteral("/web"));
    EXPECT_EQ(list.size(), n);
    EXPECT_EQ(QSet<QString>(list.begin(), list.end()).size(), n);
}
#endif

#ifndef _WIN32 // folder mode bits: POSIX file-system behaviour
TEST_F(FindFilesOnDisk, UnreadableFolderIsSilent)
{
    // Permissions do not bind the superuser CI runs as: the case runs as nobody.
    if (strovex::test::rerunAsUnprivilegedUser())
        return;
    TempDir tree;
    for (const char *name : {"a.lbl", "sub/c.lbl", "sub/deep/e.lbl", "z/f.lbl"})
        tree.write(QString::fromLatin1(name), "{}");
    const QString locked = tree.file(QStringLiteral("sub"));
    // With every permission bit cleared, sub cannot be listed and deep below it is never reached.
    // The search still finds a.lbl and z/f.lbl and reports no error.
    QFile::setPermissions(locked, QFileDevice::Permissions());
    QStringList list;
    EXPECT_EQ(FindFiles(QStringLiteral("*.lbl"), tree.path(), true, list), 2);
    // Owner rights are restored so that the temporary tree can be removed afterwards.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    EXPECT_EQ(list, (QStringList{tree.file(QStringLiteral("a.lbl")), tree.file(QStringLiteral("z/f.lbl"))}));
}
#endif
