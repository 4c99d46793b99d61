#pragma once
// A temporary folder for one test, removed afterwards; tests never touch the home folder.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace strovex::test {

class TempDir {
public:
    TempDir();
    QString path() const { return dir_.path(); }
    QString file(const QString &name) const { return dir_.filePath(name); }
    // Copies a file into the folder and returns the copy's path.
    QString copy(const QString &source, const QString &name = {}) const;
    QString write(const QString &name, const QByteArray &bytes) const;
#ifndef _WIN32
    // A character device of /dev/zero's kind named `name` in this folder, where
    // the user may make one (root, as CI runs); else /dev/zero itself. A faulty
    // writer handed it as root then replaces this node, never the machine's.
    QString zeroDevice(const QString &name) const;
#endif

private:
    QTemporaryDir dir_;
};

QByteArray readAll(const QString &path);
// Copies every file below `from` (hidden ones too) to the same place below `to`, writable by its owner.
void copyTree(const QString &from, const QString &to);
QString samplePath(const QString &name);

} // namespace strovex::test
