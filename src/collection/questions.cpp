/*
 * Answers where-used and inventory questions from the store. whereUsed takes the candidate rows
 * store.uses returns for a kind and pattern, checks each again with useMatches by that kind's
 * rule, and groups the hits by label path in natural order. inventoryRow and indexTimeText turn
 * stored labels and times into display text.
 */
#include "collection/questions.h"

#include "tools/find_files.h"

#include <QDateTime>

#include <algorithm>

namespace strovex {
namespace {

// An empty value never matches, whatever the pattern, so a lone "*" finds only fields that have
// text.
bool wholeMatches(const QString &pattern, const QString &value)
{
    return !value.isEmpty() && wildcardMatches(pattern, value);
}

// Matches the pattern anywhere in the value by wrapping it in stars: "Logo" is tried as "*Logo*",
// so a value such as "art\Logo.bmp" matches.
bool fragmentMatches(const QString &pattern, const QString &value)
{
    return !value.isEmpty() && wildcardMatches(QStringLiteral("*%1*").arg(pattern), value);
}

} // namespace

// Tries the row's values in order and stops at the first hit, whose text goes into `matched`;
// `matched` is left as it was when nothing matches. Kinds not named below, among them printer,
// font, variable and function, need the whole value.
bool useMatches(UseKind kind, const QString &pattern, const UseRow &row, QString &matched)
{
    for (qsizetype i = 0; i < row.values.size(); ++i) {
        const QString &value = row.values[i];
        bool hit = false;
        switch (kind) {
        case UseKind::Picture:
        case UseKind::DependentFile:
            hit = fragmentMatches(pattern, value);
            break;
        case UseKind::Database:
            // Name and table whole, the connection string by a fragment.
            hit = i < 2 ? wholeMatches(pattern, value) : fragmentMatches(pattern, value);
            break;
        default:
            hit = wholeMatches(pattern, value);
        }
        if (hit) {
            matched = value;
            return true;
        }
    }
    return false;
}

std::vector<WhereUsed> whereUsed(CollectionStore &store, UseKind kind, const QString &pattern)
{
    // These rows are only candidates: each is checked again below by the kind's rule, which also
    // picks the value shown, and a row whose values all fail is dropped.
    const std::vector<UseRow> rows = store.uses(kind, pattern);
    // `row` points into `rows`, which outlives every hit.
    struct Hit {
        const UseRow *row;
        QString matched;
    };
    std::vector<Hit> hits;
    for (const UseRow &row : rows) {
        QString matched;
        if (useMatches(kind, pattern, row, matched))
            hits.push_back({&row, std::move(matched)});
    }
    // In path order, a label's items in the order the store gave them; the
    // natural order is total, so one label's hits end up side by side.
    std::stable_sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        return compareNamesNaturally(a.row->path, b.row->path) < 0;
    });
    std::vector<WhereUsed> result;
    for (Hit &hit : hits) {
        // After the sort, hits of one path are adjacent, so a new entry starts only where the path
        // changes.
        if (result.empty() || result.back().path != hit.row->path)
            result.push_back({hit.row->path, {}});
        result.back().items.push_back({hit.row->item, std::move(hit.matched)});
    }
    return result;
}

InventoryRow inventoryRow(const IndexedLabel &label)
{
    const LabelContents &c = label.contents;
    InventoryRow row;
    row.path = label.path;
    row.title = c.info.Title;
    // Filled only when width or length has text; trimming drops the trailing space a missing unit
    // leaves, so width "100", length "50" and no unit give "100 x 50".
    if (!c.info.Width.isEmpty() || !c.info.Length.isEmpty())
        row.size = QStringLiteral("%1 x %2 %3").arg(c.info.Width, c.info.Length, c.info.Unit).trimmed();
    row.printer = c.info.Printer;
    row.objects = int(c.objects.size());
    row.variables = int(c.variables.size());
    row.databases = int(c.databases.size());
    row.functions = int(c.functions.size());
    row.indexed = label.indexed;
    row.state = labelStateName(label.state);
    if (!label.seen)
        row.state += QStringLiteral(", not seen");
    return row;
}

QString indexTimeText(qint64 msecsSinceEpoch)
{
    // Zero or a negative time means the label was never indexed.
    if (msecsSinceEpoch <= 0)
        return QStringLiteral("never");
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::UTC)
               .toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
        + QStringLiteral(" UTC");
}

} // namespace strovex
