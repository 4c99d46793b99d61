/*
 * Test helpers that place files in a TempDir, read them back, and locate the sample files. copy
 * and write put files into the folder with owner read and write permissions. readAll gives an
 * empty array when the file can't be opened. copyTree copies a folder's files with their layout,
 * and zeroDevice gives a character device path.
 */
#include "support/temp_dir.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace strovex::test {

TempDir::TempDir() = default;

QString TempDir::copy(const QString &source, const QString &name) const
{
    const QString target = file(name.isEmpty() ? QFileInfo(source).fileName() : name);
    // QFile::copy won't overwrite an existing file, so removing it first lets a repeated copy
    // replace it.
    QFile::remove(target);
    QFile::copy(source, target);
    QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QString TempDir::write(const QString &name, const QByteArray &bytes) const
{
    const QString target = file(name);
    // Parent folders are made so names with subfolders work.
    QDir().mkpath(QFileInfo(target).path());
    QFile f(target);
    // If opening fails, the path is still returned but nothing is written.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return target;
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString samplePath(const QString &name)
{
    // Absolute as a designer names an open label: on Windows with its drive.
    return QFileInfo(QStringLiteral(STROVEX_SAMPLES_DIR "/") + name).absoluteFilePath();
}

void copyTree(const QString &from, const QString &to)
{
    QDirIterator it(from, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // The path relative to from keeps the subfolder layout under to.
        const QString target = to + QLatin1Char('/') + QDir(from).relativeFilePath(path);
        QDir().mkpath(QFileInfo(target).path());
        QFile::copy(path, target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
    }
}

#ifndef _WIN32
QString TempDir::zeroDevice(const QString &name) const
{
    const QString node = file(name);
    // If the node can't be made, the system's /dev/zero path is returned instead.
    if (::mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 5)) == 0)
        return node;
    return QStringLiteral("/dev/zero");
}
#endif

} // namespace strovex::test
