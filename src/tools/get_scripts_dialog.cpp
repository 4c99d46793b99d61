/*
 * Builds the "Extract Scripts" batch dialog from the shared batch dialog plus one destination path
 * row. Before a run, readyToRun checks that the destination folder exists and offers to create it.
 * The run then hands the listed files, the connection, that folder and the dialog's report to
 * runExtractScripts.
 */
#include "tools/get_scripts_dialog.h"

#include "tools/extract_scripts.h"
#include "ui/error_boundary.h"

#include <QLineEdit>
#include <QMessageBox>

namespace strovex {

TfrmGetScripts::TfrmGetScripts(QWidget *parent, const QuillApp &connection)
    : BatchDialog(parent, connection,
                  {QStringLiteral("Extract Scripts"), QStringLiteral("btnGetScripts"), QStringLiteral("Get scripts"),
                   QSize(467, 434), QString(),
                   QStringLiteral("Add label files for which you would like to get VB scripts from a folder and all "
                                  "its subfolders"),
                   false})
{
    edtPath = addPathRow(QStringLiteral("&Destination path:"), QStringLiteral("edtPath"), QStringLiteral("SpeedButton1"));
}

bool TfrmGetScripts::readyToRun()
{
    const QString destination = edtPath->text();
    if (!destinationMissing(destination))
        return true;
    // Yes is the default button, so Enter creates the folder. No returns false, and the folder is
    // neither created nor run against.
    const auto answer = QMessageBox::question(
        this, windowTitle(), QStringLiteral("The folder \"%1\" does not exist. Create it?").arg(destination),
        QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes);
    if (answer != QMessageBox::Yes)
        return false;
    createDestination(destination);
    return true;
}

void TfrmGetScripts::runClicked()
{
    // The busy cursor lasts for the whole extraction and is restored when runClicked returns.
    BusyCursor busy;
    runExtractScripts(files(), connection(), edtPath->text(), report(), runHooks());
}

} // namespace strovex
