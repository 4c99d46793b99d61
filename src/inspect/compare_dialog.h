#pragma once
// "Compare with...": the differences between a page's label and another
// label file, shown in a grid like the pages'. The comparison is made in the
// core before; the dialog only shows it.

#include "inspect/grid_pages.h"
#include "inspect/label_diff.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;

namespace strovex {

class DifferencesPage : public GridPage {
    Q_OBJECT
public:
    explicit DifferencesPage(QWidget *parent = nullptr);
    void showDifferences(std::vector<LabelDifference> differences);
    DifferenceGridModel &model() const { return static_cast<DifferenceGridModel &>(*gridModel()); }
};

class TfrmCompare : public QDialog {
    Q_OBJECT
public:
    TfrmCompare(QWidget *parent, const QString &leftPath, const QString &rightPath, LabelComparison comparison);

    DifferencesPage *differences() const { return page_; }

private:
    void showCurrent();

    DifferencesPage *page_ = nullptr;
    QPlainTextEdit *memLineDiff_ = nullptr;
};

} // namespace strovex
