#include "app/label_file_watcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSet>
#include <QTimer>

namespace strovex {

std::vector<int> pagesOfFiles(const QStringList &pagePaths, const QStringList &files)
{
    // One look at the disk per file: a run may hold thousands of them.
    QSet<QString> names;
    for (const QString &file : files) {
        names.insert(file);
        const QString canonical = QFileInfo(file).canonicalFilePath();
        if (!canonical.isEmpty())
            names.insert(canonical);
    }
    std::vector<int> pages;
    for (int i = 0; i < pagePaths.size(); ++i) {
        const QString canonical = QFileInfo(pagePaths[i]).canonicalFilePath();
        if (names.contains(pagePaths[i]) || (!canonical.isEmpty() && names.contains(canonical)))
            pages.push_back(i);
    }
    return pages;
}

LabelFileWatcher::LabelFileWatcher(QObject *parent)
    : QObject(parent), watcher_(new QFileSystemWatcher(this)), retry_(new QTimer(this))
{
    retry_->setInterval(kRetryMs);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &LabelFileWatcher::fileChanged);
    connect(retry_, &QTimer::timeout, this, &LabelFileWatcher::retryMissing);
}

LabelFileWatcher::Stamp LabelFileWatcher::stampOf(const QString &path)
{
    const QFileInfo info(path);
    if (!info.exists())
        return {};
    return {true, info.size(), info.lastModified()};
}

void LabelFileWatcher::loaded(const QString &path)
{
    stamps_.insert(path, stampOf(path));
    reported_.remove(path);
    // On the file the name leads to now, not on one it replaced.
    watcher_->removePath(path);
    watcher_->addPath(path);
}

void LabelFileWatcher::forget(const QString &path)
{
    stamps_.remove(path);
    reported_.remove(path);
    watcher_->removePath(path);
}

void LabelFileWatcher::fileChanged(const QString &path)
{
    const auto loadedAs = stamps_.constFind(path);
    if (loadedAs == stamps_.cend())
        return;
    // A save that replaces the file leaves the watch on the old file (still
    // there while someone holds it open, as the designer does): the name is
    // watched anew, on the file it names now, or looked for until it is back.
    const Stamp now = stampOf(path);
    watcher_->removePath(path);
    if (now.exists)
        watcher_->addPath(path);
    else if (!retry_->isActive())
        retry_->start();
    if (now == *loadedAs) {
        reported_.remove(path);
        return;
    }
    const auto last = reported_.constFind(path);
    if (last != reported_.cend() && *last == now)
        return;
    reported_.insert(path, now);
    emit changedOnDisk(path);
}

void LabelFileWatcher::retryMissing()
{
    bool missing = false;
    for (auto it = stamps_.cbegin(); it != stamps_.cend(); ++it) {
        if (watcher_->files().contains(it.key()))
            continue;
        if (QFileInfo::exists(it.key()))
            fileChanged(it.key());
        else
            missing = true;
    }
    if (!missing)
        retry_->stop();
}

} // namespace strovex
