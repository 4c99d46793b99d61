/*
 * Restores the labels of a recorded run from the bytes its journal kept. undoRun takes the run's
 * lock, reads its manifest and walks the labels from the last kept to the first. For each label it
 * checks that the kept copy is intact, that the label's name still leads to the recorded target
 * and that the file is not already as before. A file changed since the run is left alone unless
 * forced. Before an existing file is overwritten, its current bytes go into a new journal of its
 * own with the command "undo", so the undo can itself be undone.
 */
#include "journal/undo.h"

#include "journal/run_journal.h"
#include "platform/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>

namespace strovex {
namespace {

// Whether the label's name still leads to the file the run changed; a link
// planted since (at the name or in a folder above it) makes it lead elsewhere.
bool leadsToTarget(const JournalEntry &entry)
{
    const QFileInfo label(entry.path);
    // When the file exists, its resolved path must equal the target recorded at the run.
    if (label.exists())
        return label.canonicalFilePath() == entry.target;
    // When the file is gone, the name must not be a dangling link, and its folder must resolve to
    // the target's folder, so the restore recreates the file where the run changed it.
    if (label.isSymLink())
        return false;
    return QFileInfo(label.absolutePath()).canonicalFilePath() == QFileInfo(entry.target).absolutePath();
}

} // namespace

UndoResult undoRun(const QString &root, const QString &id, const UndoOptions &options)
{
    const QString folder = runFolder(root, id);
    // The lock is held until the function returns, so no other run or undo can change this journal
    // while labels are restored from it.
    const std::unique_ptr<QLockFile> lock = lockRun(folder);
    if (!lock)
        throw JournalError(
            QStringLiteral("The run \"%1\" is in use by another run or undo; nothing was restored.").arg(id));
    const RunManifest manifest = readManifest(folder);

    UndoResult result;
    std::unique_ptr<RunJournal> journal;
    // Walking in reverse means that when the run kept one target more than once, the earliest copy
    // is written last, and the file ends as it was before the whole run.
    for (auto it = manifest.labels.rbegin(); it != manifest.labels.rend(); ++it) {
        const JournalEntry &entry = *it;
        const auto say = [&](const QString &text) { result.lines << entry.path + QStringLiteral(" - ") + text; };
        const auto refuse = [&](const QString &text) {
            say(text);
            ++result.notRestored;
        };
        // A recorded save that left the bytes unchanged needs nothing. An empty newSha means the
        // save was never recorded, so the label goes on to the checks.
        if (!entry.newSha.isEmpty() && entry.newSha == entry.oldSha) {
            say(QStringLiteral("not changed by the run; nothing to restore"));
            continue;
        }
        const std::optional<QByteArray> kept = keptBytes(folder, entry);
        if (!kept) {
            refuse(QStringLiteral("Error: the journal's copy is damaged or missing; not restored"));
            continue;
        }
        if (!leadsToTarget(entry)) {
            refuse(QStringLiteral("Error: the label's name now leads to another file; not restored"));
            continue;
        }
        const std::optional<QByteArray> current = QFileInfo::exists(entry.target) ? readBytes(entry.target)
                                                                                   : std::optional<QByteArray>();
        // A file that exists but cannot be read is refused rather than overwritten without its
        // bytes being kept. A missing file gets an empty currentSha, which differs from a recorded
        // hex digest, so it is restored.
        if (QFileInfo::exists(entry.target) && !current) {
            refuse(QStringLiteral("Error: the label cannot be read; not restored"));
            continue;
        }
        const QByteArray currentSha = current ? sha256Hex(*current) : QByteArray();
        if (currentSha == entry.oldSha) {
            say(QStringLiteral("as before the run; nothing to restore"));
            continue;
        }
        // A save the run did not get to record counts as the run's own.
        const bool changedSince = !entry.newSha.isEmpty() && currentSha != entry.newSha;
        if (changedSince && !options.force) {
            refuse(QStringLiteral("changed since the run; not restored"));
            continue;
        }
        // A dry run counts what would be restored without making a journal or touching any file.
        if (options.dryRun) {
            say(changedSince ? QStringLiteral("changed since the run; would be restored")
                             : QStringLiteral("would be restored"));
            ++result.restored;
            continue;
        }
        // The undo journal is made only when an existing file's bytes must be kept. A file
        // recreated from nothing has no bytes to keep and no entry, which is why saved() is called
        // only when current holds bytes.
        if (current) {
            if (!journal) {
                QStringList arguments{id};
                if (options.force)
                    arguments << QStringLiteral("--force");
                journal = std::make_unique<RunJournal>(root, QStringLiteral("undo"), arguments);
            }
            if (const std::optional<QString> reason = journal->keep(entry.target, current)) {
                refuse(QStringLiteral("Error: its bytes now cannot be kept for undo; not restored. ") + *reason);
                continue;
            }
        }
        if (const std::optional<QString> reason = replaceFile(entry.target, *kept, LinkAtTarget::RefuseOnPath)) {
            const QString line = QStringLiteral("Error: cannot be restored. ") + *reason;
            // Even a failed replace records its outcome, so the bytes kept just before have a
            // matching record line.
            if (current)
                journal->saved(line);
            refuse(line);
            continue;
        }
        const QString line = changedSince ? QStringLiteral("changed since the run; restored") : QStringLiteral("restored");
        if (current)
            journal->saved(entry.path + QStringLiteral(" - ") + line);
        say(line);
        ++result.restored;
    }
    if (journal) {
        // The id is taken before finish(), so the caller can name the undo's own run.
        result.journalId = journal->id();
        journal->finish();
    }
    return result;
}

QString restoredLine(const UndoResult &result)
{
    // For example, 1 gives "Restored 1 label." and 0 gives "Restored 0 labels.".
    return QStringLiteral("Restored %1 %2.")
        .arg(result.restored)
        .arg(result.restored == 1 ? QStringLiteral("label") : QStringLiteral("labels"));
}

} // namespace strovex
