#pragma once
// "Extract Scripts": the script functions of many labels written to ".vbs" files.

#include "tools/batch_dialog.h"

namespace strovex {

class TfrmGetScripts : public BatchDialog {
    Q_OBJECT
public:
    TfrmGetScripts(QWidget *parent, const QuillApp &connection);

protected:
    // A destination folder that does not exist: offers to create it first.
    bool readyToRun() override;
    void runClicked() override;

private:
    QLineEdit *edtPath = nullptr;
};

} // namespace strovex
