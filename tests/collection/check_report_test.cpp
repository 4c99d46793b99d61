// The check report's formats: a path with any characters comes back whole
// from the CSV and the JSON, and the HTML escapes it.

#include "collection/check_report.h"

#include "collection_fixture.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace strovex;
using namespace strovex::test;

namespace {

// One path holding markup, an ampersand, both kinds of quote, a comma, a newline, a carriage
// return and a non-ASCII letter, so every format has something to quote or escape.
const QString kOddPath = QStringLiteral("/labels/<b>&\"quoted\", 'single'\nsecond line\r\u00e9.lbl");

// An error whose item and message also hold markup and a quoted comma, and a plain note in the
// same folder.
std::vector<Finding> findings()
{
    return {{QStringLiteral("picture-missing"), Severity::Error, kOddPath, QStringLiteral("Logo <img>"),
             QStringLiteral("Picture file \"a,b\" does not exist.")},
            {QStringLiteral("variable-unused"), Severity::Note, QStringLiteral("/labels/b.lbl"), QStringLiteral("Spare"),
             QStringLiteral("The variable is not used.")}};
}


} // namespace

TEST(CheckReport, CsvAndJsonGiveEveryTextBackWhole)
{
    // One indexed folder, whose stored refresh time the JSON gives back as UTC text.
    const std::vector<IndexedFolder> folders{{QStringLiteral("/labels"), 1'765'000'000'000, true}};
    // Header plus one row per finding gives three rows, so the embedded newline and carriage
    // return stayed inside a quoted field.
    const std::vector<QStringList> rows = parseCsv(checkReportCsv(findings()));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0], (QStringList{QStringLiteral("Severity"), QStringLiteral("Rule"), QStringLiteral("Label"),
                                    QStringLiteral("Item"), QStringLiteral("Message")}));
    EXPECT_EQ(rows[1], (QStringList{QStringLiteral("error"), QStringLiteral("picture-missing"), kOddPath,
                                    QStringLiteral("Logo <img>"), QStringLiteral("Picture file \"a,b\" does not exist.")}));

    // Report scope: index location, folders and a count of two labels.
    const QJsonObject json = QJsonDocument::fromJson(checkReportJson(findings(), {QStringLiteral("/x.sqlite"), folders, 2}))
                                 .object();
    EXPECT_EQ(json.value(QStringLiteral("errors")).toInt(), 1);
    EXPECT_EQ(json.value(QStringLiteral("notes")).toInt(), 1);
    EXPECT_EQ(json.value(QStringLiteral("folders")).toArray()[0].toObject().value(QStringLiteral("refreshed")).toString(),
              QStringLiteral("2025-12-06 05:46:40 UTC"));
    EXPECT_EQ(json.value(QStringLiteral("findings")).toArray()[0].toObject().value(QStringLiteral("label")).toString(),
              kOddPath);
}

TEST(CheckReport, HtmlEscapesEveryTextAndSummarisesByRuleAndFolder)
{
    // An empty folder list: the by-folder summary still comes from the findings' own paths.
    const QString page = checkReportHtml(findings(), {QStringLiteral("/x.sqlite"), {}, 2});
    EXPECT_FALSE(page.contains(QStringLiteral("<b>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<img>")));
    EXPECT_FALSE(page.contains(QStringLiteral("<script")));
    // Markup characters and both quotes become entities, while the newline, carriage return and
    // accented letter are left as they are.
    EXPECT_TRUE(page.contains(QStringLiteral("&lt;b&gt;&amp;&quot;quoted&quot;, &#39;single&#39;\nsecond line\r\u00e9.lbl")));
    // The count word follows each number: "1 error" but "0 warnings".
    EXPECT_TRUE(page.contains(QStringLiteral("<p id=\"summary\">1 error, 0 warnings, 1 note in 2 labels.</p>")));
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>picture-missing</td><td class=\"error\">error</td><td>1</td></tr>")));
    // Both findings lie in "/labels", so its row counts one error, no warnings and one note.
    EXPECT_TRUE(page.contains(QStringLiteral("<tr><td>/labels</td><td>1</td><td>0</td><td>1</td></tr>")));
}

TEST(CheckReport, TextKeepsOneFindingALine)
{
    const QString text = checkReportText(findings(), {QStringLiteral("/x.sqlite"), {}, 2});
    // Two finding lines plus the summary make three newlines, so the path's own newline cannot
    // reach the text as a line break.
    EXPECT_EQ(text.count(u'\n'), 3);
    EXPECT_TRUE(text.endsWith(QStringLiteral("1 error, 0 warnings, 1 note in 2 labels.\n")));
}
