/*
 * Turns health-check findings into four report formats: plain text, CSV, indented JSON and a
 * standalone HTML page. The text report and the HTML page each carry a summary line built by
 * findingCountsText, which tallies severities through Counts. The JSON report keeps its own tally
 * while it lists the findings. The HTML page also groups findings by rule, listing every rule from
 * healthRules even at zero, and by the folder of each label's path. The functions share no state
 * and can be called in any order.
 */
#include "collection/check_report.h"

#include "collection/questions.h"
#include "inspect/display_text.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>

namespace strovex {
namespace {

// Keeps a field on one report line. A carriage return or line feed becomes a backslash followed by
// r or n, any other character below 32 becomes a space, and everything else is copied. For
// example, a tab between a and b yields "a b".
QString visible(const QString &text)
{
    QString result;
    for (const QChar c : text) {
        if (c == u'\n')
            result += QStringLiteral("\\n");
        else if (c == u'\r')
            result += QStringLiteral("\\r");
        else if (c.unicode() < 32)
            result += u' ';
        else
            result += c;
    }
    return result;
}

// The suffix is empty only when count is exactly 1, so 0 gives "0 errors", 1 gives "1 error" and 2
// gives "2 errors".
QString plural(qsizetype count, const QString &word)
{
    return QStringLiteral("%1 %2%3").arg(count).arg(word, count == 1 ? QString() : QStringLiteral("s"));
}

// Tally per severity: add sends Error to errors, Warning to warnings and every other severity to
// notes.
struct Counts {
    int errors = 0;
    int warnings = 0;
    int notes = 0;
    void add(Severity severity)
    {
        (severity == Severity::Error ? errors : severity == Severity::Warning ? warnings : notes) += 1;
    }
};

QString folderOf(const QString &path)
{
    return QDir::toNativeSeparators(QFileInfo(path).path());
}

} // namespace

// For one error and two notes the result is "1 error, 0 warnings, 2 notes"; an empty list gives
// all three at 0.
QString findingCountsText(const std::vector<Finding> &findings)
{
    Counts counts;
    for (const Finding &f : findings)
        counts.add(f.severity);
    return QStringLiteral("%1, %2, %3")
        .arg(plural(counts.errors, QStringLiteral("error")), plural(counts.warnings, QStringLiteral("warning")),
             plural(counts.notes, QStringLiteral("note")));
}

// Stops at the first Error finding; an empty list gives false.
bool hasErrors(const std::vector<Finding> &findings)
{
    return std::any_of(findings.begin(), findings.end(), [](const Finding &f) { return f.severity == Severity::Error; });
}

// Always quotes the field and doubles each inner quote, so ab"c becomes "ab""c". Commas and line
// breaks then stay inside one field, and an empty text becomes "".
QString csvField(const QString &text)
{
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

QString csvLine(const QStringList &fields)
{
    QStringList quoted;
    for (const QString &field : fields)
        quoted << csvField(field);
    // Rows end in CR LF.
    return quoted.join(u',') + QStringLiteral("\r\n");
}

// Writes one line per finding as "path: severity [rule] item: message", leaving out "item: " when
// the item is empty. Path, item and message pass through visible; rule and severity do not. A
// closing line follows, such as "1 error, 0 warnings, 0 notes in 3 labels.".
QString checkReportText(const std::vector<Finding> &findings, const ReportScope &scope)
{
    QString text;
    for (const Finding &f : findings) {
        // A single arg call with three strings fills %1 to %3 in one pass, so a "%2" inside a path
        // stays text.
        text += QStringLiteral("%1: %2 [%3] ").arg(visible(f.path), severityName(f.severity), f.rule);
        if (!f.item.isEmpty())
            text += visible(f.item) + QStringLiteral(": ");
        text += visible(f.message) + u'\n';
    }
    text += QStringLiteral("%1 in %2.\n").arg(findingCountsText(findings), plural(scope.labels, QStringLiteral("label")));
    return text;
}

// Fields go in unescaped, because csvField's quoting keeps line breaks inside a field. There is a
// header row and no summary row, and the Label column holds the finding's path.
QString checkReportCsv(const std::vector<Finding> &findings)
{
    QString text = csvLine({QStringLiteral("Severity"), QStringLiteral("Rule"), QStringLiteral("Label"),
                            QStringLiteral("Item"), QStringLiteral("Message")});
    for (const Finding &f : findings)
        text += csvLine({severityName(f.severity), f.rule, f.path, f.item, f.message});
    return text;
}

// One object per scope folder; refreshed is the text form from indexTimeText, and reachable stays
// a JSON boolean.
QJsonArray foldersJson(const ReportScope &scope)
{
    QJsonArray folders;
    for (const IndexedFolder &folder : scope.folders)
        folders.append(QJsonObject{{QStringLiteral("path"), folder.path},
                                   {QStringLiteral("refreshed"), indexTimeText(folder.refreshed)},
                                   {QStringLiteral("reachable"), folder.reachable}});
    return folders;
}

// The counts are gathered in the same loop that builds the list, so the totals always match the
// findings array.
QByteArray checkReportJson(const std::vector<Finding> &findings, const ReportScope &scope)
{
    QJsonArray list;
    Counts counts;
    for (const Finding &f : findings) {
        counts.add(f.severity);
        list.append(QJsonObject{{QStringLiteral("label"), f.path},
                                {QStringLiteral("rule"), f.rule},
                                {QStringLiteral("severity"), severityName(f.severity)},
                                {QStringLiteral("item"), f.item},
                                {QStringLiteral("message"), f.message}});
    }
    const QJsonObject document{{QStringLiteral("index"), scope.index},
                               {QStringLiteral("folders"), foldersJson(scope)},
                               {QStringLiteral("labels"), scope.labels},
                               {QStringLiteral("errors"), counts.errors},
                               {QStringLiteral("warnings"), counts.warnings},
                               {QStringLiteral("notes"), counts.notes},
                               {QStringLiteral("findings"), list}};
    return QJsonDocument(document).toJson(QJsonDocument::Indented);
}

QString checkReportHtml(const std::vector<Finding> &findings, const ReportScope &scope)
{
    // Seeded with every known rule at count 0, so the by-rule table also lists rules that found
    // nothing.
    std::map<QString, std::pair<Severity, int>> byRule;
    // std::map keeps folders in QString order, which becomes the row order of the by-folder table.
    std::map<QString, Counts> byFolder;
    for (const HealthRule &rule : healthRules())
        byRule[rule.id] = {rule.severity, 0};
    for (const Finding &f : findings) {
        // A finding whose rule is not in healthRules creates its own entry here, but the table
        // below walks only healthRules, so that entry is never shown.
        byRule[f.rule].second += 1;
        // The key is the label's parent folder with native separators, so all labels in one folder
        // share a row.
        byFolder[folderOf(f.path)].add(f.severity);
    }
    QString page = QStringLiteral(
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<title>Strovex health check</title>\n<style>\n"
        "body{font-family:sans-serif;margin:1.5em}table{border-collapse:collapse;margin-bottom:1.5em}"
        "th,td{border:1px solid #bbb;padding:.2em .5em;text-align:left;vertical-align:top;white-space:pre-wrap}"
        "th{background:#eee}.error{color:#a00}.warning{color:#850}.note{color:#555}\n"
        "</style>\n</head>\n<body>\n<h1>Health check</h1>\n");
    page += QStringLiteral("<p id=\"summary\">%1 in %2.</p>\n")
                .arg(htmlEscaped(findingCountsText(findings)), htmlEscaped(plural(scope.labels, QStringLiteral("label"))));
    page += QStringLiteral("<p>Index: %1</p>\n<ul id=\"folders\">\n").arg(htmlEscaped(scope.index));
    for (const IndexedFolder &folder : scope.folders)
        page += QStringLiteral("<li>%1: refreshed %2%3</li>\n")
                    .arg(htmlEscaped(folder.path), htmlEscaped(indexTimeText(folder.refreshed)),
                         folder.reachable ? QString() : QStringLiteral(" (not reachable on the last run)"));
    page += QStringLiteral("</ul>\n<h2>By rule</h2>\n<table id=\"by-rule\">\n"
                           "<tr><th>Rule</th><th>Severity</th><th>Findings</th></tr>\n");
    for (const HealthRule &rule : healthRules()) {
        // Every id was inserted above, so operator[] finds the entry instead of adding one.
        const auto &[severity, count] = byRule[rule.id];
        // %2 appears twice: the severity name is both the CSS class that picks the colour and the
        // cell's text.
        page += QStringLiteral("<tr><td>%1</td><td class=\"%2\">%2</td><td>%3</td></tr>\n")
                    .arg(htmlEscaped(rule.id), severityName(severity))
                    .arg(count);
    }
    page += QStringLiteral("</table>\n<h2>By folder</h2>\n<table id=\"by-folder\">\n"
                           "<tr><th>Folder</th><th>Errors</th><th>Warnings</th><th>Notes</th></tr>\n");
    for (const auto &[folder, counts] : byFolder)
        // One arg() call: a "%2" in a folder's name must stay text.
        page += QStringLiteral("<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td></tr>\n")
                    .arg(htmlEscaped(folder), QString::number(counts.errors), QString::number(counts.warnings),
                         QString::number(counts.notes));
    page += QStringLiteral("</table>\n<h2>Findings</h2>\n<table id=\"findings\">\n"
                           "<tr><th>Label</th><th>Severity</th><th>Rule</th><th>Item</th><th>Message</th></tr>\n");
    // Findings keep their input order.
    for (const Finding &f : findings)
        page += QStringLiteral("<tr><td>%1</td><td class=\"%2\">%2</td><td>%3</td><td>%4</td><td>%5</td></tr>\n")
                    .arg(htmlEscaped(f.path), severityName(f.severity), htmlEscaped(f.rule), htmlEscaped(f.item), htmlEscaped(f.message));
    page += QStringLiteral("</table>\n</body>\n</html>\n");
    return page;
}

} // namespace strovex
