// A label's path with any characters comes back as it is from the index and
// from each report: CSV fields, JSON strings and HTML cells (escaped). A name
// that is not valid text (POSIX) cannot be named by any path: it is told, not
// dropped without a word.

#include "collection_fixture.h"

#include "collection/check_report.h"
#include "collection/collection_answers.h"
#include "collection/questions.h"
#include "tools/find_files.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

using namespace strovex;
using namespace strovex::test;

TEST(PathCharacters, EveryPathComesBackAsItIsFromTheIndexAndEachReport)
{
    const struct {
        const char *what;
        QString name; // of the label's folder, and of the label
    } cases[] = {
        {"quotes", QStringLiteral("say \"hi\" it's")},
        {"line breaks", QStringLiteral("two\nlines\r\nand more")},
        {"tab", QStringLiteral("a\tb")},
        {"markup", QStringLiteral("<b>x</b> &amp; <script>")},
        {"separators", QStringLiteral("a,b;c|d")},
        {"placeholders", QStringLiteral("100%1 %2")},
        {"backslash", QStringLiteral("back\\slash")},
        {"outside the BMP", QStringLiteral("\U0001F600 \u00fc\u00df")},
        {"spaces at the ends", QStringLiteral(" padded ")},
    };
    TempDir dir;
    const QString root = dir.file(QStringLiteral("labels"));
    QStringList paths;
    for (const auto &c : cases) {
        const QString path = QDir::toNativeSeparators(root + u'/' + c.name + u'/' + c.name + QStringLiteral(".lbl"));
        writeLabelFile(path, c.what);
        paths << path;
    }
    SqliteStore store(dir.file(QStringLiteral("index.sqlite")), SqliteStore::Mode::Write);
    // Every label has one unused variable: one finding per label, naming it.
    const IndexSummary summary = indexFolders(store, {root}, [](const QString &) {
        LabelReading reading;
        reading.contents.variables.push_back(variable(QStringLiteral("Spare"), -1, {}, 10, false));
        return reading;
    });
    EXPECT_EQ(summary.read, int(std::size(cases)));
    EXPECT_TRUE(summary.skipped.isEmpty());

    std::map<QString, QString> indexed;
    const std::vector<IndexedLabel> labels = store.labels();
    for (const IndexedLabel &label : labels)
        indexed[label.path] = QString::fromUtf8(readAll(label.path));
    const std::vector<Finding> findings = checkLabels(labels, MachineView{});
    const ReportScope scope{store.location(), store.folders(), int(labels.size())};
    ASSERT_EQ(findings.size(), std::size(cases));

    const std::vector<QStringList> csv = parseCsv(checkReportCsv(findings));
    const QJsonArray json = QJsonDocument::fromJson(checkReportJson(findings, scope)).object().value(QStringLiteral("findings")).toArray();
    const QString html = checkReportHtml(findings, scope);
    const QRegularExpression htmlRow(QStringLiteral("<tr><td>([^<]*)</td><td class=\"note\">"));
    QStringList htmlPaths;
    for (const QRegularExpressionMatch &m : htmlRow.globalMatch(html.mid(html.indexOf(QStringLiteral("<table id=\"findings\">")))))
        htmlPaths << htmlText(m.captured(1));
    const std::vector<QStringList> inventory = [&] {
        QString text;
        for (const IndexedLabel &label : labels)
            text += csvLine({inventoryRow(label).path});
        return parseCsv(text);
    }();

    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        const QString &path = paths[qsizetype(i)];
        EXPECT_EQ(indexed[path], QString::fromLatin1(cases[i].what)) << "the index has the path";
        const auto at = std::find_if(findings.begin(), findings.end(), [&](const Finding &f) { return f.path == path; });
        ASSERT_NE(at, findings.end());
        const std::size_t row = std::size_t(at - findings.begin());
        ASSERT_EQ(csv.size(), findings.size() + 1);
        EXPECT_EQ(csv[row + 1].value(2), path) << "CSV";
        EXPECT_EQ(json[qsizetype(row)].toObject().value(QStringLiteral("label")).toString(), path) << "JSON";
        ASSERT_EQ(htmlPaths.size(), qsizetype(findings.size()));
        EXPECT_EQ(htmlPaths[qsizetype(row)], path) << "HTML";
        EXPECT_EQ(inventory[std::size_t(std::find_if(labels.begin(), labels.end(),
                                                     [&](const IndexedLabel &l) { return l.path == path; })
                                        - labels.begin())]
                      .value(0),
                  path)
            << "inventory CSV";
    }
    // Nothing of a name became markup in the page.
    EXPECT_FALSE(html.contains(QStringLiteral("<script>")));
    EXPECT_FALSE(html.contains(QStringLiteral("<b>x</b>")));

#if !defined(_WIN32)
    // A name whose bytes are not UTF-8 names no file through any text path:
    // the run passes it over and says so.
    const QByteArray folder = QFile::encodeName(root);
    const QByteArray raw = folder + "/caf\xe9.lbl";
    const int fd = ::open(raw.constData(), O_CREAT | O_WRONLY, 0600);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const IndexSummary again = indexFolders(store, {root}, [](const QString &) { return LabelReading{}; });
    ASSERT_EQ(again.skipped.size(), 1);
    EXPECT_EQ(again.skipped.front(), QDir::toNativeSeparators(root) + QStringLiteral("/caf\\xE9.lbl"));
    EXPECT_EQ(indexSummaryText(again, [](const QString &s) { return s; }).section(u'\n', 1, 1),
              skippedNameLine(again.skipped.front()));
    EXPECT_EQ(again.unchanged, int(std::size(cases)));
#endif
}
