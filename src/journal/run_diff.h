#pragma once
// A run's labels compared: each label's bytes before the run (the journal's
// copy) against the label file now.

#include "automation/designer.h"
#include "inspect/label_diff.h"

#include <QString>

#include <vector>

namespace strovex {

struct RunLabelComparison {
    QString path; // the label as the run named it
    LabelComparison comparison;
};

// Each label of run `id` under the journal folder `root`, once, in the run's
// order. The kept bytes are opened through `app` from a copy in a private
// temporary folder, never in place, under the label's file name; the folder
// is removed before this returns. A kept copy that is missing or damaged
// gives that label a failure. Throws JournalError when the run cannot be
// read at all (see runFolder and readManifest).
std::vector<RunLabelComparison> compareRun(const QuillApp &app, const QString &root, const QString &id);

} // namespace strovex
