#pragma once
// Two labels compared part by part, as the label view shows them: the Label
// Info fields, the objects, variables, databases and functions matched by
// name and compared field by field (scripts as unified line diffs), the fonts
// and dependent files as sets. Pure: the designer reads come before.

#include "automation/designer.h"
#include "inspect/grid_model.h"
#include "inspect/label_contents.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace strovex {

enum class DifferenceKind {
    Changed,   // a field of an item both labels have
    OnlyLeft,  // an item of the left label only
    OnlyRight, // an item of the right label only
};

struct LabelDifference {
    LabelPart part = LabelPart::LabelInfo;
    DifferenceKind kind = DifferenceKind::Changed;
    QString name;  // the object, variable, ..., font or file; empty for Label Info
    QString field; // the field's caption or column title; empty for an item on one side
    QString left;  // the texts as the view shows them
    QString right;
    QString lineDiff; // a script's hunks; empty for any other field

    bool operator==(const LabelDifference &) const = default;
};

// Differences in the pages' order; within a page by name in the grids' text
// order (an item whose name occurs twice is matched with the same
// occurrence on the other side), then by field in the page's column order.
// Empty when the labels show the same.
std::vector<LabelDifference> compareLabelContents(const LabelContents &left, const LabelContents &right);

// What a side shows for the item: its text, or "absent"/"present" for an
// item one label lacks.
QString leftText(const LabelDifference &difference);
QString rightText(const LabelDifference &difference);
// "changed", "removed" (left only) or "added" (right only).
QString kindName(DifferenceKind kind);

// Two label files compared through one designer: both are open at once and
// released before it returns. `failure` holds the text that says why a
// label could not be opened or read; the differences are then empty.
struct LabelComparison {
    QString failure;
    std::vector<LabelDifference> differences;
};
// `leftShownAs`: the file the left one is a copy of, in a folder of its own
// under the same name; its path and folder in the left label's texts are read
// as the original's, so relative paths compare as they would in place.
LabelComparison compareLabelFiles(const QuillApp &app, const QString &leftPath, const QString &rightPath,
                                  const QString &leftShownAs = {});

// The same with the left label already open (a page's): it is read through
// `left` again, so the comparison sees what the designer holds now.
LabelComparison compareLabelWithFile(const QuillApp &app, const LabelHandles &left, const QString &leftPath,
                                     const QString &rightPath);

// The differences as a grid: Member, Name, Field, Left, Right.
using DifferenceGridModel = RowGridModel<LabelDifference>;
std::unique_ptr<DifferenceGridModel> createDifferenceGridModel(QObject *parent = nullptr);

} // namespace strovex
