// diff: two labels, or each label of a run before and after, compared as the
// label view shows them; as text, JSON or one self-contained HTML page.

#include "cli/cli_internal.h"
#include "inspect/display_text.h"
#include "journal/run_diff.h"
#include "journal/run_journal.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace strovex::cli {
namespace {

// The exit status of diffCommand. Identical means no pair differs. Different means at least one
// pair differs and none failed. Trouble means a pair failed or the journal could not be read. Once
// the status is Trouble, the status loop never lowers it to Different.
enum DiffStatus { Identical = 0, Different = 1, Trouble = 2 };

// One pair compared: how its sides are named, and what came of it.
struct Compared {
    // Caption printed after "--- ". For a run it is the path followed by " (before run " and the
    // run id, and right is the bare path.
    QString left;
    QString right;
    LabelComparison comparison;
};

// Builds a difference's heading from the part name, then ": name" and ": field" when each is
// non-empty. A parenthesized kind name is added for every kind except Changed. For example, a
// Changed difference with name "Total" and field "Value" gives "<part>: Total: Value".
QString headline(const LabelDifference &d)
{
    QString text = labelPartName(d.part);
    if (!d.name.isEmpty())
        text += QStringLiteral(": ") + oneLine(d.name);
    if (!d.field.isEmpty())
        text += QStringLiteral(": ") + d.field;
    if (d.kind != DifferenceKind::Changed)
        text += QStringLiteral(" (%1)").arg(kindName(d.kind));
    return text;
}

// "  - text", without a trailing space for an empty text.
QString sideLine(QChar mark, const QString &text)
{
    return text.isEmpty() ? QStringLiteral("  %1").arg(mark) : QStringLiteral("  %1 %2").arg(mark).arg(oneLine(text));
}

// Writes one pair as "---"/"+++" captions followed by the headings. Only Changed differences get
// body lines under their heading; every other kind shows its heading alone.
void writeText(QTextStream &out, const Compared &c)
{
    out << "--- " << oneLine(c.left) << '\n' << "+++ " << oneLine(c.right) << '\n';
    if (c.comparison.differences.empty()) {
        out << "The labels are identical.\n";
        return;
    }
    for (const LabelDifference &d : c.comparison.differences) {
        out << headline(d) << '\n';
        if (d.kind != DifferenceKind::Changed)
            continue;
        // A prepared line diff replaces the two side lines. Its lines already carry their own
        // marks, so they are only indented.
        if (!d.lineDiff.isEmpty()) {
            // Each line as the script has it; only control characters are made visible.
            for (const QString &line : d.lineDiff.split(u'\n', Qt::SkipEmptyParts))
                out << "  " << oneLine(line) << '\n';
            continue;
        }
        // Without a line diff, the whole left and right values are shown as one "-" line and one
        // "+" line.
        out << sideLine(u'-', d.left) << '\n' << sideLine(u'+', d.right) << '\n';
    }
}

// A failed pair gets "error" in place of "identical" and "differences", so a script must look for
// "error" first. CRLF line breaks in the failure text become plain LF.
QJsonObject json(const Compared &c)
{
    QJsonObject object{{QStringLiteral("left"), c.left}, {QStringLiteral("right"), c.right}};
    if (!c.comparison.failure.isEmpty()) {
        object.insert(QStringLiteral("error"), QString(c.comparison.failure).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        return object;
    }
    QJsonArray differences;
    for (const LabelDifference &d : c.comparison.differences) {
        QJsonObject item{{QStringLiteral("member"), labelPartName(d.part)},
                         {QStringLiteral("name"), d.name},
                         {QStringLiteral("field"), d.field},
                         {QStringLiteral("change"), kindName(d.kind)}};
        // Only Changed differences carry both sides. "diff" is added whenever a line diff exists,
        // whatever the kind.
        if (d.kind == DifferenceKind::Changed) {
            item.insert(QStringLiteral("left"), d.left);
            item.insert(QStringLiteral("right"), d.right);
        }
        if (!d.lineDiff.isEmpty())
            item.insert(QStringLiteral("diff"), d.lineDiff);
        differences.append(item);
    }
    // Derived from the array just built, so it is true exactly when no difference was listed.
    object.insert(QStringLiteral("identical"), differences.isEmpty());
    object.insert(QStringLiteral("differences"), differences);
    return object;
}

// One pair's section: a heading with both captions, then the escaped failure, the identical
// notice, or a table. Each table row's class is the kind's name, which the page's stylesheet
// colours when it is "removed" or "added".
QString html(const Compared &c)
{
    QString page = QStringLiteral("<h2>%1<br>%2</h2>\n")
                       .arg(htmlEscaped(QStringLiteral("--- ") + c.left), htmlEscaped(QStringLiteral("+++ ") + c.right));
    if (!c.comparison.failure.isEmpty())
        return page + QStringLiteral("<p class=\"error\">%1</p>\n").arg(htmlEscaped(c.comparison.failure));
    if (c.comparison.differences.empty())
        return page + QStringLiteral("<p>The labels are identical.</p>\n");
    page += QStringLiteral(
        "<table>\n<tr><th>Member</th><th>Name</th><th>Field</th><th>Left</th><th>Right</th></tr>\n");
    for (const LabelDifference &d : c.comparison.differences) {
        page += QStringLiteral("<tr class=\"%1\"><td>%2</td><td>%3</td><td>%4</td>")
                    .arg(kindName(d.kind), htmlEscaped(labelPartName(d.part)), htmlEscaped(d.name), htmlEscaped(d.field));
        // A line diff spans the Left and Right columns. Each line is classed by its first
        // character: "-" is del, "+" is ins, anything else is ctx.
        if (!d.lineDiff.isEmpty()) {
            page += QStringLiteral("<td colspan=\"2\"><pre>");
            for (const QString &line : d.lineDiff.split(u'\n', Qt::SkipEmptyParts)) {
                // SkipEmptyParts leaves no empty line, so every line has a first character.
                const QChar mark = line.at(0);
                const QString kind = mark == u'-' ? QStringLiteral("del") : mark == u'+' ? QStringLiteral("ins")
                                                                                       : QStringLiteral("ctx");
                page += QStringLiteral("<span class=\"%1\">%2</span>\n").arg(kind, htmlEscaped(line));
            }
            page += QStringLiteral("</pre></td></tr>\n");
        } else {
            page += QStringLiteral("<td>%1</td><td>%2</td></tr>\n").arg(htmlEscaped(leftText(d)), htmlEscaped(rightText(d)));
        }
    }
    return page + QStringLiteral("</table>\n");
}

// Wraps all pair sections in one complete page with an inline stylesheet, so the output needs no
// other file. The escaped title is used for both the title element and the h1.
QString htmlPage(const QString &title, const std::vector<Compared> &pairs)
{
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>%1</title>\n<style>\n"
        "body{font-family:sans-serif;margin:1.5em}table{border-collapse:collapse;margin-bottom:1.5em}"
        "th,td{border:1px solid #bbb;padding:.2em .5em;text-align:left;vertical-align:top;white-space:pre-wrap}"
        "th{background:#eee}h2{font-size:1em;font-family:monospace}pre{margin:0}"
        ".removed{background:#fdd}.added{background:#dfd}.del{color:#a00}.ins{color:#070}.ctx{color:#555}"
        ".error{color:#a00}\n"
        "</style>\n</head>\n<body>\n<h1>%1</h1>\n")
                       .arg(htmlEscaped(title));
    for (const Compared &c : pairs)
        page += html(c);
    return page + QStringLiteral("</body>\n</html>\n");
}

} // namespace

// Checks all arguments before comparing anything. One positional argument is a run id, two are
// label files, and --json and --html exclude each other. All comparisons are made first, the
// status is then derived from them, and finally exactly one output format is written.
int diffCommand(Context &context, const ParsedArgs &args)
{
    const QStringList given = args.positional();
    if (given.size() != 1 && given.size() != 2)
        throw UsageError{QStringLiteral("Expected two LABELs or one RUN.")};
    const bool asJson = args.has(QStringLiteral("json"));
    const bool asHtml = args.has(QStringLiteral("html"));
    if (asJson && asHtml)
        throw UsageError{QStringLiteral("Choose one output format.")};
    const bool ofRun = given.size() == 1;
    if (ofRun && !isRunId(given[0]))
        throw UsageError{QStringLiteral("\"%1\" is not a run id: \"strovex-cli runs\" lists them.").arg(given[0])};

    std::vector<Compared> pairs;
    if (ofRun) {
        std::vector<RunLabelComparison> labels;
        try {
            // A journal that cannot be read ends the command with Trouble before anything is
            // written to out.
            labels = compareRun(context.designer(), journalFolder(), given[0]);
        } catch (const JournalError &e) {
            context.message(e.message());
            return Trouble;
        }
        // Each label the run touched becomes a pair: its state before the run on the left, its
        // path on the right. The comparison is moved, since labels is not used afterwards.
        for (RunLabelComparison &label : labels)
            pairs.push_back({QStringLiteral("%1 (before run %2)").arg(label.path, given[0]), label.path,
                             std::move(label.comparison)});
    } else {
        pairs.push_back({given[0], given[1], compareLabelFiles(context.designer(), given[0], given[1])});
    }

    // Each failure is passed to context.message here, whatever the format. Example: pairs
    // {identical, differing} give Different. Pairs {failed, differing} give Trouble, because the
    // Different branch needs the status to still be Identical.
    int status = Identical;
    for (const Compared &c : pairs) {
        if (!c.comparison.failure.isEmpty()) {
            context.message(c.comparison.failure);
            status = Trouble;
        } else if (!c.comparison.differences.empty() && status == Identical) {
            status = Different;
        }
    }
    if (asJson) {
        // For a run, the JSON is {"run": id, "labels": [...]} with one object per pair, failed
        // pairs included. Two labels give that single pair's object directly; pairs[0] exists
        // because the label branch pushed exactly one pair.
        const QJsonDocument document = ofRun
            ? QJsonDocument(QJsonObject{{QStringLiteral("run"), given[0]}, {QStringLiteral("labels"), [&] {
                                             QJsonArray labels;
                                             for (const Compared &c : pairs)
                                                 labels.append(json(c));
                                             return labels;
                                         }()}})
            : QJsonDocument(json(pairs[0]));
        context.out << QString::fromUtf8(document.toJson(QJsonDocument::Indented));
    } else if (asHtml) {
        context.out << htmlPage(ofRun ? QStringLiteral("Run %1 compared").arg(given[0]) : QStringLiteral("Labels compared"),
                                pairs);
    } else {
        // Text output skips failed pairs, which were already passed to context.message, and puts a
        // blank line between the rest. first turns false only after a pair is written, so the
        // output never starts with a blank line.
        bool first = true;
        for (const Compared &c : pairs) {
            if (!c.comparison.failure.isEmpty())
                continue;
            if (!first)
                context.out << '\n';
            writeText(context.out, c);
            first = false;
        }
        // The note appears only when the run touched no label. A run whose pairs all failed prints
        // nothing here.
        if (ofRun && pairs.empty())
            context.out << QStringLiteral("Run %1 changed no label.").arg(given[0]) << '\n';
    }
    return status;
}

} // namespace strovex::cli
