// diff from the command line: two labels, a run's labels before and after,
// the three output forms and the errors.

#include "cli_fixture.h"

#include "journal/run_journal.h"
#include "journal/runs_list.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

using namespace strovex;
using namespace strovex::test;

namespace {

// Every test in this file passes this as the first argument, so a misspelt command would fail all
// of them alike.
const QString kDiff = QStringLiteral("diff");

// Builds the text of a simulated label for the designer from a printer name, a script and optional
// extra object entries. The script is placed inside a JSON string, so a raw \r\n in the caller's
// literal reaches the label as a CR LF line break.
QByteArray document(const char *printer, const char *script, const char *extra = "")
{
    // QString::arg with three values fills %1, %2 and %3 in order: printer, script, extra. The
    // extra text goes inside the Objects array right after Logo, so it has to begin with a comma.
    return QStringLiteral(R"({"SimulatedLabel": 1, "PrinterName": "%1",
        "Objects": [{"Name": "Logo", "Kind": 303, "Contents": "pictures/logo.bmp"}%3],
        "Functions": [{"Name": "Check", "Kind": 9, "KindName": "QUILLScript", "Script": "%2"}]})")
        .arg(QString::fromUtf8(printer), QString::fromUtf8(script), QString::fromUtf8(extra))
        .toUtf8();
}

} // namespace

TEST_F(CliTest, DiffOfTwoLabelsWithFixedOutput)
{
    const QString a = dir.write(QStringLiteral("a.lbl"), document("Dock 3", R"(1x = 1\r\ny = 2\r\n)"));
    // The second label has a different printer, a changed second script line, and one more object
    // with a font name. That extra object is why the report shows both an added object and an
    // added font.
    const QString b = dir.write(QStringLiteral("b.lbl"), document("Dock 9", R"(1x = 1\r\ny = 3\r\n)",
                                                                  R"(, {"Name": "Note", "Kind": 301, "Contents": "new", "FontName": "Arial"})"));

    const CliResult differ = runCliCaptured({kDiff, a, b});
    EXPECT_EQ(differ.status, 1);
    EXPECT_EQ(differ.err, QString());
    EXPECT_EQ(differ.out, printedLines({
                              QStringLiteral("--- ") + a,
                              QStringLiteral("+++ ") + b,
                              QStringLiteral("Label Info: Name"),
                              QStringLiteral("  - ") + QDir::toNativeSeparators(a),
                              QStringLiteral("  + ") + QDir::toNativeSeparators(b),
                              QStringLiteral("Label Info: Printer"),
                              QStringLiteral("  - Dock 3"),
                              QStringLiteral("  + Dock 9"),
                              QStringLiteral("Objects: Note (added)"),
                              QStringLiteral("Functions: Check: Script"),
                              QStringLiteral("  @@ -1,2 +1,2 @@"),
                              QStringLiteral("   x = 1"),
                              QStringLiteral("  -y = 2"),
                              QStringLiteral("  +y = 3"),
                              QStringLiteral("Fonts: Arial (added)"),
                          }));

    // The same path on both sides gives both headers and one line saying the labels are identical,
    // with no field blocks.
    const CliResult same = runCliCaptured({kDiff, a, a});
    EXPECT_EQ(same.status, 0);
    EXPECT_EQ(same.out, printedLines({QStringLiteral("--- ") + a, QStringLiteral("+++ ") + a,
                                      QStringLiteral("The labels are identical.")}));
}

TEST_F(CliTest, DiffAsJsonAndAsAnEscapedPage)
{
    // The printer names contain HTML specials, so the same two labels test that JSON keeps texts
    // raw and the HTML page escapes them.
    const QString a = dir.write(QStringLiteral("a.lbl"), document("<b>Tom & 'Jerry'</b>", R"(1x\r\n)"));
    const QString b = dir.write(QStringLiteral("b.lbl"), document("<script>alert(1)</script>", R"(1<y>\r\n)"));

    const CliResult json = runCliCaptured({kDiff, a, b, QStringLiteral("--json")});
    EXPECT_EQ(json.status, 1);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(object[QLatin1String("left")].toString(), a);
    // The default of true makes a missing "identical" member fail this check too.
    EXPECT_FALSE(object[QLatin1String("identical")].toBool(true));
    const QJsonArray differences = object[QLatin1String("differences")].toArray();
    // The three differences are the Name path, the Printer and the Check script, in the same order
    // as the text report.
    ASSERT_EQ(differences.size(), 3);
    // Label Info has no named item, so its "name" is an empty string. "left" and "right" carry the
    // printer texts unescaped.
    EXPECT_EQ(differences[1].toObject(),
              (QJsonObject{{QStringLiteral("member"), QStringLiteral("Label Info")},
                           {QStringLiteral("name"), QString()},
                           {QStringLiteral("field"), QStringLiteral("Printer")},
                           {QStringLiteral("change"), QStringLiteral("changed")},
                           {QStringLiteral("left"), QStringLiteral("<b>Tom & 'Jerry'</b>")},
                           {QStringLiteral("right"), QStringLiteral("<script>alert(1)</script>")}}));
    // The script diff is one string of newline-ended lines with the same hunk header as the text
    // form, and the angle brackets are kept as they are.
    EXPECT_EQ(differences[2][QLatin1String("diff")].toString(), QStringLiteral("@@ -1,1 +1,1 @@\n-x\n+<y>\n"));

    const CliResult page = runCliCaptured({kDiff, a, b, QStringLiteral("--html")});
    EXPECT_EQ(page.status, 1);
    EXPECT_TRUE(page.out.startsWith(QStringLiteral("<!DOCTYPE html>")));
    // This single check covers two things: the printer text is escaped, and the page itself
    // carries no script element.
    EXPECT_FALSE(page.out.contains(QStringLiteral("<script"))) << "texts must be escaped, and no script is needed";
    EXPECT_FALSE(page.out.contains(QStringLiteral("<b>")));
    // An apostrophe becomes &#39;, and the ampersand is escaped along with the angle brackets.
    EXPECT_TRUE(page.out.contains(QStringLiteral("<td>&lt;b&gt;Tom &amp; &#39;Jerry&#39;&lt;/b&gt;</td>")));
    EXPECT_TRUE(page.out.contains(QStringLiteral("<span class=\"ins\">+&lt;y&gt;</span>")));
    // No src attribute means the page loads nothing from outside itself.
    EXPECT_FALSE(page.out.contains(QStringLiteral("src=")));

    // The two output forms exclude each other, so asking for both is a usage error.
    EXPECT_EQ(runCliCaptured({kDiff, a, b, QStringLiteral("--json"), QStringLiteral("--html")}).status, CliUsage);
}

// After a Set printer run each label shows the printer it had and has: the kept
// bytes are opened from a private copy, which is gone afterwards, and a
// picture path relative to the label compares as it would in place.
TEST_F(CliTest, DiffOfARunComparesEachLabelBeforeAndAfter)
{
    // The data folder holds the journal. The temporary folder receives the private copies the diff
    // opens, so it can be checked afterwards.
    TempDir data, temporary;
    const EnvironmentScope journal("STROVEX_DATA_DIR", data.path());
    const QString a = dir.write(QStringLiteral("a.lbl"), document("Dock 3", "1x"));
    const QString b = dir.write(QStringLiteral("b.lbl"), document("Dock 4", "1x"));
    // Set printer rewrites both labels to Dock 9 and records one run in a fresh journal.
    ASSERT_EQ(runCliCaptured({QStringLiteral("set-printer"), QStringLiteral("Dock 9"), a, b}).status, CliOk);
    // The journal was empty before this, so the first listed run is the one just recorded.
    const QString id = listRuns(journalFolder()).at(0).id;
    const QByteArray aAfter = readAll(a);

    CliResult diff;
    {
        // TMPDIR is redirected only around the diff call, so any private copy it makes lands in
        // this test's folder.
        const EnvironmentScope tmp("TMPDIR", temporary.path());
        diff = runCliCaptured({kDiff, id});
    }
    EXPECT_EQ(diff.status, 1);
    // Each label gets its own block, separated by an empty line. The left header names the run
    // whose kept bytes are shown.
    EXPECT_EQ(diff.out, printedLines({
                            QStringLiteral("--- %1 (before run %2)").arg(a, id),
                            QStringLiteral("+++ ") + a,
                            QStringLiteral("Label Info: Printer"),
                            QStringLiteral("  - Dock 3"),
                            QStringLiteral("  + Dock 9"),
                            QString(),
                            QStringLiteral("--- %1 (before run %2)").arg(b, id),
                            QStringLiteral("+++ ") + b,
                            QStringLiteral("Label Info: Printer"),
                            QStringLiteral("  - Dock 4"),
                            QStringLiteral("  + Dock 9"),
                        }));
    // The folder must be empty, hidden entries included, so the private copies are deleted once
    // the diff is done.
    EXPECT_TRUE(QDir(temporary.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    EXPECT_EQ(readAll(a), aAfter);

    // Undone, the labels are as before the run again.
    ASSERT_EQ(runCliCaptured({QStringLiteral("undo"), id}).status, CliOk);
    // After undo each label again matches its kept bytes, so the run's diff reports identical
    // labels and ends with 0.
    const CliResult undone = runCliCaptured({kDiff, id, QStringLiteral("--json")});
    EXPECT_EQ(undone.status, 0);
    // A run's JSON lists one object per label under "labels", in the run's order.
    const QJsonArray labels = QJsonDocument::fromJson(undone.out.toUtf8())[QLatin1String("labels")].toArray();
    ASSERT_EQ(labels.size(), 2);
    EXPECT_TRUE(labels[0][QLatin1String("identical")].toBool());
    EXPECT_TRUE(labels[1][QLatin1String("identical")].toBool());
}

TEST_F(CliTest, DiffErrorsEndWithStatus2)
{
    TempDir data;
    // A fresh journal, so the unknown-run case really finds no run.
    const EnvironmentScope journal("STROVEX_DATA_DIR", data.path());
    const QString label = dir.write(QStringLiteral("a.lbl"), document("Dock 3", "1x"));
    const QString text = dir.write(QStringLiteral("notes.lbl"), "not a label");
    const QString missing = dir.file(QStringLiteral("missing.lbl"));
    // One error case: its name for failure messages, the arguments, and the start of the expected
    // standard error.
    struct Case {
        const char *what;
        QStringList args;
        QString message; // how standard error begins
    };
    // The cases cover a missing file, a file that is not a label, a well-formed but unknown run
    // id, an id containing "..", and too many arguments.
    const Case cases[] = {
        {"a missing file", {kDiff, label, missing}, QStringLiteral("File \"%1\" cannot be opened!").arg(missing)},
        {"not a label", {kDiff, text, label}, QStringLiteral("File \"%1\" cannot be opened!").arg(text)},
        {"an unknown run", {kDiff, QStringLiteral("20200101-000000")},
         QStringLiteral("There is no run \"20200101-000000\" in the journal.")},
        {"a run id that climbs out", {kDiff, QStringLiteral("../runs")}, QStringLiteral("\"../runs\" is not a run id")},
        {"three labels", {kDiff, label, label, label}, QStringLiteral("Expected two LABELs or one RUN.")},
    };
    // Each case must end with status 2 and print nothing to standard output. Only the start of the
    // error text is compared.
    for (const Case &c : cases) {
        const CliResult result = runCliCaptured(c.args);
        EXPECT_EQ(result.status, 2) << c.what;
        EXPECT_TRUE(result.err.startsWith(c.message)) << c.what << ": " << result.err.toStdString();
        EXPECT_EQ(result.out, QString()) << c.what;
    }

    // A damaged copy in the journal: that label is named, the others are still compared.
    const QString other = dir.write(QStringLiteral("b.lbl"), document("Dock 4", "1x"));
    // A run over two labels, so that damaging one kept copy still leaves another to compare.
    ASSERT_EQ(runCliCaptured({QStringLiteral("set-printer"), QStringLiteral("Dock 9"), label, other}).status, CliOk);
    const QString id = listRuns(journalFolder()).at(0).id;
    // The manifest's first label entry is the one for `label`, the first path passed to
    // set-printer.
    const RunManifest manifest = readManifest(runFolder(journalFolder(), id));
    QFile kept(runFolder(journalFolder(), id) + QLatin1Char('/') + manifest.labels.at(0).bytesFile);
    // Appending one space changes the kept bytes, which is enough for the diff to refuse that
    // copy.
    ASSERT_TRUE(kept.open(QIODevice::Append));
    kept.write(" ");
    kept.close();
    const CliResult damaged = runCliCaptured({kDiff, id});
    EXPECT_EQ(damaged.status, 2);
    // The damaged copy gets one error line naming the label, and the status becomes 2 even though
    // a report is still printed.
    EXPECT_EQ(damaged.err, QStringLiteral("The journal's copy of \"%1\" is damaged or missing.\n").arg(label));
    // The report starts directly with the other label's block, so nothing at all is printed for
    // the damaged one.
    EXPECT_TRUE(damaged.out.startsWith(QStringLiteral("--- %1 (before run %2)\n").arg(other, id))) << damaged.out.toStdString();
}
