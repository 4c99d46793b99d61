/*
 * Carries out the three batch runs and the hook helpers the header declares. Each run walks the
 * file list, calls startFile before each label so the hooks see progress and can stop the run,
 * opens the label through the connection and changes it. Saving always goes keepBeforeSave, then
 * save, then tellSaved, so a journal copies the label's bytes before the designer writes and hears
 * the outcome after. tellDone gives one LabelOutcome per label that got past its start. Set
 * printer rewrites one pre-laid line per file with setLine; the other two runs only append log
 * lines.
 */
#include "tools/batch_runs.h"

#include "tools/whole_number.h"

#include <QFileInfo>

namespace strovex {
namespace {

// The prefix is added even when the designer's error text is empty.
QString details(const QuillApp &app)
{
    return QStringLiteral(" Details: ") + app.LastErrorText();
}

// Only A to Z are lowered, by adding 32: 'Q' (81) becomes 'q' (113). Every other character,
// accented letters included, is returned unchanged.
QChar foldAscii(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

// The save hook wins when set, as in a dry run where it only counts; otherwise the label saves
// itself.
bool save(const IQuillmark &label, const RunHooks &hooks)
{
    return hooks.save ? hooks.save(label) : label.Save();
}

// The text after "Error: " when the journal cannot keep the label's bytes:
// the label is then not saved.
std::optional<QString> keepBeforeSave(const QString &path, const RunHooks &hooks)
{
    // Without a beforeSave hook nothing is kept and the save may go ahead.
    if (!hooks.beforeSave)
        return std::nullopt;
    // Any reason vetoes the save; the path and the reason are joined into the text that follows
    // "Error: ".
    if (const std::optional<QString> reason = hooks.beforeSave(path))
        return QStringLiteral("Label \"%1\" was not saved: its copy for undo cannot be kept. %2").arg(path, *reason);
    return std::nullopt;
}

void tellSaved(const RunHooks &hooks, const QString &outcome)
{
    // Only saves that were attempted reach afterSave; a save the journal refused never does.
    if (hooks.afterSave)
        hooks.afterSave(outcome);
}

void tellDone(const RunHooks &hooks, LabelOutcome outcome)
{
    if (hooks.labelDone)
        hooks.labelDone(outcome);
}

// Log style: the save's line, or the journal's refusal. True when saved.
bool saveLogged(const QString &path, const IQuillmark &label, const QuillApp &app, const RunHooks &hooks,
                ReportSink &report)
{
    // A refusal returns before save and tellSaved are called, so the label on disk stays as it
    // was.
    if (const std::optional<QString> refused = keepBeforeSave(path, hooks)) {
        report.append(QStringLiteral("Error: ") + *refused);
        return false;
    }
    const bool saved = save(label, hooks);
    // The same line goes to the report and to afterSave, so a journal records exactly what the
    // user reads.
    const QString line = saved
        ? QStringLiteral("Done")
        : QStringLiteral("Error: ") + QStringLiteral("Label \"%1\" cannot be saved!").arg(path) + details(app);
    report.append(line);
    tellSaved(hooks, line);
    return saved;
}

} // namespace

QString stoppedLine(int done, int total)
{
    return QStringLiteral("Stopped by the user after %1 of %2 labels.").arg(done).arg(total);
}

bool startFile(const RunHooks &hooks, int index, int total, const QString &path, ReportSink &report)
{
    if (hooks.fileStarted)
        hooks.fileStarted(index, total, path);
    // The stop check follows fileStarted, so progress already names the skipped label; `index`
    // then equals the number of labels finished: stopping before the third of five gives "after 2
    // of 5".
    if (hooks.stopRequested && hooks.stopRequested()) {
        report.append(stoppedLine(index, total));
        return false;
    }
    return true;
}

void reportOpenRefusal(const QuillApp &app, const QString &path, ReportSink &report)
{
    const QString text = app.LastErrorText();
    // A reason line is added only when the designer gave a non-empty text.
    if (!text.isEmpty())
        report.reason(path, text);
}

RunHooks dryRunHooks(int &count)
{
    RunHooks hooks;
    // Both lambdas hold `count` by reference, so the int must outlive the hooks; save returns true
    // so the run logs success.
    hooks.save = [&count](const IQuillmark &) {
        ++count;
        return true;
    };
    hooks.writeFile = [&count](const QString &, const QByteArray &) { ++count; };
    return hooks;
}

RunHooks journalled(RunHooks hooks, RunJournal &journal)
{
    // Only the two save hooks are replaced; the others in `hooks` are kept. The journal is held by
    // reference, and its keep result becomes the veto text.
    hooks.beforeSave = [&journal](const QString &path) { return journal.keep(path); };
    hooks.afterSave = [&journal](const QString &outcome) { journal.saved(outcome); };
    return hooks;
}

QString trimControls(const QString &text)
{
    qsizetype begin = 0, end = text.size();
    // Every character with a code of 32 or less is dropped from each end: "  C:\pics\t" gives
    // "C:\pics", and an all-blank text gives an empty one.
    while (begin < end && text[begin].unicode() <= 32)
        ++begin;
    while (end > begin && text[end - 1].unicode() <= 32)
        --end;
    return text.mid(begin, end - begin);
}

qsizetype indexOfAsciiFolded(const QString &haystack, const QString &needle)
{
    // An empty needle gives -1 rather than 0, so an empty old path in runSetPaths matches no
    // picture.
    if (needle.isEmpty())
        return -1;
    // Tries each start position in turn and stops once the rest of the haystack is shorter than
    // the needle.
    for (qsizetype at = 0; at + needle.size() <= haystack.size(); ++at) {
        qsizetype k = 0;
        while (k < needle.size() && foldAscii(haystack[at + k]) == foldAscii(needle[k]))
            ++k;
        if (k == needle.size())
            return at;
    }
    return -1;
}

void runSetPrinter(const QStringList &files, const QuillApp &app, const QString &printer, ReportSink &report,
                   const RunHooks &hooks)
{
    // Resetting with the file list lays out one line per file, which setLine(i, ...) then
    // overwrites in place.
    report.reset(files);
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        if (!startFile(hooks, i, int(files.size()), path, report))
            return;
        IQuillmark label = app.OpenLabel(path);
        if (!label) {
            report.setLine(i, path + QStringLiteral(" - Error: Cannot open label."));
            reportOpenRefusal(app, path, report);
            tellDone(hooks, LabelOutcome::Error);
            continue;
        }
        // The printer is set and saved whether or not it differs, so every label that opens is
        // saved.
        label.SetPrinterName(printer);
        if (const std::optional<QString> refused = keepBeforeSave(path, hooks)) {
            report.setLine(i, path + QStringLiteral(" - Error: ") + *refused);
            tellDone(hooks, LabelOutcome::Error);
            continue;
        }
        const bool saved = save(label, hooks);
        const QString line = saved
            ? path + QStringLiteral(" - Done.")
            : path + QStringLiteral(" - Error: ") + QStringLiteral("Printer \"%1\" cannot be set!").arg(printer)
                + details(app);
        report.setLine(i, line);
        tellSaved(hooks, line);
        tellDone(hooks, saved ? LabelOutcome::Changed : LabelOutcome::Error);
    }
}

void runSetPaths(const QStringList &files, const QuillApp &app, const QString &oldPathTyped,
                 const QString &newPathTyped, ReportSink &report, const RunHooks &hooks)
{
    // The trimmed paths are used to match and replace; the typed new path appears only in
    // messages.
    const QString oldPath = trimControls(oldPathTyped);
    const QString newPath = trimControls(newPathTyped);
    report.reset({});
    // The loop walks a copy, so a change to the caller's list while the hooks run does not alter
    // it.
    const QStringList copy = files;
    for (int index = 0; index < copy.size(); ++index) {
        const QString &path = copy[index];
        if (!startFile(hooks, index, int(copy.size()), path, report))
            return;
        IQuillmark label = app.OpenLabel(path);
        if (!label) {
            report.append(QStringLiteral("Error: Cannot open label.") + details(app));
            tellDone(hooks, LabelOutcome::Error);
            continue;
        }
        report.append(QStringLiteral("Changing paths for graphics in \"%1\"").arg(path));
        bool changed = false;
        bool failed = false;
        int graphics = 0;
        const IObjectList objects = label.Objects();
        const int count = objects.Count();
        // Object items are numbered from 1 to Count().
        for (int i = 1; i <= count; ++i) {
            const IObjectItem object = objects.Item(i);
            if (!object || object.Kind() != ObjectKind::Graphics)
                continue;
            ++graphics;
            const QString picture = object.Contents();
            // Only the first match is replaced: picture "C:\OLD\a.png" with old "c:\old" and new
            // "D:\new" gives "D:\new\a.png".
            const qsizetype at = indexOfAsciiFolded(picture, oldPath);
            if (at < 0)
                continue;
            const QString newPicture = picture.left(at) + newPath + picture.mid(at + oldPath.size());
            report.append(QStringLiteral("Changing path from \"%1\" to \"%2\"").arg(picture, newPicture));
            // Only -1 counts as a refusal; any other result marks the label changed.
            if (object.SetFileName(newPicture) != -1) {
                changed = true;
                continue;
            }
            // The message depends on whether the new file exists on disk.
            const QString message = QFileInfo::exists(newPicture)
                ? QStringLiteral("Path \"%1\" cannot be set!").arg(newPathTyped)
                : QStringLiteral("Path \"%1\" cannot be set because file \"%2\" does not exist!")
                      .arg(newPathTyped, newPicture);
            report.append(QStringLiteral("Error: ") + message + details(app));
            failed = true;
        }
        if (graphics == 0)
            report.append(QStringLiteral("No graphics files found."));
        // A label is saved once, and only when at least one path changed; a label with one success
        // and one refusal is still saved but ends as Error.
        if (changed && !saveLogged(path, label, app, hooks, report))
            failed = true;
        report.append(QStringLiteral(" "));
        // Error outranks Changed, which outranks Unchanged.
        tellDone(hooks, failed ? LabelOutcome::Error : changed ? LabelOutcome::Changed : LabelOutcome::Unchanged);
    }
}

std::optional<SetVariableRequest> setVariableRequest(const QString &name, const QString &newLengthText)
{
    if (name.isEmpty())
        return std::nullopt;
    // Without a parsed length there is no request, so no run starts.
    const std::optional<int> length = parseWholeNumber(newLengthText);
    if (!length)
        return std::nullopt;
    return SetVariableRequest{name, *length};
}

void runSetVariableLength(const QStringList &files, const QuillApp &app, const SetVariableRequest &request,
                          ReportSink &report, const RunHooks &hooks)
{
    report.reset({});
    const QStringList copy = files;
    for (int index = 0; index < copy.size(); ++index) {
        const QString &path = copy[index];
        if (!startFile(hooks, index, int(copy.size()), path, report))
            return;
        report.append(QStringLiteral("Opening \"%1\"").arg(path));
        IQuillmark label = app.OpenLabel(path);
        if (!label) {
            report.append(QStringLiteral("Error: Cannot open label."));
            reportOpenRefusal(app, path, report);
            tellDone(hooks, LabelOutcome::Error);
            continue;
        }
        bool changed = false;
        const IVar variable = label.Variables().FindByName(request.name);
        if (variable) {
            const int length = variable.Length();
            // A variable that already has the requested length is neither changed nor saved.
            if (length != request.newLength) {
                report.append(QStringLiteral("Changing variable length for variable \"%1\" in \"%2\"")
                                  .arg(request.name, path));
                report.append(QStringLiteral("Old length: %1; New length: %2").arg(length).arg(request.newLength));
                variable.SetLength(request.newLength);
                changed = true;
            }
        } else {
            report.append(QStringLiteral("Variable \"%1\" does not exist\"").arg(request.name));
        }
        LabelOutcome outcome = LabelOutcome::Unchanged;
        if (changed) {
            report.append(QStringLiteral("Saving \"%1\"").arg(path));
            // Only a label whose variable length changed is saved; a failed or refused save turns
            // the outcome into Error.
            outcome = saveLogged(path, label, app, hooks, report) ? LabelOutcome::Changed : LabelOutcome::Error;
        } else {
            report.append(QStringLiteral("Done"));
        }
        report.append(QStringLiteral(" "));
        tellDone(hooks, outcome);
    }
}

} // namespace strovex
