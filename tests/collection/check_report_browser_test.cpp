// The health check's HTML report as a browser reads it: headless Chromium
// loads the page from disk and gives back its document, whose summary by rule
// and by folder must say what the JSON report says.

#include "collection_fixture.h"

#include "collection/check_report.h"
#include "collection/designer_reader.h"
#include "collection/health_check.h"
#include "collection/indexer.h"
#include "collection/sqlite_store.h"
#include "sim/sim_designer.h"
#include "support/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <gtest/gtest.h>

#include <array>
#include <map>

using namespace strovex;
using namespace strovex::test;

namespace {

QString browser()
{
    // Searches PATH for the executable; the result is an empty string when it is not installed,
    // which the test checks before it does anything else.
    return QStandardPaths::findExecutable(QStringLiteral("chromium"));
}

// The document as the browser built it from the page.
QString dumpDom(const QString &page, const QString &profile)
{
    // Each call starts its own headless browser with a profile folder inside the temporary
    // directory, so runs share no browser state, and --dump-dom writes the loaded document to
    // standard output.
    QProcess chromium;
    // As root (CI) the browser runs only without its sandbox.
    chromium.start(browser(), {QStringLiteral("--headless"), QStringLiteral("--no-sandbox"), QStringLiteral("--disable-gpu"),
                               QStringLiteral("--user-data-dir=") + profile, QStringLiteral("--dump-dom"),
                               QUrl::fromLocalFile(page).toString(QUrl::FullyEncoded)});
    // Closing standard input gives the browser end of input at once.
    chromium.closeWriteChannel();
    // Two-minute limit; on timeout the browser is killed and reaped before the failure is
    // reported, and the empty result then stops the caller at its ASSERT_FALSE.
    if (!chromium.waitForFinished(120'000)) {
        chromium.kill();
        chromium.waitForFinished();
        ADD_FAILURE() << "chromium did not finish";
        return {};
    }
    // A nonzero exit code shows the browser's error output in the failure message.
    EXPECT_EQ(chromium.exitCode(), 0) << chromium.readAllStandardError().toStdString();
    return QString::fromUtf8(chromium.readAllStandardOutput());
}


// The cells' texts of each row of the table `id`, its heading row left out.
std::vector<QStringList> tableRows(const QString &dom, const QString &id)
{
    // Non-greedy patterns with DotMatchesEverythingOption match across line breaks and stop at the
    // nearest closing tag, so each row and each cell is matched on its own.
    const QRegularExpression table(QStringLiteral("<table id=\"%1\">(.*?)</table>").arg(id),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"), QRegularExpression::DotMatchesEverythingOption);
    // "[^>]*" lets a cell carry attributes, such as the class that marks a severity cell.
    const QRegularExpression cell(QStringLiteral("<td[^>]*>(.*?)</td>"), QRegularExpression::DotMatchesEverythingOption);
    std::vector<QStringList> rows;
    const QRegularExpressionMatch found = table.match(dom);
    // When the table is missing, the capture is empty and no rows come back, so the caller's size
    // checks fail as well.
    EXPECT_TRUE(found.hasMatch()) << "no table " << id.toStdString();
    for (const QRegularExpressionMatch &r : row.globalMatch(found.captured(1))) {
        QStringList cells;
        for (const QRegularExpressionMatch &c : cell.globalMatch(r.captured(1)))
            cells << htmlText(c.captured(1));
        // A row with no <td> cell, such as a heading made of other cells, yields an empty list and
        // is skipped.
        if (!cells.isEmpty())
            rows.push_back(cells);
    }
    return rows;
}

} // namespace

TEST(CheckReportInBrowser, TheSummaryByRuleAndByFolderIsTheJsonReportsCounts)
{
    // A missing browser fails the test when CI is "true" and skips it everywhere else.
    if (browser().isEmpty()) {
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            FAIL() << "chromium is not installed";
        GTEST_SKIP() << "chromium is not installed";
    }
    TempDir dir;
    const QString root = dir.file(QStringLiteral("labels"));
    // The samples are copied so that indexing and the extra folder change only the temporary tree.
    copyTree(QStringLiteral(STROVEX_SAMPLES_DIR "/collection"), root);
    // A folder whose name is markup, an entity, quotes and a placeholder of Qt's own.
    const QString hostile = root + QStringLiteral("/a \"quoted\" <b>bold</b> &amp; 100%2 'x'");
    QDir().mkpath(hostile);
    // The copied label gives the hostile folder findings of its own, so the folder must appear in
    // the by-folder table, which the assertion further down requires.
    QFile::copy(root + QStringLiteral("/warehouse/inbound.lbl"), hostile + QStringLiteral("/inbound.lbl"));

    {
        // The writing store and the app live only in this block, so the index is closed before it
        // is reopened read-only.
        QuillApp app{sim::createApplication()};
        SqliteStore store(dir.file(QStringLiteral("index.sqlite")), SqliteStore::Mode::Write);
        indexFolders(store, {root}, designerLabelReader([&app]() -> const QuillApp & { return app; }));
    }
    SqliteStore store(dir.file(QStringLiteral("index.sqlite")), SqliteStore::Mode::Read);
    const std::vector<IndexedLabel> labels = store.labels();
    MachineView machine;
    // One installed printer, and file existence taken from the real disk, decide what the printer
    // and missing-file rules report.
    machine.printers = QStringList{QStringLiteral("TT-4203 Dock 1")};
    machine.fileExists = [](const QString &path) { return QFileInfo::exists(path); };
    const std::vector<Finding> findings = checkLabels(labels, machine);
    const ReportScope scope{store.location(), store.folders(), int(labels.size())};

    const QString page = dir.file(QStringLiteral("report.html"));
    {
        // The file is closed at the end of the block, so the page is fully on disk before the
        // browser loads it.
        QFile file(page);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(checkReportHtml(findings, scope).toUtf8());
    }
    const QJsonObject json = QJsonDocument::fromJson(checkReportJson(findings, scope)).object();
    const QString dom = dumpDom(page, dir.file(QStringLiteral("profile")));
    ASSERT_FALSE(dom.isEmpty());

    // What the JSON says, by rule and by folder.
    std::map<QString, int> jsonByRule;
    std::map<QString, std::array<int, 3>> jsonByFolder;
    for (const QJsonValue &value : json.value(QStringLiteral("findings")).toArray()) {
        const QJsonObject f = value.toObject();
        jsonByRule[f.value(QStringLiteral("rule")).toString()] += 1;
        const QString severity = f.value(QStringLiteral("severity")).toString();
        // Error goes to column 0, warning to column 1 and any other severity to column 2, the
        // order of the page's by-folder columns.
        const int column = severity == u"error" ? 0 : severity == u"warning" ? 1 : 2;
        // The key is the label's parent folder in native separators, as the page shows it;
        // ".../warehouse/inbound.lbl" counts for ".../warehouse".
        jsonByFolder[QDir::toNativeSeparators(QFileInfo(f.value(QStringLiteral("label")).toString()).path())][column] += 1;
    }
    // At least four folders with findings, so the comparison covers many rows and not one.
    ASSERT_GE(jsonByFolder.size(), 4u) << "a case with findings in several folders";
    ASSERT_TRUE(jsonByFolder.count(QDir::toNativeSeparators(hostile)));

    std::map<QString, int> pageByRule;
    for (const QStringList &row : tableRows(dom, QStringLiteral("by-rule"))) {
        // A by-rule row holds the rule, its severity and its count.
        ASSERT_EQ(row.size(), 3) << row.join(u'|').toStdString();
        pageByRule[row[0]] = row[2].toInt();
    }
    // The page lists every rule, those without findings too; operator[] gives 0 for a rule that
    // has no JSON findings, so zero counts are compared as well.
    EXPECT_EQ(pageByRule.size(), healthRules().size());
    for (const auto &[rule, count] : pageByRule)
        EXPECT_EQ(count, jsonByRule[rule]) << rule.toStdString();

    std::map<QString, std::array<int, 3>> pageByFolder;
    for (const QStringList &row : tableRows(dom, QStringLiteral("by-folder"))) {
        ASSERT_EQ(row.size(), 4) << row.join(u'|').toStdString();
        // A by-folder row holds the folder and its error, warning and note counts.
        pageByFolder[row[0]] = {row[1].toInt(), row[2].toInt(), row[3].toInt()};
    }
    // Map equality requires the same set of folders as the JSON, with equal counts in every
    // column.
    EXPECT_EQ(pageByFolder, jsonByFolder);

    // The summary pattern allows the singular or the plural for each count, as in "1 error, 0
    // warnings".
    const QRegularExpression summary(QStringLiteral("<p id=\"summary\">(\\d+) errors?, (\\d+) warnings?, (\\d+) notes? in (\\d+) labels?\\.</p>"));
    const QRegularExpressionMatch counts = summary.match(dom);
    ASSERT_TRUE(counts.hasMatch());
    EXPECT_EQ(counts.captured(1).toInt(), json.value(QStringLiteral("errors")).toInt());
    EXPECT_EQ(counts.captured(2).toInt(), json.value(QStringLiteral("warnings")).toInt());
    EXPECT_EQ(counts.captured(3).toInt(), json.value(QStringLiteral("notes")).toInt());
    EXPECT_EQ(counts.captured(4).toInt(), json.value(QStringLiteral("labels")).toInt());
    // One findings-table row per finding in the JSON.
    EXPECT_EQ(tableRows(dom, QStringLiteral("findings")).size(), std::size_t(json.value(QStringLiteral("findings")).toArray().size()));
    // The page stays one document: nothing in a name became markup.
    EXPECT_FALSE(dom.contains(QStringLiteral("<b>bold</b>")));
}
