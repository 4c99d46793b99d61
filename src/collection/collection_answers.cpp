/*
 * Connects the Collection window to the index. It lists the question-field choices in chooser
 * order. It answers a question either through the store's full-text search or through whereUsed,
 * flattening each match into an AnswerRow. It runs the health check together with the scope its
 * report names, saves the HTML report, and formats the folder, summary and progress lines the
 * window shows.
 */
#include "collection/collection_answers.h"

#include "collection/questions.h"
#include "platform/files.h"
#include "tools/find_files.h"

namespace strovex {

// Built once on first call; its entries follow QuestionField's order, and answerQuestion takes a
// field's title from it.
const std::vector<QuestionFieldInfo> &questionFields()
{
    static const std::vector<QuestionFieldInfo> fields{
        {QuestionField::Printer, QStringLiteral("Printer")},
        {QuestionField::Font, QStringLiteral("Font")},
        {QuestionField::Variable, QStringLiteral("Variable")},
        {QuestionField::Picture, QStringLiteral("Picture")},
        {QuestionField::Database, QStringLiteral("Database")},
        {QuestionField::Function, QStringLiteral("Function")},
        {QuestionField::DependentFile, QStringLiteral("Dependent file")},
        {QuestionField::FullText, QStringLiteral("Full text")},
    };
    return fields;
}

std::vector<AnswerRow> answerQuestion(CollectionStore &store, QuestionField field, const QString &text, int limit)
{
    std::vector<AnswerRow> rows;
    // Blank or whitespace-only text returns no rows without calling the store.
    if (text.trimmed().isEmpty())
        return rows;
    if (field == QuestionField::FullText) {
        // Splits on spaces and drops empty parts, so "  red  label " searches ["red", "label"].
        // Each hit is moved into a row and keeps its own field text.
        for (SearchHit &hit : store.search(text.split(u' ', Qt::SkipEmptyParts), limit))
            rows.push_back({std::move(hit.path), std::move(hit.field), std::move(hit.item), std::move(hit.text)});
        return rows;
    }
    // The cast needs the first seven QuestionField values to equal UseKind's in order; the assert
    // checks only DependentFile's position, 6.
    static_assert(int(QuestionField::DependentFile) == int(UseKind::DependentFile), "the chooser lists UseKind first");
    const auto kind = UseKind(int(field));
    QString title;
    // Uses the chooser's title, such as "Dependent file", as the field column of each where-used
    // row.
    for (const QuestionFieldInfo &info : questionFields()) {
        if (info.field == field)
            title = info.title;
    }
    // One row per item of each matching label; the path is copied because several rows share it.
    for (WhereUsed &label : whereUsed(store, kind, text)) {
        for (WhereUsedItem &item : label.items)
            rows.push_back({label.path, title, std::move(item.item), std::move(item.value)});
    }
    return rows;
}

QString folderLine(const IndexedFolder &folder)
{
    return QStringLiteral("%1: refreshed %2%3")
        .arg(folder.path, indexTimeText(folder.refreshed),
             folder.reachable ? QString() : QStringLiteral(", not reachable on the last run"));
}

CollectionHealth checkCollection(CollectionStore &store, const std::vector<IndexedLabel> &labels,
                                 const MachineView &machine)
{
    CollectionHealth health;
    health.findings = checkLabels(labels, machine);
    // The scope names the store's location, its folders and how many labels were checked.
    health.scope = {store.location(), store.folders(), int(labels.size())};
    return health;
}

void saveCheckReportHtml(const QString &path, const CollectionHealth &health)
{
    // UTF-8 matches the charset the page declares.
    writeFileAtomically(path, checkReportHtml(health.findings, health.scope).toUtf8());
}

QString indexSummaryText(const IndexSummary &s, const std::function<QString(const QString &)> &shown)
{
    // The single-argument arg calls fill %1 to %8 in order: found, read, refused, failed,
    // unchanged, touched, moved, removed.
    QString text = QStringLiteral("%1 labels found: %2 read (%3 refused, %4 failed), %5 unchanged, %6 touched, "
                                  "%7 moved; %8 removed.\n")
                       .arg(s.found)
                       .arg(s.read)
                       .arg(s.refused)
                       .arg(s.failed)
                       .arg(s.unchanged)
                       .arg(s.touched)
                       .arg(s.moved)
                       .arg(s.removed);
    for (const QString &folder : s.unreachable)
        text += QStringLiteral("Folder \"%1\" is not reachable: its labels are kept and marked \"not seen\".\n")
                    .arg(shown(folder));
    for (const QString &path : s.skipped)
        text += skippedNameLine(shown(path)) + u'\n';
    return text;
}

QString indexProgressText(int done, int total)
{
    // A negative total means the count of labels is still unknown, and done is how many have been
    // found so far.
    if (total < 0)
        return QStringLiteral("Searching for labels: %1 found").arg(done);
    return QStringLiteral("Label %1 of %2").arg(done).arg(total);
}

} // namespace strovex
