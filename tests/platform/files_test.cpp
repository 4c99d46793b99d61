#include "platform/files.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace strovex {
namespace {

QString errorOf(const QString &path, const QByteArray &bytes, LinkAtTarget link = LinkAtTarget::Follow)
{
    try {
        writeFileAtomically(path, bytes, link);
    } catch (const FileError &e) {
        return e.message();
    }
    return {};
}

// A folder, device, FIFO or socket under the target's name is refused by
// name, and stays what it was: renaming a file over /dev/null or a FIFO
// replaced it for every other program.
TEST(Files, RefusesTargetsThatAreNotRegularFiles)
{
    test::TempDir dir;
    struct Case {
        QString name;
        bool made;
    };
    std::vector<Case> cases;
    const QString folder = dir.file(QStringLiteral("folder.dot"));
    cases.push_back({folder, QDir().mkdir(folder)});
#ifndef _WIN32
    // Nodes are made here, never taken from the system's /dev: a faulty writer
    // would replace those for the whole machine.
    const QByteArray fifo = QFile::encodeName(dir.file(QStringLiteral("fifo.dot")));
    cases.push_back({dir.file(QStringLiteral("fifo.dot")), ::mkfifo(fifo.constData(), 0666) == 0});
    const QByteArray full = QFile::encodeName(dir.file(QStringLiteral("full")));
    // Making a device node takes the privilege CI runs with: there the case
    // runs; where mknod is refused for the lack of it, the FIFO and the socket
    // stand for it. Any other failure to make it fails the case.
    const bool device = ::mknod(full.constData(), S_IFCHR | 0666, makedev(1, 7)) == 0;
    if (device || errno != EPERM)
        cases.push_back({dir.file(QStringLiteral("full")), device});
    const QByteArray socketName = QFile::encodeName(dir.file(QStringLiteral("socket.job")));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const bool fits = socketName.size() < qsizetype(sizeof address.sun_path);
    if (fits) {
        std::memcpy(address.sun_path, socketName.constData(), std::size_t(socketName.size()));
        cases.push_back({dir.file(QStringLiteral("socket.job")), ::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0});
    }
    const QString link = dir.file(QStringLiteral("link.dot"));
    cases.push_back({link, QFile::link(dir.file(QStringLiteral("fifo.dot")), link)});
#endif
    for (const Case &c : cases) {
        ASSERT_TRUE(c.made) << c.name.toStdString();
        EXPECT_EQ(errorOf(c.name, "digraph {}"),
                  QStringLiteral("Cannot create file \"%1\". \"%1\" is not a regular file.").arg(c.name));
        const QFileInfo after(c.name);
        EXPECT_TRUE(after.exists() && !after.isFile()) << c.name.toStdString() << " was replaced";
    }
#ifndef _WIN32
    ::close(sock);
    struct stat info;
    ASSERT_EQ(::lstat(fifo.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    if (device) {
        ASSERT_EQ(::lstat(full.constData(), &info), 0);
        EXPECT_TRUE(S_ISCHR(info.st_mode));
    }
    EXPECT_TRUE(QFileInfo(link).isSymLink());
#endif
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot).size(),
              qsizetype(cases.size()) - 1) << "a temporary file was left behind";
}

#ifndef _WIN32
// A file in a folder that refuses new files is written in place, and a write
// that cannot complete (a file-size limit, as a full disk) must leave it whole:
// the in-place fallback used to cut an 11 kB label to the limit.
TEST(Files, InPlaceWriteNeverCutsTheFile)
{
    if (test::rerunAsUnprivilegedUser())
        return;
    test::TempDir dir;
    const QString folder = dir.file(QStringLiteral("shared"));
    QDir().mkpath(folder);
    const QByteArray old(6000, 'o');
    const QString path = dir.write(QStringLiteral("shared/a.lbl"), old);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);

    const struct {
        qsizetype newSize;
        std::uint64_t limit;
    } cases[] = {
        {11000, 8192}, // longer than the limit: refused before the file changes
        {11000, 0},
        {100, 0},      // shorter, but no byte may be written at all
    };
    for (const auto &c : cases) {
        const std::optional<QString> outcome = test::runWithFileSizeLimit(
            c.limit, [&] { return errorOf(path, QByteArray(c.newSize, 'n')); });
        ASSERT_TRUE(outcome.has_value());
        EXPECT_TRUE(outcome->startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(path))) << outcome->toStdString();
        EXPECT_FALSE(outcome->contains(QStringLiteral("damaged"))) << outcome->toStdString();
        EXPECT_EQ(test::readAll(path), old) << c.newSize << " bytes at limit " << c.limit;
    }
    // Without a limit the same write succeeds, longer and shorter.
    EXPECT_EQ(errorOf(path, QByteArray(11000, 'n')), QString());
    EXPECT_EQ(test::readAll(path), QByteArray(11000, 'n'));
    EXPECT_EQ(errorOf(path, "short"), QString());
    EXPECT_EQ(test::readAll(path), QByteArray("short"));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.lbl")});
}

// A link put at the name after the target was checked (a user racing a shared
// destination) is replaced by the new file, never followed: the file it leads
// to stays as it was.
TEST(Files, LinkPlantedBeforeTheRenameIsNotFollowed)
{
    test::TempDir dir;
    const QString precious = dir.write(QStringLiteral("outside/precious.txt"), "precious");
    for (const QString &name : {QStringLiteral("new.vbs"), QStringLiteral("old.vbs")}) {
        const QString path = dir.file(QStringLiteral("dest/") + name);
        QDir().mkpath(dir.file(QStringLiteral("dest")));
        if (name == u"old.vbs")
            dir.write(QStringLiteral("dest/") + name, "old");
        const std::optional<QString> reason = replaceFile(path, "script", LinkAtTarget::Refuse, [&](int) {
            QFile::remove(path);
            ASSERT_TRUE(QFile::link(precious, path));
        });
        EXPECT_FALSE(reason.has_value()) << reason.value_or(QString()).toStdString();
        EXPECT_EQ(test::readAll(precious), QByteArray("precious"));
        EXPECT_FALSE(QFileInfo(path).isSymLink());
        EXPECT_EQ(test::readAll(path), QByteArray("script"));
    }
}

// a.lbl of `owner`, mode 0640, with a second hard link, saved twice by this
// process: the owner, the mode and (while there is one) the twin are kept.
static void expectSavesKeepOwnerModeAndHardLinks(uid_t owner, gid_t group)
{
    test::TempDir dir;
    const QString path = dir.write(QStringLiteral("a.lbl"), "old");
    const QString twin = dir.file(QStringLiteral("twin.lbl"));
    const QByteArray name = QFile::encodeName(path);
    ASSERT_EQ(::link(name.constData(), QFile::encodeName(twin).constData()), 0);
    ASSERT_EQ(::chmod(name.constData(), 0640), 0);
    ASSERT_EQ(::chown(name.constData(), owner, group), 0);
    struct stat before;
    ASSERT_EQ(::stat(name.constData(), &before), 0);

    EXPECT_EQ(errorOf(path, "new and longer"), QString());
    struct stat after;
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(test::readAll(twin), QByteArray("new and longer"));

    // With one link the file is replaced, and still keeps owner and mode.
    ASSERT_TRUE(QFile::remove(twin));
    EXPECT_EQ(errorOf(path, "newest"), QString());
    ASSERT_EQ(::stat(name.constData(), &after), 0);
    EXPECT_EQ(after.st_uid, owner);
    EXPECT_EQ(after.st_gid, group);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_EQ(test::readAll(path), QByteArray("newest"));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("a.lbl")});
}

// A save as root kept neither the owner (a label of nobody's became root's,
// and nobody could no longer read it) nor a second hard link (the twin kept
// the old contents). Root saves a label of nobody's; only root may give a
// file away, and CI runs as root.
TEST(Files, ASaveAsRootKeepsAnotherUsersOwnerModeAndHardLinks)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only root may give a file to another user";
    const passwd *nobody = ::getpwnam("nobody");
    ASSERT_NE(nobody, nullptr);
    expectSavesKeepOwnerModeAndHardLinks(nobody->pw_uid, nobody->pw_gid);
}

// The same save by the file's own, unprivileged owner (as root, the case runs as nobody).
TEST(Files, ASaveByTheOwnerKeepsModeAndHardLinks)
{
    if (test::rerunAsUnprivilegedUser())
        return;
    expectSavesKeepOwnerModeAndHardLinks(::geteuid(), ::getegid());
}
#endif

TEST(SaveFile, ReplacesTargetAndReportsWhatCannotBeCreated)
{
    test::TempDir dir;
    const QString path = dir.write(QStringLiteral("out.job"), "old content that is longer");
    writeFileAtomically(path, "new");
    EXPECT_EQ(test::readAll(path), QByteArray("new"));

    const QString missing = dir.file(QStringLiteral("no/such/folder/out.job"));
    try {
        writeFileAtomically(missing, "x");
        FAIL() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"") + missing + QStringLiteral("\". ")))
            << e.what();
        EXPECT_GT(e.message().size(), QStringLiteral("Cannot create file \"\". ").size() + missing.size());
    }
    EXPECT_FALSE(QFile::exists(missing));
}

TEST(SaveFile, LeavesReadOnlyTargetAsItWas)
{
    if (test::rerunAsUnprivilegedUser())
        return;
    test::TempDir dir;
    // A read-only target is refused and left exactly as it was.
    const QString locked = dir.write(QStringLiteral("locked.job"), "keep");
    QFile::setPermissions(locked, QFile::ReadOwner);
    EXPECT_THROW(writeFileAtomically(locked, "lost"), FileError);
    EXPECT_EQ(test::readAll(locked), QByteArray("keep"));
}

#ifndef _WIN32 // folder mode bits: POSIX file-system behaviour
TEST(SaveFile, WritesInPlaceWhereTheFolderRefusesNewFiles)
{
    if (test::rerunAsUnprivilegedUser())
        return;
    test::TempDir dir;
    const QString folder = dir.file(QStringLiteral("shared"));
    QDir().mkpath(folder);
    const QString path = dir.write(QStringLiteral("shared/out.job"), "old content that is longer");
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    writeFileAtomically(path, "new");
    EXPECT_EQ(test::readAll(path), QByteArray("new"));

    // A new file there cannot be made at all; the message says why.
    const QString fresh = folder + QStringLiteral("/new.job");
    try {
        writeFileAtomically(fresh, "x");
        ADD_FAILURE() << "no error";
    } catch (const FileError &e) {
        EXPECT_TRUE(e.message().endsWith(QStringLiteral("The folder \"%1\" does not allow new files.").arg(folder)))
            << e.what();
    }
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("out.job")});
}
#endif

#ifndef _WIN32 // symbolic links: POSIX file-system behaviour
TEST(SaveFile, RefusesASymbolicLinkAtTheTargetWhenAsked)
{
    test::TempDir dir;
    const QString outside = dir.write(QStringLiteral("outside/precious.txt"), "precious");
    QDir().mkpath(dir.file(QStringLiteral("dest")));
    const QString link = dir.file(QStringLiteral("dest/box.F.vbs"));
    const QString dangling = dir.file(QStringLiteral("dest/gone.F.vbs"));
    ASSERT_TRUE(QFile::link(outside, link));
    ASSERT_TRUE(QFile::link(dir.file(QStringLiteral("outside/new.txt")), dangling));
    for (const QString &name : {link, dangling}) {
        try {
            writeFileAtomically(name, "script", LinkAtTarget::Refuse);
            ADD_FAILURE() << name.toStdString() << ": no error";
        } catch (const FileError &e) {
            EXPECT_TRUE(e.message().startsWith(QStringLiteral("Cannot create file \"%1\". ").arg(name))) << e.what();
        }
    }
    EXPECT_EQ(test::readAll(outside), QByteArray("precious"));
    EXPECT_EQ(QDir(dir.file(QStringLiteral("outside"))).entryList(QDir::Files), QStringList{QStringLiteral("precious.txt")});
    EXPECT_EQ(QFileInfo(link).symLinkTarget(), outside);
}

// A path recorded as the file's own spelling (an undo's target) is written
// only through real folders: a folder of it swapped for a link since, even
// after every check the caller made, leads nowhere else.
TEST(SaveFile, RefusesALinkInAFolderOfThePathWhenAsked)
{
    test::TempDir dir;
    const QString real = QFileInfo(dir.path()).canonicalFilePath(); // /tmp may itself be a link
    dir.write(QStringLiteral("labels/sub/a.lbl"), "old");
    const QString outside = dir.write(QStringLiteral("outside/a.lbl"), "precious");
    const QString path = real + QStringLiteral("/labels/sub/a.lbl");
    EXPECT_EQ(replaceFile(path, "new", LinkAtTarget::RefuseOnPath), std::nullopt);
    EXPECT_EQ(test::readAll(path), QByteArray("new"));

    ASSERT_TRUE(QDir().rename(real + QStringLiteral("/labels/sub"), real + QStringLiteral("/labels/sub.moved")));
    ASSERT_TRUE(QFile::link(real + QStringLiteral("/outside"), real + QStringLiteral("/labels/sub")));
    EXPECT_EQ(replaceFile(path, "new", LinkAtTarget::RefuseOnPath),
              QStringLiteral("A symbolic link stands in its path; it is not followed."));
    EXPECT_EQ(test::readAll(outside), QByteArray("precious"));
    // Followed where links are allowed in the path, as before.
    EXPECT_EQ(replaceFile(path, "new", LinkAtTarget::Refuse), std::nullopt);
    EXPECT_EQ(test::readAll(outside), QByteArray("new"));
}
#endif

#ifndef _WIN32 // symbolic and hard links: POSIX file-system behaviour
TEST(SaveFile, SameFileThroughAnyName)
{
    test::TempDir dir;
    const QString label = dir.write(QStringLiteral("a.lbl"), "label");
    const QString other = dir.write(QStringLiteral("b.lbl"), "label");
    ASSERT_TRUE(QFile::link(label, dir.file(QStringLiteral("link.lbl"))));
    ASSERT_EQ(::link(QFile::encodeName(label).constData(), QFile::encodeName(dir.file(QStringLiteral("hard.lbl"))).constData()), 0);
    const struct {
        QString second;
        bool same;
    } cases[] = {
        {label, true},
        {dir.path() + QStringLiteral("/./a.lbl"), true},
        {dir.file(QStringLiteral("link.lbl")), true},
        {dir.file(QStringLiteral("hard.lbl")), true},
        {other, false},                                 // same bytes, another file
        {dir.file(QStringLiteral("missing.lbl")), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSameFile(label, c.second), c.same) << c.second.toStdString();
    EXPECT_FALSE(isSameFile(dir.file(QStringLiteral("missing.lbl")), dir.file(QStringLiteral("missing.lbl"))));
}
#endif

TEST(SaveFile, MessageKeepsTextAfterANul)
{
    const QString text = QStringLiteral("Cannot create file \"a.F") + QChar(0) + QStringLiteral("x.vbs\". Invalid name.");
    EXPECT_EQ(FileError(text).message(), text);
}

} // namespace
} // namespace strovex
