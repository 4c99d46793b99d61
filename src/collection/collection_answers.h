#pragma once
// What the app's Collection window asks of the index and shows: one answer
// row per match of a where-used or full-text question, the folders' lines,
// the health check's report. The window only collects input and shows these.

#include "collection/check_report.h"
#include "collection/collection_store.h"
#include "collection/health_check.h"
#include "collection/indexer.h"

#include <QString>

#include <functional>
#include <vector>

namespace strovex {

// The field chooser's choices, in its order.
enum class QuestionField { Printer, Font, Variable, Picture, Database, Function, DependentFile, FullText };
struct QuestionFieldInfo {
    QuestionField field;
    QString title; // "Printer", ..., "Full text"
};
const std::vector<QuestionFieldInfo> &questionFields();

// One match: the label, what kind of thing matched (the field's title, or the
// full-text field), the object, variable, ... and the text that matched.
struct AnswerRow {
    QString path;
    QString field;
    QString item;
    QString text;
};
// Where-used rows sorted naturally by path, or full-text hits best first
// (the words of `text`, at most `limit` hits). An empty question has no answer.
std::vector<AnswerRow> answerQuestion(CollectionStore &store, QuestionField field, const QString &text,
                                      int limit = 1000);

// "/srv/labels: refreshed 2026-12-11 09:30:05 UTC", ", not reachable on the last run" where so.
QString folderLine(const IndexedFolder &folder);

// The health check over every indexed label, and the scope its report names.
struct CollectionHealth {
    std::vector<Finding> findings;
    ReportScope scope;
};
CollectionHealth checkCollection(CollectionStore &store, const std::vector<IndexedLabel> &labels,
                                 const MachineView &machine);

// Writes the HTML report to `path` whole or not at all; throws FileError.
void saveCheckReportHtml(const QString &path, const CollectionHealth &health);

// "N labels found: N read (N refused, N failed), ...", a line each, then one
// line per folder not reachable and per label file passed over for its name,
// each path as `shown` writes it on one line.
QString indexSummaryText(const IndexSummary &summary, const std::function<QString(const QString &)> &shown);

// "Label 3 of 10"; "Searching for labels: N found" before the labels are known.
QString indexProgressText(int done, int total);

} // namespace strovex
