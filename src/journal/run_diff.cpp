/*
 * Builds one comparison per distinct label path of the run, in manifest order. It locates the run
 * with runFolder and reads it with readManifest, checks the kept copy with keptBytes, writes that
 * copy into a temporary folder, and then compares it with the current file through
 * compareLabelFiles.
 */
#include "journal/run_diff.h"

#include "journal/run_journal.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

namespace strovex {

std::vector<RunLabelComparison> compareRun(const QuillApp &app, const QString &root, const QString &id)
{
    const QString folder = runFolder(root, id);
    const RunManifest manifest = readManifest(folder);
    std::vector<RunLabelComparison> result;
    QSet<QString> seen;
    for (const JournalEntry &entry : manifest.labels) {
        // A label the run saved twice: its first copy holds the bytes before the run.
        if (seen.contains(entry.path))
            continue;
        seen.insert(entry.path);
        RunLabelComparison &compared = result.emplace_back();
        compared.path = entry.path;
        // No bytes when the kept copy is a link, cannot be read, or its SHA-256 differs from the
        // recorded oldSha.
        const std::optional<QByteArray> kept = keptBytes(folder, entry);
        if (!kept) {
            compared.comparison.failure =
                QStringLiteral("The journal's copy of \"%1\" is damaged or missing.").arg(entry.path);
            continue;
        }
        // QTemporaryDir makes its folder readable by the user alone.
        QTemporaryDir temporary;
        const QString copy = temporary.path() + QLatin1Char('/') + QFileInfo(entry.path).fileName();
        QFile file(copy);
        // NewOnly refuses an existing file; a short write or a failed flush counts as failure, and
        // the entry keeps only its failure text.
        if (!temporary.isValid() || !file.open(QIODevice::WriteOnly | QIODevice::NewOnly)
            || file.write(*kept) != kept->size() || !file.flush()) {
            compared.comparison.failure =
                QStringLiteral("The journal's copy of \"%1\" cannot be put in a temporary folder.").arg(entry.path);
            continue;
        }
        // The copy is closed before compareLabelFiles opens it; `temporary` and the copy in it are
        // removed when this pass of the loop ends.
        file.close();
        compared.comparison = compareLabelFiles(app, copy, entry.path, entry.path);
    }
    return result;
}

} // namespace strovex
