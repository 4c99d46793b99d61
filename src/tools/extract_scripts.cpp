/*
 * Writes the script text of the script functions of many labels into one .vbs file per function,
 * with one report line per label. runExtractScripts opens each label through the designer, walks
 * its functions by 1-based index, names each target file with scriptFileName and writes it unless
 * that name was already written in this run or is one of the labels being read. A failure while
 * one function is examined becomes a skip note on that label's line, not the end of the run. The
 * sets of written names and label names span the whole run, so a clash between two labels is
 * caught too. destinationMissing and createDestination let a caller check for and make the target
 * folder before a run.
 */
#include "tools/extract_scripts.h"

#include "inspect/value_tables.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/script_text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <exception>

#include <optional>

namespace strovex {
namespace {

// Picks singular or plural wording: 0 gives "No script saved.", 1 gives "1 script saved." and 3
// gives "3 scripts saved.".
QString savedText(int saved)
{
    if (saved == 0)
        return QStringLiteral("No script saved.");
    if (saved == 1)
        return QStringLiteral("1 script saved.");
    return QStringLiteral("%1 scripts saved.").arg(saved);
}

// "Function "<name>" skipped: <reason>." (the function's number where its name
// could not be read).
QString skippedText(const QString &functionName, int number, QString reason)
{
    // A period is added only when missing, so a reason that already ends in one keeps a single
    // period.
    if (!reason.endsWith(u'.'))
        reason += u'.';
    // The name is null when Name() threw before assigning it; the line then shows the 1-based
    // function number, e.g. "Function 4 skipped: ...".
    const QString function = functionName.isNull() ? QString::number(number) : u'"' + functionName + u'"';
    return QStringLiteral("Function %1 skipped: %2").arg(function, reason);
}

// A lone surrogate as the replacement character: the name a POSIX system
// stores anyway, and one every Windows volume and file share can hold too.
QString withoutLoneSurrogates(QString name)
{
    // A valid high-low pair is stepped over as a whole; any other surrogate is replaced, including
    // a high surrogate in the last position, which has no partner to check.
    for (qsizetype i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        if (c.isHighSurrogate() && i + 1 < name.size() && name.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            name[i] = QChar::ReplacementCharacter;
    }
    return name;
}

} // namespace

bool destinationMissing(const QString &destination)
{
    // exists() follows links, so a link whose target is gone reports false; the isSymLink test
    // keeps such a link counted as something present rather than missing.
    return !destination.isEmpty() && !QFileInfo(destination).exists() && !QFileInfo(destination).isSymLink();
}

void createDestination(const QString &destination)
{
    // QDir::mkpath also returns true when the folder already exists, so only a real failure to
    // create it throws.
    if (!QDir().mkpath(destination))
        throw FileError(QStringLiteral("Cannot create folder \"%1\".").arg(destination));
}

QString scriptFileName(const QString &destination, const QString &labelPath, const QString &functionName)
{
    // Scans back to just after the last separator: for "C:/a/b.lbl" nameStart is 5, the folder is
    // "C:/a/" and the name is "b.lbl".
    qsizetype nameStart = labelPath.size();
    while (nameStart > 0 && !isPathSeparator(labelPath[nameStart - 1]))
        --nameStart;
    QString folder;
    if (destination.isEmpty()) {
        folder = labelPath.left(nameStart);
    } else {
        folder = withTrailingSeparator(destination);
    }
    QString base = labelPath.mid(nameStart);
    // Only the last extension goes: "x.tar.lbl" with the function "Main" gives "x.tar.Main.vbs"; a
    // name without a dot is kept whole.
    const qsizetype dot = base.lastIndexOf(u'.');
    if (dot >= 0)
        base.truncate(dot);
    return folder + base + u'.' + withoutLoneSurrogates(functionName) + QStringLiteral(".vbs");
}

void runExtractScripts(const QStringList &files, const QuillApp &app, const QString &destination,
                       ReportSink &report, const RunHooks &hooks)
{
    // Each input path gets its line at the same index i used by setLine below.
    report.reset(files);
    // Names written in this run: a later script of the same file name would
    // silently replace an earlier one.
    QSet<QString> written;
    // A script file named like one of the inputs would overwrite a label still to be read, so the
    // inputs' keys are reserved from the start.
    QSet<QString> labels;
    for (const QString &path : files)
        labels.insert(fileNameKey(path));
    for (int i = 0; i < files.size(); ++i) {
        const QString &path = files[i];
        // When startFile refuses, the run ends at once and the lines of this and later labels stay
        // as reset left them.
        if (!startFile(hooks, i, int(files.size()), path, report))
            return;
        IQuillmark label = app.OpenLabel(path);
        // An unopenable label gets its error line and the designer's refusal report; the remaining
        // labels are still processed.
        if (!label) {
            report.setLine(i, path + QStringLiteral(" - Error: Cannot open label."));
            reportOpenRefusal(app, path, report);
            continue;
        }
        int saved = 0;
        QStringList skipped;
        // Read once per label; only a failed read is tried again by the next function.
        std::optional<QString> labelFileName;
        IFunctionList functions = label.Functions();
        const int count = functions.Count();
        // The function list is 1-based; an empty item is passed over without a note.
        for (int j = 1; j <= count; ++j) {
            const IFunctionItem function = functions.Item(j);
            if (!function)
                continue;
            QString fileName, functionName, text;
            try {
                functionName = function.Name();
                // labelFileName stays empty after a failed read, so the next function tries again.
                if (!labelFileName)
                    labelFileName = label.FileName();
                fileName = scriptFileName(destination, *labelFileName, functionName);
                // Only functions whose kind text is the script kind produce text; any other
                // function leaves text empty and is passed over silently below.
                if (FunctionKindText(function) == visualBasicScriptText()) {
                    const QString script = function.Script();
                    // The first character of the script is dropped, so a script of one character
                    // or none yields no file.
                    if (script.size() > 1)
                        text = script.mid(1);
                }
            } catch (const std::exception &e) {
                // This function writes nothing; the others go on.
                skipped << skippedText(functionName, j, QString::fromUtf8(e.what()));
                continue;
            }
            if (text.isEmpty())
                continue;
            // Checked only once a script has text, so an odd name on a function that writes
            // nothing does not end the run; here it ends the whole run instead of being skipped.
            if (!isPlainFileName(functionName))
                throw FileError(QStringLiteral("Cannot create file \"%1\". The function name is not a valid file name.")
                                    .arg(fileName));
            const QString key = fileNameKey(fileName);
            // When the key is in both sets, the already-written reason is the one reported.
            if (written.contains(key) || labels.contains(key)) {
                const QString why = written.contains(key) ? QStringLiteral("the file \"%1\" was already written in this run")
                                                          : QStringLiteral("\"%1\" is one of the labels being read");
                skipped << skippedText(functionName, j, why.arg(fileName));
                continue;
            }
            const QByteArray bytes = scriptFileBytes(text);
            // A writeFile hook takes the place of the disk write; the name still counts as written
            // and the script as saved.
            if (hooks.writeFile)
                hooks.writeFile(fileName, bytes);
            else
                writeFileAtomically(fileName, bytes, LinkAtTarget::Refuse);
            written.insert(key);
            ++saved;
        }
        // A label with no skipped function and nothing saved keeps the line that reset gave it.
        if (!skipped.isEmpty())
            report.setLine(i, path + QStringLiteral(" - Error: ") + skipped.join(u' ') + u' ' + savedText(saved));
        else if (saved > 0)
            report.setLine(i, path + QStringLiteral(" - ") + savedText(saved));
    }
}

} // namespace strovex
