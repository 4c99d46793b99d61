/*
 * Shows a comparison made beforehand: the two paths, a one-line result, a grid of the differences
 * and a read-only pane. The grid's selection model drives showCurrent, which fills the pane from
 * the row under the cursor. DifferencesPage passes its model to GridPage, which takes it as a
 * child and owns it from then on.
 */
#include "inspect/compare_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace strovex {

DifferencesPage::DifferencesPage(QWidget *parent)
    : GridPage("ttbsDifferences", "lblDifferences", "&Differences:", "vstDifferences",
               createDifferenceGridModel().release(), parent)
{
}

void DifferencesPage::showDifferences(std::vector<LabelDifference> differences)
{
    // setRows resets the model and sorts by the current sort column; fitColumns then measures
    // every row's text for the column widths.
    model().setRows(std::move(differences));
    fitColumns();
}

TfrmCompare::TfrmCompare(QWidget *parent, const QString &leftPath, const QString &rightPath,
                         LabelComparison comparison)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCompare"));
    setWindowTitle(QStringLiteral("Compare"));
    resize(820, 520);
    auto *layout = new QVBoxLayout(this);
    auto *left = new QLabel(QStringLiteral("Left: ") + leftPath, this);
    left->setObjectName(QStringLiteral("lblLeft"));
    auto *right = new QLabel(QStringLiteral("Right: ") + rightPath, this);
    right->setObjectName(QStringLiteral("lblRight"));
    auto *result = new QLabel(this);
    result->setObjectName(QStringLiteral("lblResult"));
    result->setWordWrap(true);
    // Plain text, so a path or failure message holding < or & shows as written.
    for (QLabel *label : {left, right, result}) {
        label->setTextFormat(Qt::PlainText);
        layout->addWidget(label);
    }
    const std::size_t count = comparison.differences.size();
    // A failure message wins over the count; CR LF pairs become single line breaks. Otherwise 1
    // gives "1 difference." and 3 gives "3 differences.".
    if (!comparison.failure.isEmpty())
        result->setText(QString(comparison.failure).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    else if (count == 0)
        result->setText(QStringLiteral("The labels are identical."));
    else
        result->setText(QStringLiteral("%1 difference%2.").arg(count).arg(count == 1 ? QString() : QStringLiteral("s")));

    page_ = new DifferencesPage(this);
    // The differences are moved here, so count has to be read above, before this line empties
    // them.
    page_->showDifferences(std::move(comparison.differences));
    layout->addWidget(page_, 3);
    memLineDiff_ = new QPlainTextEdit(this);
    memLineDiff_->setObjectName(QStringLiteral("memLineDiff"));
    memLineDiff_->setReadOnly(true);
    memLineDiff_->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(memLineDiff_, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto *close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(close);
    layout->addLayout(buttons);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    // currentChanged fires whenever the current row moves, by mouse or keyboard, and the pane
    // follows it.
    connect(page_->view()->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrmCompare::showCurrent);
}

// The current row's script diff, or its two texts in full (a cell shows one line).
void TfrmCompare::showCurrent()
{
    const QModelIndex current = page_->view()->currentIndex();
    // With no current row the pane is emptied rather than left showing an earlier row.
    if (!current.isValid()) {
        memLineDiff_->clear();
        return;
    }
    // current.row() is a display position; rowAt maps it through the sort order to the stored row.
    const LabelDifference &d = page_->model().rowAt(current.row());
    memLineDiff_->setPlainText(!d.lineDiff.isEmpty()
                                   ? d.lineDiff
                                   : QStringLiteral("Left:\n%1\n\nRight:\n%2").arg(leftText(d), rightText(d)));
}

} // namespace strovex
