#pragma once
// Notices when the file of an open label changes on disk. A path is watched
// from the moment its label was (re)loaded; changedOnDisk is emitted once the
// file differs from what was loaded then (size, modification time, presence),
// never for a load of our own that already shows the new contents.

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QFileSystemWatcher;
class QTimer;

namespace strovex {

// The indexes of `pagePaths` that name one of `files`: by the same text, or
// as the same existing file reached another way (a link, a relative name).
std::vector<int> pagesOfFiles(const QStringList &pagePaths, const QStringList &files);

class LabelFileWatcher : public QObject {
    Q_OBJECT
public:
    explicit LabelFileWatcher(QObject *parent = nullptr);

    // Starts watching `path` (again), taking the file as it is now as the
    // loaded state. Called after every load of the label.
    void loaded(const QString &path);
    // Stops watching `path`: no page shows it any more.
    void forget(const QString &path);
    QStringList watched() const { return stamps_.keys(); }

    // While a missing file is looked for again, in milliseconds.
    static constexpr int kRetryMs = 1000;

signals:
    void changedOnDisk(const QString &path);

private:
    struct Stamp {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        bool operator==(const Stamp &) const = default;
    };
    static Stamp stampOf(const QString &path);
    void fileChanged(const QString &path);
    void retryMissing();

    QFileSystemWatcher *watcher_;
    QTimer *retry_;
    QHash<QString, Stamp> stamps_;   // as loaded
    QHash<QString, Stamp> reported_; // as last reported changed
};

} // namespace strovex
