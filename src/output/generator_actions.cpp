/*
 * Runs the two Tools-menu generators. Each asks a SaveDialogRunner for a path, writes the file and
 * hands it to the launcher. The runner is a parameter that defaults to runSaveDialog, so another
 * dialog can be put in its place. An empty path means the user cancelled: nothing is written and
 * the status text stays empty.
 */
#include "output/generator_actions.h"

#include "output/command_files.h"
#include "output/graphs.h"
#include "platform/launcher.h"
#include "platform/paths.h"
#include "platform/services.h"
#include "ui/save_dialog.h"

#include <QDir>
#include <QFileDialog>

namespace strovex {

QString runSaveDialog(QWidget *parent, const SaveDialogRequest &request)
{
    QFileDialog dialog(parent);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // No overwrite question is asked here.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(request.filters);
    addSuffixOfSelectedType(dialog, request.defaultSuffix);
    if (!request.proposedName.isEmpty())
        dialog.selectFile(request.proposedName);
    // A cancelled dialog, or one that returns no file, gives an empty path, which the callers take
    // as a cancel.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

SaveDialogRequest commandFileDialogRequest(const QString &lastChosenName)
{
    // Only JOB, XML and CSV are offered, but a typed name ending in ".dat" still reaches the DAT
    // writer through WriteCommandFile.
    return {{QStringLiteral("Quillmark Job File (*.job)"),
             QStringLiteral("Quillmark XML Command File (*.xml)"),
             QStringLiteral("Quillmark CSV Command File (*.csv)")},
            QStringLiteral("job"),
            lastChosenName};
}

SaveDialogRequest graphDialogRequest(const QString &labelFileName)
{
    return {{QStringLiteral("Dot File (*.dot)"),
             QStringLiteral("Directed Graph Markup Language File (*.dgml)")},
            QStringLiteral("dgml"),
            fileBaseName(labelFileName) + QStringLiteral(".dot")};
}

QString notOpenedText(const QString &path)
{
    return QStringLiteral("Written to \"%1\"; no program could open it.").arg(QDir::toNativeSeparators(path));
}

QString actToolsCreateJobFileExecute(QWidget *parent, const LabelHandles &view, QString &lastChosenName,
                                     const SaveDialogRunner &dialog)
{
    const QString path = dialog(parent, commandFileDialogRequest(lastChosenName));
    if (path.isEmpty())
        return {};
    // The name is kept before the write, so a write that throws still proposes the same name next
    // time.
    lastChosenName = path;
    WriteCommandFile(view, path);
    // The launcher is reached only when WriteCommandFile returned without throwing.
    return launcher().openInTextEditor(path) ? QString() : notOpenedText(path);
}

QString actToolsCreateGraphExecute(QWidget *parent, const LabelHandles &view, const QString &labelFileName,
                                   const SaveDialogRunner &dialog)
{
    const QString path = dialog(parent, graphDialogRequest(labelFileName));
    if (path.isEmpty())
        return {};
    // The extension check is case-sensitive, so "g.DOT" is written as DGML.
    if (isDotGraphPath(path))
        WriteDotGraph(view, path);
    else
        WriteDgmlGraph(view, path);
    return launcher().openWithAssociatedProgram(path) ? QString() : notOpenedText(path);
}

} // namespace strovex
