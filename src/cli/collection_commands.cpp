// The collection: index folders, then answer where-used, full-text, inventory
// and health questions from the index alone.

#include "cli/cli_internal.h"
#include "cli/run_progress.h"
#include "collection/check_report.h"
#include "collection/collection_answers.h"
#include "collection/designer_reader.h"
#include "collection/health_check.h"
#include "collection/indexer.h"
#include "collection/questions.h"
#include "collection/sqlite_store.h"
#include "tools/batch_runs.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace strovex::cli {
namespace {

// The index file is the last --db value given, or defaultCollectionPath() when there is none;
// "--db a --db b" opens b.
QString databasePath(const ParsedArgs &args)
{
    return args.value(QStringLiteral("db"), defaultCollectionPath());
}

enum class Format { Text, Csv, Json, Html };

// Counts the format options given, and --html counts only when the caller passes html as true, as
// checkCommand does. So "--csv --json" gives 2 and a UsageError, and no format option gives Text.
Format formatOf(const ParsedArgs &args, bool html = false)
{
    const int chosen = int(args.has(QStringLiteral("csv"))) + int(args.has(QStringLiteral("json")))
        + int(html && args.has(QStringLiteral("html")));
    if (chosen > 1)
        throw UsageError{QStringLiteral("Choose one output format.")};
    if (args.has(QStringLiteral("csv")))
        return Format::Csv;
    if (args.has(QStringLiteral("json")))
        return Format::Json;
    if (html && args.has(QStringLiteral("html")))
        return Format::Html;
    return Format::Text;
}

// The whole answer goes to standard output as one indented UTF-8 document.
void writeJson(Context &context, const QJsonObject &object)
{
    context.out << QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Indented));
}

// Each folder becomes an object with its path, its refresh time through indexTimeText and its
// reachable flag; every JSON answer here uses this same shape.
QJsonArray foldersJson(const std::vector<IndexedFolder> &folders)
{
    QJsonArray list;
    for (const IndexedFolder &folder : folders)
        list.append(QJsonObject{{QStringLiteral("path"), folder.path},
                                {QStringLiteral("refreshed"), indexTimeText(folder.refreshed)},
                                {QStringLiteral("reachable"), folder.reachable}});
    return list;
}

// When the index was last refreshed for the folders it covers, one line each.
QString refreshedText(CollectionStore &store)
{
    const std::vector<IndexedFolder> folders = store.folders();
    QString text;
    // An empty index gets one line of its own rather than no output at all.
    if (folders.empty())
        return QStringLiteral("Index \"%1\" covers no folder yet.\n").arg(store.location());
    // One line per folder; ", not reachable on the last run" is added only when the folder's
    // reachable flag is false.
    for (const IndexedFolder &folder : folders)
        text += QStringLiteral("Index \"%1\": \"%2\" refreshed %3%4.\n")
                    .arg(store.location(), oneLine(folder.path), indexTimeText(folder.refreshed),
                         folder.reachable ? QString() : QStringLiteral(", not reachable on the last run"));
    return text;
}

// Tells where the refresh times go: JSON carries them, CSV keeps its rows alone.
void writeRefreshed(Context &context, CollectionStore &store, Format format)
{
    // The JSON answers return before reaching this, so the non-text branch serves CSV: the lines
    // go to standard error so the CSV rows stay alone on standard output, and trimmed() drops the
    // final line break before message() splits the text into lines.
    if (format == Format::Text)
        context.out << refreshedText(store);
    else
        context.message(refreshedText(store).trimmed());
}

// The summary of one indexing pass, with the stored records of only the folders that were asked
// for.
struct IndexRun {
    IndexSummary summary;
    std::vector<IndexedFolder> folders;
};

// Indexes `folders` into `store` with the progress line and Ctrl+C handling.
IndexRun runIndex(Context &context, SqliteStore &store, const QStringList &folders)
{
    // The progress line is drawn on standard error while labels are read.
    ProgressLine progress(context.err, context.options.progressLine, true);
    // Lives for the whole pass so that Ctrl+C during indexing can be seen by stopRequested below.
    const InterruptStopsRun interrupt;
    IndexHooks hooks;
    hooks.labelStarted = [&progress](int done, int total, const QString &path) {
        progress.fileStarted(done, total, path);
    };
    // indexFolders polls this hook, which reports true once an interrupt was requested.
    hooks.stopRequested = [&interrupt] { return interrupt.requested(); };
    IndexRun run;
    // The reader reaches the designer through context.designer(), which connects on first use and
    // throws NoDesignerError when no designer can be connected.
    run.summary = indexFolders(store, folders, designerLabelReader([&context]() -> const QuillApp & { return context.designer(); }), hooks);
    // Closes the progress line before any result is written.
    progress.finish();
    // Records are matched by the key indexFolderPath gives, in argument order; a folder named
    // twice yields its record twice, and a folder with no stored record yields none.
    for (const QString &folder : folders) {
        const QString key = indexFolderPath(folder);
        for (const IndexedFolder &known : store.folders()) {
            if (known.path == key)
                run.folders.push_back(known);
        }
    }
    return run;
}

// An empty list is allowed here, since inventory and check accept no folders; index rejects it
// itself. An empty string as a FOLDER is always a UsageError.
QStringList requireFolders(const ParsedArgs &args)
{
    const QStringList folders = args.positional();
    for (const QString &folder : folders) {
        if (folder.isEmpty())
            throw UsageError{QStringLiteral("A FOLDER must not be empty.")};
    }
    return folders;
}

QJsonObject summaryJson(const IndexSummary &s)
{
    QJsonArray unreachable;
    for (const QString &folder : s.unreachable)
        unreachable.append(folder);
    // The counts are copied as they stand; unreachable lists the folders that could not be
    // reached.
    QJsonObject summary{{QStringLiteral("found"), s.found},         {QStringLiteral("read"), s.read},
                       {QStringLiteral("refused"), s.refused},     {QStringLiteral("failed"), s.failed},
                       {QStringLiteral("unchanged"), s.unchanged}, {QStringLiteral("touched"), s.touched},
                       {QStringLiteral("moved"), s.moved},         {QStringLiteral("removed"), s.removed},
                       {QStringLiteral("unreachable"), unreachable}, {QStringLiteral("stopped"), s.stopped}};
    // Only where there are any, so that the usual summary keeps its members.
    if (!s.skipped.isEmpty())
        summary.insert(QStringLiteral("skipped"), QJsonArray::fromStringList(s.skipped));
    return summary;
}

// A stopped run wins over errors; otherwise any refused or failed label gives CliFileErrors, e.g.
// refused 0 and failed 2 gives CliFileErrors, and both 0 gives CliOk.
int indexStatus(const IndexSummary &s)
{
    if (s.stopped)
        return CliStopped;
    return s.refused + s.failed > 0 ? CliFileErrors : CliOk;
}

struct WhereUsedOption {
    const char *name;
    UseKind kind;
};
// Each option name, without the leading "--", paired with the kind of use it asks about; its value
// is the PATTERN.
const WhereUsedOption kWhereUsedOptions[] = {
    {"printer", UseKind::Printer},   {"font", UseKind::Font},         {"variable", UseKind::Variable},
    {"picture", UseKind::Picture},   {"database", UseKind::Database}, {"function", UseKind::Function},
    {"dependent-file", UseKind::DependentFile},
};

} // namespace

// Every collection command answers a bad index with its message and status 2.
template<class Body>
int withIndex(Context &context, Body body)
{
    // Only CollectionError is caught; UsageError and NoDesignerError thrown inside the body pass
    // on to the caller.
    try {
        return body();
    } catch (const CollectionError &e) {
        context.message(e.message());
        return CliUsage;
    }
}

int indexCommand(Context &context, const ParsedArgs &args)
{
    // Arguments are checked before the index is opened, so a usage error leaves the index file
    // untouched.
    const QStringList folders = requireFolders(args);
    if (folders.isEmpty())
        throw UsageError{QStringLiteral("Expected at least one FOLDER.")};
    // No html argument, so --html never selects a format for index.
    const Format format = formatOf(args);
    return withIndex(context, [&] {
        // Write mode, since indexing adds, updates and removes records.
        SqliteStore store(databasePath(args), SqliteStore::Mode::Write);
        const IndexRun run = runIndex(context, store, folders);
        if (format == Format::Json) {
            QJsonObject document = summaryJson(run.summary);
            document.insert(QStringLiteral("index"), store.location());
            document.insert(QStringLiteral("folders"), foldersJson(run.folders));
            writeJson(context, document);
        } else {
            context.out << indexSummaryText(run.summary, oneLine);
        }
        // A stopped run writes its stopped line to standard output after either format, so in JSON
        // it follows the document.
        if (run.summary.stopped)
            context.out << stoppedLine(run.summary.read, run.summary.toRead) << '\n';
        return indexStatus(run.summary);
    });
}

int whereUsedCommand(Context &context, const ParsedArgs &args)
{
    const WhereUsedOption *chosen = nullptr;
    // Every one of the seven options is checked, so two of them, such as --font and --printer, are
    // refused rather than one being picked.
    for (const WhereUsedOption &option : kWhereUsedOptions) {
        if (!args.has(QLatin1String(option.name)))
            continue;
        if (chosen)
            throw UsageError{QStringLiteral("Choose one of --printer, --font, --variable, --picture, --database, "
                                            "--function, --dependent-file.")};
        chosen = &option;
    }
    if (!chosen)
        throw UsageError{QStringLiteral("Expected one of --printer, --font, --variable, --picture, --database, "
                                        "--function, --dependent-file with a PATTERN.")};
    // The pattern comes only from the chosen option's value, so any positional argument is an
    // error.
    if (!args.positional().isEmpty())
        throw UsageError{QStringLiteral("Unexpected argument \"%1\".").arg(args.positional().first())};
    const QString pattern = args.value(QLatin1String(chosen->name));
    const Format format = formatOf(args);
    return withIndex(context, [&] {
        SqliteStore store(databasePath(args), SqliteStore::Mode::Read);
        // The results are grouped per label, each label carrying the items that matched.
        const std::vector<WhereUsed> found = whereUsed(store, chosen->kind, pattern);
        if (format == Format::Json) {
            QJsonArray labels;
            for (const WhereUsed &label : found) {
                QJsonArray items;
                for (const WhereUsedItem &item : label.items)
                    items.append(QJsonObject{{QStringLiteral("item"), item.item}, {QStringLiteral("value"), item.value}});
                labels.append(QJsonObject{{QStringLiteral("label"), label.path}, {QStringLiteral("items"), items}});
            }
            writeJson(context, QJsonObject{{QStringLiteral("index"), store.location()},
                                           {QStringLiteral("folders"), foldersJson(store.folders())},
                                           {QStringLiteral("labels"), labels}});
            return CliOk;
        }
        if (format == Format::Csv) {
            context.out << csvLine({QStringLiteral("Label"), QStringLiteral("Item"), QStringLiteral("Value")});
            for (const WhereUsed &label : found) {
                for (const WhereUsedItem &item : label.items)
                    context.out << csvLine({label.path, item.item, item.value});
            }
        } else {
            for (const WhereUsed &label : found) {
                context.out << oneLine(label.path) << '\n';
                for (const WhereUsedItem &item : label.items)
                    context.out << "  " << (item.item.isEmpty() ? QString() : oneLine(item.item) + QStringLiteral(": "))
                                << oneLine(item.value) << '\n';
            }
            // The count is of labels, not of items: "1 label." or "3 labels.".
            context.out << QStringLiteral("%1 label%2.\n").arg(found.size()).arg(found.size() == 1 ? QString() : QStringLiteral("s"));
        }
        writeRefreshed(context, store, format);
        return CliOk;
    });
}

int queryCommand(Context &context, const ParsedArgs &args)
{
    const QStringList terms = args.positional();
    if (terms.isEmpty())
        throw UsageError{QStringLiteral("Expected TEXT.")};
    // A --limit that is not a number, such as "abc", clears ok; "0" passes toInt but fails the
    // check. Both give the same UsageError.
    bool ok = true;
    const int limit = args.value(QStringLiteral("limit"), QStringLiteral("100")).toInt(&ok);
    if (!ok || limit < 1)
        throw UsageError{QStringLiteral("--limit takes a whole number of 1 or more.")};
    QStringList words;
    // Each TEXT argument is split on spaces with empty parts dropped, so `query "red  label" box`
    // searches the words red, label and box.
    for (const QString &term : terms)
        words << term.split(u' ', Qt::SkipEmptyParts);
    const Format format = formatOf(args);
    return withIndex(context, [&] {
        SqliteStore store(databasePath(args), SqliteStore::Mode::Read);
        const std::vector<SearchHit> hits = store.search(words, limit);
        if (format == Format::Json) {
            QJsonArray list;
            for (const SearchHit &hit : hits)
                list.append(QJsonObject{{QStringLiteral("label"), hit.path},
                                        {QStringLiteral("field"), hit.field},
                                        {QStringLiteral("item"), hit.item},
                                        {QStringLiteral("text"), hit.text}});
            writeJson(context, QJsonObject{{QStringLiteral("index"), store.location()},
                                           {QStringLiteral("folders"), foldersJson(store.folders())},
                                           {QStringLiteral("hits"), list}});
            return CliOk;
        }
        if (format == Format::Csv) {
            context.out << csvLine({QStringLiteral("Label"), QStringLiteral("Field"), QStringLiteral("Item"),
                                    QStringLiteral("Text")});
            for (const SearchHit &hit : hits)
                context.out << csvLine({hit.path, hit.field, hit.item, hit.text});
        } else {
            for (const SearchHit &hit : hits) {
                // Each text line reads path: field "item": text, and the quoted item is left out
                // when it is empty.
                context.out << oneLine(hit.path) << ": " << hit.field;
                if (!hit.item.isEmpty())
                    context.out << " \"" << oneLine(hit.item) << '"';
                context.out << ": " << oneLine(hit.text) << '\n';
            }
            context.out << QStringLiteral("%1 hit%2.\n").arg(hits.size()).arg(hits.size() == 1 ? QString() : QStringLiteral("s"));
        }
        writeRefreshed(context, store, format);
        return CliOk;
    });
}

int inventoryCommand(Context &context, const ParsedArgs &args)
{
    const QStringList folders = requireFolders(args);
    // No html argument, so --html never selects a format for inventory.
    const Format format = formatOf(args);
    return withIndex(context, [&] {
        SqliteStore store(databasePath(args), SqliteStore::Mode::Read);
        // Folders are turned into the same keys the index stores them under before the labels are
        // asked for.
        QStringList keys;
        for (const QString &folder : folders)
            keys << indexFolderPath(folder);
        std::vector<InventoryRow> rows;
        for (const IndexedLabel &label : store.labels(keys))
            rows.push_back(inventoryRow(label));
        const QStringList titles{QStringLiteral("Path"),      QStringLiteral("Title"),     QStringLiteral("Size"),
                                 QStringLiteral("Printer"),   QStringLiteral("Objects"),   QStringLiteral("Variables"),
                                 QStringLiteral("Databases"), QStringLiteral("Functions"), QStringLiteral("Indexed"),
                                 QStringLiteral("State")};
        // The cells are in the order of titles; positions 4 to 7 are the four counts, which only
        // the JSON branch turns back into numbers.
        const auto cells = [](const InventoryRow &r) {
            return QStringList{r.path,
                               r.title,
                               r.size,
                               r.printer,
                               QString::number(r.objects),
                               QString::number(r.variables),
                               QString::number(r.databases),
                               QString::number(r.functions),
                               indexTimeText(r.indexed),
                               r.state};
        };
        if (format == Format::Json) {
            QJsonArray list;
            for (const InventoryRow &row : rows) {
                QJsonObject object;
                const QStringList values = cells(row);
                for (qsizetype i = 0; i < titles.size(); ++i) {
                    // Positions 4 to 7 are Objects to Functions: 12 objects becomes "12" in cells
                    // and 12 in JSON. The other values stay strings.
                    const bool count = i >= 4 && i <= 7;
                    // JSON keys are the lowercased titles, e.g. "Databases" becomes "databases".
                    object.insert(titles[i].toLower(), count ? QJsonValue(values[i].toInt()) : QJsonValue(values[i]));
                }
                list.append(object);
            }
            writeJson(context, QJsonObject{{QStringLiteral("index"), store.location()},
                                           {QStringLiteral("folders"), foldersJson(store.folders())},
                                           {QStringLiteral("labels"), list}});
            return CliOk;
        }
        if (format == Format::Csv) {
            context.out << csvLine(titles);
            for (const InventoryRow &row : rows)
                context.out << csvLine(cells(row));
        } else {
            for (const InventoryRow &row : rows) {
                const QStringList values = cells(row);
                context.out << oneLine(row.path) << '\n';
                // Starts at 1 because the path is already the heading line. Titles padded to 11
                // characters line up the values, since the longest, such as "Databases:", have 10
                // characters.
                for (qsizetype i = 1; i < titles.size(); ++i)
                    context.out << "  " << (titles[i] + u':').leftJustified(11) << oneLine(values[i]) << '\n';
            }
            context.out << QStringLiteral("%1 label%2.\n").arg(rows.size()).arg(rows.size() == 1 ? QString() : QStringLiteral("s"));
        }
        writeRefreshed(context, store, format);
        return CliOk;
    });
}

int checkCommand(Context &context, const ParsedArgs &args)
{
    // --rules lists every rule in columns of 24 and 9 characters and returns before folders,
    // formats or the index are looked at.
    if (args.has(QStringLiteral("rules"))) {
        for (const HealthRule &rule : healthRules())
            context.out << rule.id.leftJustified(24) << severityName(rule.severity).leftJustified(9) << rule.description
                        << '\n';
        return CliOk;
    }
    QStringList ignored;
    // All items are walked so that every --ignore counts; value() would give only the last one.
    for (const ParsedArgs::Item &item : args.items) {
        if (item.option != u"ignore")
            continue;
        const auto &rules = healthRules();
        // An unknown rule id is a usage error raised before any indexing starts.
        if (std::none_of(rules.begin(), rules.end(), [&](const HealthRule &r) { return r.id == item.value; }))
            throw UsageError{QStringLiteral("Unknown rule \"%1\": --rules lists them.").arg(item.value)};
        ignored << item.value;
    }
    const QStringList folders = requireFolders(args);
    const Format format = formatOf(args, true);
    return withIndex(context, [&]() -> int {
        std::unique_ptr<SqliteStore> store;
        QStringList keys;
        // With folders, those folders are reindexed in Write mode first and only their labels are
        // checked. Without folders, the index is read as it stands and keys stays empty.
        if (!folders.isEmpty()) {
            store = std::make_unique<SqliteStore>(databasePath(args), SqliteStore::Mode::Write);
            const IndexRun run = runIndex(context, *store, folders);
            // A stopped reindex prints its stopped line and returns CliStopped without any report.
            if (run.summary.stopped) {
                context.out << stoppedLine(run.summary.read, run.summary.toRead) << '\n';
                return CliStopped;
            }
            for (const QString &folder : folders)
                keys << indexFolderPath(folder);
        } else {
            store = std::make_unique<SqliteStore>(databasePath(args), SqliteStore::Mode::Read);
        }
        const std::vector<IndexedLabel> labels = store->labels(keys);
        const std::vector<Finding> findings = checkLabels(labels, nativeMachineView(), ignored);
        // The scope carries the index location, the folders the report covers and how many labels
        // were checked.
        ReportScope scope{store->location(), {}, int(labels.size())};
        for (const IndexedFolder &folder : store->folders()) {
            // An empty keys list keeps every indexed folder in the scope; otherwise only the
            // folders asked for are kept.
            if (keys.isEmpty() || keys.contains(folder.path))
                scope.folders.push_back(folder);
        }
        // Text and CSV are followed by the refresh times, which writeRefreshed sends to standard
        // output for text and to standard error for CSV. JSON and HTML are given the scope in the
        // report itself and get nothing more.
        switch (format) {
        case Format::Text:
            context.out << checkReportText(findings, scope);
            writeRefreshed(context, *store, format);
            break;
        case Format::Csv:
            context.out << checkReportCsv(findings);
            writeRefreshed(context, *store, format);
            break;
        case Format::Json:
            context.out << QString::fromUtf8(checkReportJson(findings, scope));
            break;
        case Format::Html:
            context.out << checkReportHtml(findings, scope);
            break;
        }
        // The status depends only on whether hasErrors finds errors among the findings; otherwise
        // it is CliOk.
        return hasErrors(findings) ? CliFileErrors : CliOk;
    });
}

} // namespace strovex::cli
