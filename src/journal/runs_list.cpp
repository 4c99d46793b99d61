/*
 * Lists the runs kept under the runs folder and removes old ones. listRuns takes each subfolder
 * whose name passes isRunId, adds up the sizes of its files and reads its manifest. A run whose
 * manifest cannot be read is still listed, dated by its folder's last modification and carrying
 * the error text as its problem. pruneRuns works from that list and hands each run older than the
 * cutoff to removeRun, which takes the run's lock. sizeText formats a byte count for display.
 */
#include "journal/runs_list.h"

#include "journal/run_journal.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace strovex {
namespace {

qint64 folderSize(const QString &folder)
{
    qint64 size = 0;
    // Only the files directly in the folder are counted, with no subfolders, and symbolic links
    // are skipped so a link cannot add another file's size.
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    while (it.hasNext()) {
        it.next();
        size += it.fileInfo().size();
    }
    return size;
}

} // namespace

std::vector<RunSummary> listRuns(const QString &root)
{
    std::vector<RunSummary> runs;
    // A runs folder that is itself a link gives an empty list, just as runFolder refuses it.
    if (QFileInfo(root).isSymLink())
        return runs;
    const QFileInfoList folders =
        QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden, QDir::Name);
    for (const QFileInfo &info : folders) {
        if (!isRunId(info.fileName()))
            continue;
        RunSummary run;
        run.id = info.fileName();
        run.bytes = folderSize(info.filePath());
        try {
            const RunManifest manifest = readManifest(info.filePath());
            run.time = manifest.time;
            run.command = manifest.command;
            run.arguments = manifest.arguments;
            run.labels = manifest.labelsChanged();
            run.finished = manifest.finished;
        } catch (const JournalError &e) {
            run.time = info.lastModified().toUTC();
            run.problem = e.message();
        }
        runs.push_back(run);
    }
    // A stable sort puts the oldest first and keeps name order among runs with equal times.
    std::stable_sort(runs.begin(), runs.end(), [](const RunSummary &a, const RunSummary &b) { return a.time < b.time; });
    return runs;
}

PruneResult pruneRuns(const QString &root, int days, const QDateTime &now)
{
    PruneResult result;
    const QDateTime limit = now.addDays(-days);
    for (const RunSummary &run : listRuns(root)) {
        // A run is removed only when it is strictly older than now minus `days`; with days 30, a
        // run exactly 30 days old stays.
        if (run.time >= limit)
            continue;
        const QString folder = root + QLatin1Char('/') + run.id;
        // A run that removeRun refuses goes into inUse, and its bytes are not added to the freed
        // total.
        if (!removeRun(folder)) {
            result.inUse << run.id;
            continue;
        }
        ++result.removed;
        result.bytes += run.bytes;
    }
    return result;
}

QString sizeText(qint64 bytes)
{
    if (bytes < 1024)
        return QStringLiteral("%1 bytes").arg(bytes);
    const char *units[] = {"KB", "MB", "GB", "TB"};
    double value = double(bytes) / 1024;
    int unit = 0;
    // The loop stops at TB. Example: 1536 bytes gives 1.5 KB, and 1048576 gives 1.0 MB.
    while (value >= 1024 && unit < 3) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(value, 0, 'f', 1).arg(QLatin1String(units[unit]));
}

} // namespace strovex
