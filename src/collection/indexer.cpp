#include "collection/indexer.h"

#include "platform/files.h"
#include "tools/find_files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <future>
#include <map>
#include <mutex>
#include <set>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace strovex {
namespace {

struct FoundFile {
    QString path;
    qint64 size = 0;
    qint64 modified = 0;
    QByteArray sha256; // computed when needed
};

struct Known {
    KnownLabel label;
    bool present = false; // found on disk in this run
};

struct KeptLabels {
    std::unordered_map<QString, Known> known;
    QStringList markSeen; // reachable folders with labels kept as "not seen"
};

struct Stamp {
    qint64 size = 0;
    qint64 modified = 0;
};

// The size and time of each file; 0 and 0 for one that is gone. Two threads
// share a long list: an unchanged run is mostly this, and most of a stat is
// the kernel's walk of the path, which runs side by side well.
std::vector<Stamp> stampsOf(const QStringList &files)
{
    std::vector<Stamp> stamps(std::size_t(files.size()));
    const auto take = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = from; i < to; ++i) {
            Stamp &stamp = stamps[std::size_t(i)];
            fileStamp(files[i], stamp.size, stamp.modified);
        }
    };
    constexpr qsizetype kShared = 512; // fewer: a thread costs more than it saves
    if (files.size() < kShared || std::thread::hardware_concurrency() < 2) {
        take(0, files.size());
    } else {
        const qsizetype half = files.size() / 2;
        std::future<void> other = std::async(std::launch::async, take, half, files.size());
        take(0, half);
        other.get();
    }
    return stamps;
}

// Stores the labels read on a thread of its own, in the order they were read,
// so that a label's commit runs while the designer reads the next one rather
// than after it. No other store call is made while it runs: the store is used
// by one thread at a time. A few labels wait at most, so memory stays flat.
class LabelWriter {
public:
    explicit LabelWriter(CollectionStore &store) : store_(store), thread_([this] { run(); }) {}
    LabelWriter(const LabelWriter &) = delete;
    LabelWriter &operator=(const LabelWriter &) = delete;

    // Leaving early (the reader threw): what was read is still written; the
    // store's own failure, if any, is not news worth hiding the first one.
    ~LabelWriter()
    {
        try {
            finish();
        } catch (...) {
        }
    }

    // Waits while the queue is full; throws what the store threw for an
    // earlier label (that label and every later one are not kept).
    void put(IndexedLabel label)
    {
        std::unique_lock<std::mutex> lock(mutex_);
        roomOrError_.wait(lock, [this] { return error_ || queue_.size() < kWaiting; });
        if (error_)
            std::rethrow_exception(error_);
        queue_.push_back(std::move(label));
        work_.notify_one();
    }

    // Writes every label put, then ends the thread; throws the store's failure.
    void finish()
    {
        if (thread_.joinable()) {
            {
                std::lock_guard<std::mutex> lock(mutex_);
                closing_ = true;
            }
            work_.notify_one();
            thread_.join();
        }
        if (error_)
            std::rethrow_exception(std::exchange(error_, nullptr));
    }

private:
    static constexpr std::size_t kWaiting = 8;

    void run()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        for (;;) {
            work_.wait(lock, [this] { return closing_ || !queue_.empty(); });
            if (queue_.empty())
                return; // closing, and all written
            IndexedLabel label = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            std::exception_ptr failed;
            try {
                store_.putLabel(label);
            } catch (...) {
                failed = std::current_exception();
            }
            lock.lock();
            if (failed) {
                error_ = failed;
                queue_.clear();
                roomOrError_.notify_all();
                return;
            }
            roomOrError_.notify_all();
        }
    }

    CollectionStore &store_;
    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable roomOrError_;
    std::deque<IndexedLabel> queue_;
    bool closing_ = false;
    std::exception_ptr error_;
    std::thread thread_; // last: starts once the members it uses are made
};

} // namespace

QString indexFolderPath(const QString &folder)
{
    return QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
}

QByteArray fileSha256(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file))
        return {};
    return hash.result().toHex();
}

IndexSummary indexFolders(CollectionStore &store, const QStringList &folders, const LabelReader &reader,
                          const IndexHooks &hooks)
{
    IndexSummary summary;
    QStringList reachable;
    for (const QString &given : folders) {
        const QString folder = indexFolderPath(given);
        if (!QFileInfo(folder).isDir()) {
            store.setSeen(folder, false);
            store.folderRefreshed({folder, 0, false});
            summary.unreachable << folder;
            continue;
        }
        reachable << folder;
    }

    // Every kept label below the reachable folders, read in one query a folder
    // on a thread of its own while this one walks the folders (the store has no
    // other user meanwhile), and looked up once a file: an unchanged run is one
    // walk, one read of the index and one stat a file.
    std::future<KeptLabels> keptLater = std::async(std::launch::async, [&store, reachable] {
        KeptLabels kept;
        for (const QString &folder : reachable) {
            bool unseen = false;
            for (KnownLabel &label : store.labelsUnder(folder)) {
                unseen = unseen || !label.seen;
                QString path = label.path;
                kept.known.emplace(std::move(path), Known{std::move(label), false});
            }
            if (unseen)
                kept.markSeen << folder;
        }
        return kept;
    });
    std::vector<QStringList> found(std::size_t(reachable.size()));
    for (qsizetype i = 0; i < reachable.size(); ++i) {
        FindFilesOptions search;
        search.skipped = [&](const QString &shown) { summary.skipped << shown; };
        search.progress = [&](int, int foundHere) {
            if (hooks.searching)
                hooks.searching(summary.found + foundHere);
            return !(hooks.stopRequested && hooks.stopRequested());
        };
        if (FindFiles(QStringLiteral("*.lbl"), reachable[i], search, found[std::size_t(i)]) < 0) {
            summary.stopped = true;
            return summary; // after the reading of the kept labels ended
        }
        summary.found += int(found[std::size_t(i)].size());
    }
    KeptLabels kept = keptLater.get();
    std::unordered_map<QString, Known> &known = kept.known;
    const QStringList &markSeen = kept.markSeen; // reachable folders with labels kept as "not seen"

    summary.found = 0;
    std::vector<FoundFile> pending; // new or changed: hashed, then moved, restamped or read
    std::unordered_set<QString> newPaths; // found, not kept: only for overlapping folders
    for (QStringList &files : found) {
        const std::vector<Stamp> stamps = stampsOf(files);
        for (qsizetype i = 0; i < files.size(); ++i) {
            QString &path = files[i];
            const auto keptHere = known.find(path);
            if (keptHere != known.end() ? std::exchange(keptHere->second.present, true)
                                        : !newPaths.insert(path).second)
                continue; // two overlapping folders
            ++summary.found;
            const Stamp stamp = stamps[std::size_t(i)]; // gone meanwhile: read, and refused then
            if (keptHere != known.end()) {
                const KnownLabel &label = keptHere->second.label;
                if (label.size == stamp.size && label.modified == stamp.modified && label.state != LabelState::Failed) {
                    ++summary.unchanged;
                    continue;
                }
            }
            pending.push_back(FoundFile{std::move(path), stamp.size, stamp.modified, {}});
        }
        files = {};
    }

    // Labels kept whose path is gone, by their bytes: where one turns up at a new path it moved.
    // In path order, so that which of two equal gone labels a new file takes is fixed.
    std::vector<const KnownLabel *> gone;
    for (const auto &[path, kept] : known) {
        if (!kept.present)
            gone.push_back(&kept.label);
    }
    std::sort(gone.begin(), gone.end(), [](const KnownLabel *a, const KnownLabel *b) { return a->path < b->path; });
    std::multimap<QByteArray, QString> goneBySha;
    for (const KnownLabel *label : gone) {
        if (label->state != LabelState::Failed)
            goneBySha.emplace(label->sha256, label->path);
    }
    std::set<QString> moved;
    std::vector<FoundFile> toRead;
    for (FoundFile &file : pending) {
        if (hooks.searching)
            hooks.searching(summary.found); // hashing a large new collection takes a while
        file.sha256 = fileSha256(file.path);
        const auto kept = known.find(file.path);
        if (kept != known.end()) {
            const KnownLabel &label = kept->second.label;
            if (!file.sha256.isEmpty() && label.sha256 == file.sha256 && label.state != LabelState::Failed) {
                store.restampLabel(file.path, file.size, file.modified);
                ++summary.touched;
                continue;
            }
        } else if (!file.sha256.isEmpty()) {
            const auto was = goneBySha.find(file.sha256);
            if (was != goneBySha.end()) {
                store.moveLabel(was->second, file.path, file.size, file.modified);
                moved.insert(was->second);
                goneBySha.erase(was);
                ++summary.moved;
                continue;
            }
        }
        toRead.push_back(std::move(file));
    }

    summary.toRead = int(toRead.size());
    if (summary.toRead) {
        LabelWriter writer(store);
        for (int i = 0; i < summary.toRead; ++i) {
            const FoundFile &file = toRead[std::size_t(i)];
            if (hooks.stopRequested && hooks.stopRequested()) {
                summary.stopped = true;
                writer.finish();
                if (i > 0)
                    store.settle();
                return summary;
            }
            if (hooks.labelStarted)
                hooks.labelStarted(i, summary.toRead, file.path);
            LabelReading reading = reader(file.path);
            IndexedLabel label;
            label.path = file.path;
            label.size = file.size;
            label.modified = file.modified;
            label.sha256 = file.sha256;
            label.indexed = QDateTime::currentMSecsSinceEpoch();
            label.state = reading.state;
            label.error = reading.error;
            label.contents = std::move(reading.contents);
            writer.put(std::move(label));
            ++summary.read;
            if (reading.state == LabelState::Refused)
                ++summary.refused;
            else if (reading.state == LabelState::Failed)
                ++summary.failed;
        }
        writer.finish();
    }

    for (const KnownLabel *label : gone) {
        if (!moved.count(label->path)) {
            store.removeLabel(label->path);
            ++summary.removed;
        }
    }
    // Written, moved and restamped labels are marked seen as they are stored:
    // only labels kept from an unreachable run need it, so an unchanged run
    // writes nothing but the folder's time.
    for (const QString &folder : markSeen)
        store.setSeen(folder, true);
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    for (const QString &folder : reachable)
        store.folderRefreshed({folder, now, true});
    if (summary.read)
        store.settle();
    return summary;
}

} // namespace strovex
