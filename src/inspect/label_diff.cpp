/*
 * Compares two LabelContents by turning each page into Items: a name plus (title, text) pairs, as
 * the grids would show them. Each page's items are keyed by name and by occurrence, and the two
 * sorted key sets are walked together. This gives OnlyLeft and OnlyRight items, and Changed
 * entries field by field for items on both sides. compareLabelFiles and compareLabelWithFile first
 * open and read the labels, turning designer and allocation failures into failure text that stops
 * the comparison. The file also holds the texts for difference kinds and sides, and the columns of
 * the difference grid.
 */
#include "inspect/label_diff.h"

#include "automation/designer_session.h"
#include "inspect/label_info.h"
#include "inspect/label_rows.h"
#include "inspect/line_diff.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <map>
#include <new>
#include <utility>

namespace strovex {
namespace {

// One row of a page as the comparison sees it: its name and its fields in
// the page's column order, each as the view shows it.
struct Item {
    QString name;
    // compareItems pairs these by position, not by title. Both sides must list the same titles in
    // the same order.
    std::vector<std::pair<QString, QString>> fields;
};

// The rows of a grid by its columns (column 0 is the name), plus the fields
// the view shows elsewhere (the database properties, the script viewer).
template<class Row>
std::vector<Item> gridItems(std::unique_ptr<RowGridModel<Row>> grid, const std::vector<Row> &rows,
                            const std::vector<std::pair<QString, QString Row::*>> &more = {})
{
    // The rows are put into the model so that cellText gives each cell as the grid formats it.
    // Rows are then read back in the model's own order through rowCount and rowAt.
    grid->setRows(rows);
    std::vector<Item> items;
    for (int r = 0; r < grid->rowCount(); ++r) {
        Item item{grid->cellText(r, 0), {}};
        // Starts at column 1 because column 0 is the name, already kept in item.name.
        for (int c = 1; c < int(grid->columns().size()); ++c)
            item.fields.emplace_back(grid->columns()[std::size_t(c)].title, grid->cellText(r, c));
        const Row &row = grid->rowAt(r);
        // Extra fields from `more` come after every column. Their position in `fields` is
        // therefore the column count plus their index in `more`.
        for (const auto &[title, member] : more)
            item.fields.emplace_back(title, row.*member);
        items.push_back(std::move(item));
    }
    return items;
}

// Fonts and dependent files become bare names with no fields. Comparing them only reports an entry
// present on one side.
std::vector<Item> setItems(const QStringList &entries)
{
    std::vector<Item> items;
    for (const QString &entry : entries)
        items.push_back({entry, {}});
    return items;
}

// Used both as the field title in partsOf and as the test in compareItems. Only the Functions
// Script field gets a line diff.
const QString kScript = QStringLiteral("Script");

std::vector<std::pair<LabelPart, std::vector<Item>>> partsOf(const LabelContents &c)
{
    // Label Info becomes a single item with an empty name. Both sides then key to ("", 0) and
    // always match, and their fields are compared one by one.
    Item info;
    for (const LabelInfoField &field : LabelInfoFields(c.info))
        info.fields.emplace_back(LabelInfoFieldName(field), LabelInfoFieldValue(field));
    // compareParts pairs the two sides' parts by index. Both sides must come from this function,
    // so they have the same seven parts in the same order.
    return {
        {LabelPart::LabelInfo, {info}},
        {LabelPart::Objects, gridItems(createObjectGridModel(), c.objects)},
        {LabelPart::Variables, gridItems(createVariableGridModel(), c.variables)},
        {LabelPart::Databases,
         gridItems(createDatabaseGridModel(), c.databases,
                   {{QStringLiteral("Order Field"), &TDatabaseRow::OrderField},
                    {QStringLiteral("Input Variables"), &TDatabaseRow::InputVariables},
                    {QStringLiteral("Output Variables"), &TDatabaseRow::OutputVariables},
                    {QStringLiteral("SQL"), &TDatabaseRow::SQL},
                    {QStringLiteral("Connection String"), &TDatabaseRow::ConnectionString}})},
        {LabelPart::Functions, gridItems(createFunctionGridModel(), c.functions, {{kScript, &TFunctionRow::Script}})},
        {LabelPart::Fonts, setItems(c.fonts)},
        {LabelPart::DependentFiles, setItems(c.files)},
    };
}

// Items keyed by name and occurrence of that name, in the grids' text order.
using Keyed = std::map<std::pair<QString, int>, const Item *, bool (*)(const std::pair<QString, int> &,
                                                                       const std::pair<QString, int> &)>;

bool keyLess(const std::pair<QString, int> &a, const std::pair<QString, int> &b)
{
    // The grid's text order decides first. The exact comparison only separates names that this
    // order rates equal, so two different names never share a key. The occurrence number comes
    // last.
    const int byText = compareGridTexts(a.first, b.first);
    if (byText != 0)
        return byText < 0;
    // Names the grid order folds together stay apart.
    const int exact = QString::compare(a.first, b.first);
    return exact != 0 ? exact < 0 : a.second < b.second;
}

Keyed keyed(const std::vector<Item> &items)
{
    Keyed result(keyLess);
    // Counts how often each exact name has been seen so far. For names A, B, A the keys are (A,0),
    // (B,0), (A,1), so the second A on one side meets the second A on the other. The map points
    // into `items`, which must outlive it.
    std::map<QString, int> seen;
    for (const Item &item : items)
        result.emplace(std::make_pair(item.name, seen[item.name]++), &item);
    return result;
}

void compareItems(LabelPart part, const Item &left, const Item &right, std::vector<LabelDifference> &out)
{
    // Both sides come from one column set; a field missing on one side reads empty.
    for (std::size_t i = 0; i < std::max(left.fields.size(), right.fields.size()); ++i) {
        // The title comes from whichever side has field i. If only the right side has it, `a`
        // holds right's text, so aText below replaces it with empty. Example: left has 3 fields
        // and right has 2, so field 2 is compared with "" on the right.
        const auto &[title, a] = i < left.fields.size() ? left.fields[i] : right.fields[i];
        const QString b = i < right.fields.size() ? right.fields[i].second : QString();
        const QString aText = i < left.fields.size() ? a : QString();
        // Equal texts give no entry, so identical items add nothing to `out`.
        if (aText == b)
            continue;
        // Both sides' texts are recorded. The name always comes from the left item, since keys
        // match only on equal exact names.
        LabelDifference d{part, DifferenceKind::Changed, left.name, title, aText, b, {}};
        if (part == LabelPart::Functions && title == kScript)
            d.lineDiff = unifiedLineDiff(aText, b);
        out.push_back(std::move(d));
    }
}

// Every `from` in the texts becomes `to`.
void replaceInTexts(std::vector<std::pair<LabelPart, std::vector<Item>>> &parts, const QString &from,
                    const QString &to)
{
    // QString::replace changes every occurrence, in item names as well as field texts.
    for (auto &[part, items] : parts) {
        for (Item &item : items) {
            item.name.replace(from, to);
            for (auto &field : item.fields)
                field.second.replace(from, to);
        }
    }
}

std::vector<LabelDifference> compareParts(const std::vector<std::pair<LabelPart, std::vector<Item>>> &left,
                                          const std::vector<std::pair<LabelPart, std::vector<Item>>> &right)
{
    std::vector<LabelDifference> out;
    // Right's parts are indexed with the same p, which relies on both vectors coming from partsOf.
    for (std::size_t p = 0; p < left.size(); ++p) {
        const LabelPart part = left[p].first;
        const Keyed a = keyed(left[p].second);
        const Keyed b = keyed(right[p].second);
        auto ia = a.begin();
        auto ib = b.begin();
        // This is a merge of two sorted maps: the smaller key is reported as one-sided, and equal
        // keys are compared. Example: left (A,0),(C,0) and right (B,0),(C,0) give A removed, B
        // added, then C field by field.
        while (ia != a.end() || ib != b.end()) {
            // When ib is at the end, the loop condition guarantees ia is not, so ia can be
            // dereferenced.
            if (ib == b.end() || (ia != a.end() && keyLess(ia->first, ib->first))) {
                out.push_back({part, DifferenceKind::OnlyLeft, ia->second->name, {}, {}, {}, {}});
                ++ia;
            } else if (ia == a.end() || keyLess(ib->first, ia->first)) {
                out.push_back({part, DifferenceKind::OnlyRight, ib->second->name, {}, {}, {}, {}});
                ++ib;
            } else {
                compareItems(part, *ia->second, *ib->second, out);
                ++ia;
                ++ib;
            }
        }
    }
    return out;
}

// Reads an open label; the failure text when it cannot be.
QString readOpened(const LabelHandles &handles, const QString &path, LabelContents &contents)
{
    try {
        readLabelContents(handles, contents);
    } catch (const AutomationError &e) {
        return QStringLiteral("File \"%1\" cannot be read!\r\n\r\n").arg(path) + toQString(e.text());
    } catch (const std::bad_alloc &) {
        // Reset so that the partial read's memory is released before the error text is built.
        contents = {};
        return LabelTooLargeError::text(path);
    }
    return {};
}

// Opens and reads `path`, holding the label in `label`; the failure text when it cannot be.
QString readLabel(const QuillApp &app, const QString &path, IQuillmark &label, LabelContents &contents)
{
    try {
        // A failed open returns its own failure text without throwing. The label then stays in the
        // caller's IQuillmark, so it is still open while it is read and until the caller releases
        // it.
        OpenedLabel opened = openLabel(app, path);
        if (!opened)
            return opened.failure;
        label = std::move(opened.label);
        return readOpened(LabelHandles::fromLabel(label), path, contents);
    } catch (const std::bad_alloc &) {
        return LabelTooLargeError::text(path);
    }
}

} // namespace

std::vector<LabelDifference> compareLabelContents(const LabelContents &left, const LabelContents &right)
{
    return compareParts(partsOf(left), partsOf(right));
}

QString kindName(DifferenceKind kind)
{
    switch (kind) {
    case DifferenceKind::Changed: return QStringLiteral("changed");
    case DifferenceKind::OnlyLeft: return QStringLiteral("removed");
    case DifferenceKind::OnlyRight: return QStringLiteral("added");
    }
    return {};
}

QString leftText(const LabelDifference &d)
{
    switch (d.kind) {
    case DifferenceKind::Changed: return d.left;
    case DifferenceKind::OnlyLeft: return QStringLiteral("present");
    case DifferenceKind::OnlyRight: return QStringLiteral("absent");
    }
    return {};
}

QString rightText(const LabelDifference &d)
{
    switch (d.kind) {
    case DifferenceKind::Changed: return d.right;
    case DifferenceKind::OnlyLeft: return QStringLiteral("absent");
    case DifferenceKind::OnlyRight: return QStringLiteral("present");
    }
    return {};
}

LabelComparison compareLabelFiles(const QuillApp &app, const QString &leftPath, const QString &rightPath,
                                  const QString &leftShownAs)
{
    LabelComparison result;
    // Both labels open at once; the handles go before the designer is let go.
    IQuillmark leftLabel, rightLabel;
    LabelContents left, right;
    // The right label is opened only when the left one was read. A failure on the left leaves
    // rightLabel empty.
    result.failure = readLabel(app, leftPath, leftLabel, left);
    if (result.failure.isEmpty())
        result.failure = readLabel(app, rightPath, rightLabel, right);
    // Released on both success and failure, before anything returns. The comparison below works on
    // the read contents only.
    leftLabel = {};
    rightLabel = {};
    if (!result.failure.isEmpty())
        return result;
    auto leftParts = partsOf(left);
    // Only the left texts are rewritten, and only when `leftShownAs` is given. The four pairs
    // replace the full file path and then the folder, each with forward slashes and with native
    // separators. Example: a copy at C:/tmp/x/a.lbl shown as D:/labels/a.lbl turns "C:\tmp\x" into
    // "D:\labels".
    if (!leftShownAs.isEmpty()) {
        const QFileInfo copy(leftPath), original(leftShownAs);
        for (const auto &[from, to] :
             {std::pair{copy.absoluteFilePath(), original.absoluteFilePath()},
              std::pair{QDir::toNativeSeparators(copy.absoluteFilePath()),
                        QDir::toNativeSeparators(original.absoluteFilePath())},
              std::pair{copy.absolutePath(), original.absolutePath()},
              std::pair{QDir::toNativeSeparators(copy.absolutePath()), QDir::toNativeSeparators(original.absolutePath())}}) {
            // Pairs whose two texts are already equal are skipped, because replacing them would
            // change nothing.
            if (from != to)
                replaceInTexts(leftParts, from, to);
        }
    }
    result.differences = compareParts(leftParts, partsOf(right));
    return result;
}

LabelComparison compareLabelWithFile(const QuillApp &app, const LabelHandles &left, const QString &leftPath,
                                     const QString &rightPath)
{
    LabelComparison result;
    LabelContents leftContents, rightContents;
    // The left label is read again through the handles it already has. Its path is used only in
    // failure texts, and no path rewriting is done here.
    result.failure = readOpened(left, leftPath, leftContents);
    if (result.failure.isEmpty()) {
        IQuillmark rightLabel;
        // The right label stays open only until this block ends, after its contents are read.
        result.failure = readLabel(app, rightPath, rightLabel, rightContents);
    }
    if (result.failure.isEmpty())
        result.differences = compareLabelContents(leftContents, rightContents);
    return result;
}

std::unique_ptr<DifferenceGridModel> createDifferenceGridModel(QObject *parent)
{
    // Left and Right show leftText and rightText. An item found on one side only therefore reads
    // "present" or "absent" instead of an empty text.
    return std::make_unique<DifferenceGridModel>(
        std::vector<DifferenceGridModel::Column>{
            // Sorted by member, the pages' order stays.
            {{QStringLiteral("Member"), 50, 90}, [](const LabelDifference &d) { return labelPartName(d.part); },
             [](const LabelDifference &d) { return QString::number(int(d.part)); }},
            {{QStringLiteral("Name"), 50, 120}, [](const LabelDifference &d) { return d.name; }, {}},
            {{QStringLiteral("Field"), 50, 100}, [](const LabelDifference &d) { return d.field; }, {}},
            {{QStringLiteral("Left"), 50, 200}, [](const LabelDifference &d) { return leftText(d); }, {}},
            {{QStringLiteral("Right"), 50, 200}, [](const LabelDifference &d) { return rightText(d); }, {}},
        },
        parent);
}

} // namespace strovex
