/*
 * Builds the "Set Variable" batch dialog with fields for a variable name and a new length, and
 * offers the journal. Each run first turns the two texts into a request with setVariableRequest.
 * Only when that gives a request does runSetVariableLength work over the listed files.
 */
#include "tools/set_variable_dialog.h"

#include "tools/batch_runs.h"

#include <QLineEdit>
#include <QPushButton>

namespace strovex {

TfrmSetVariable::TfrmSetVariable(QWidget *parent, const QuillApp &connection)
    : BatchDialog(parent, connection,
                  {QStringLiteral("Set Variable"), QStringLiteral("btnSet"), QStringLiteral("Set"), QSize(490, 520),
                   QString(), QString()})
{
    edtVariable = new QLineEdit(this);
    edtVariable->setObjectName(QStringLiteral("edtVariable"));
    addParameterRow(QStringLiteral("&Variable name:"), edtVariable);
    edtNewLength = new QLineEdit(this);
    edtNewLength->setObjectName(QStringLiteral("edtNewLength"));
    addParameterRow(QStringLiteral("&New length:"), edtNewLength);
    offerJournal();
}

void TfrmSetVariable::runClicked()
{
    const std::optional<SetVariableRequest> request = setVariableRequest(edtVariable->text(), edtNewLength->text());
    // Without a request nothing runs, and keepRunButtonOffAfterRun is not called, so the same
    // files can be run once the fields are corrected.
    if (!request)
        return;
    // Files must be added again before the next run, also after a run that failed.
    keepRunButtonOffAfterRun();
    runSetVariableLength(files(), connection(), *request, report(),
                         changingRunHooks(QStringLiteral("set-variable-length"),
                                          QStringList{edtVariable->text(), edtNewLength->text()} + files()));
}

} // namespace strovex
