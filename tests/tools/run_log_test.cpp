/*
 * Drives the run log of the batch tool dialogs through the widgets a user touches. The fixture
 * builds a simulated application and writes label files into a temporary folder. It hands those
 * files to a dialog through a replaced file chooser, fills the dialog's line edits by object name
 * and clicks Run. Tests then read the log's lines, tooltips, selection copy, context menu, save
 * action and the summary line under the log. Messages the program would show are captured as text,
 * so a test can require none or exactly one.
 */
#include "tools/get_scripts_dialog.h"
#include "tools/run_log.h"
#include "tools/set_paths_dialog.h"
#include "tools/set_printer_dialog.h"
#include "tools/set_variable_dialog.h"

#include "support/widget_helpers.h"
#include "print_qt.h"
#include "sim/sim_designer.h"
#include "support/temp_dir.h"
#include "ui/error_boundary.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QToolTip>
#include <gtest/gtest.h>

#include <functional>

using namespace strovex;
using strovex::test::readAll;
using strovex::test::TempDir;
using strovex::test::whenModal;

namespace {

class RunLogTest : public ::testing::Test {
protected:
    // The handler ignores the kind and keeps only the text, so tests compare messages by text
    // alone. It is installed per test, so each test starts with an empty list.
    void SetUp() override
    {
        setMessageHandler([this](MessageKind, const QString &text) { messages << text; });
    }
    void TearDown() override
    {
        // The handler is cleared first because its lambda captures this, and the fixture is
        // destroyed right after TearDown.
        setMessageHandler({});
        // The live-label check runs only after the application is released, so it measures what
        // remains once the application is gone.
        app.release();
        EXPECT_EQ(sim::liveLabels(), 0);
    }
    // The written body is the marker field followed by body, so body must be empty or start with a
    // comma. For example, `, "Variables": [...]` gives `{"SimulatedLabel": 1, "Variables":
    // [...]}`. The result of dir.write serves as the label's path.
    QString label(const QString &name, const QByteArray &body)
    {
        return dir.write(name, R"({"SimulatedLabel": 1)" + body + "}");
    }
    // The chooser must be replaced before the click, because the add-files button asks it for the
    // files and the dialog takes them as if the user had chosen them.
    static void pick(BatchDialog &dialog, const QStringList &files)
    {
        dialog.setFileChooser([files](QWidget *) { return files; });
        dialog.findChild<QToolButton *>(QStringLiteral("sbAddFiles"))->click();
    }
    static void type(BatchDialog &dialog, const char *box, const QString &text)
    {
        // box must be the object name of a QLineEdit inside the dialog, since findChild returns
        // null for any other name.
        dialog.findChild<QLineEdit *>(QLatin1String(box))->setText(text);
    }
    // The tooltip a user sees resting the mouse on line `row`.
    static QString toolTipOf(RunLog *log, int row)
    {
        // Offsetting 4 pixels from the row's top-left corner puts the event inside that row rather
        // than on its edge. Sending the event synchronously lets QToolTip::text() be read at once.
        const QPoint at = log->visualItemRect(log->item(row)).topLeft() + QPoint(4, 4);
        QHelpEvent event(QEvent::ToolTip, at, log->viewport()->mapToGlobal(at));
        QApplication::sendEvent(log->viewport(), &event);
        return QToolTip::text();
    }

    // Holds the labels, created folders and saved logs of one test.
    TempDir dir;
    // The simulated application that every dialog in these tests is built on.
    QuillApp app{sim::createApplication()};
    QStringList messages;
};

} // namespace

// The log styles' long lines: the box scrolls sideways to their end, and the
// tooltip holds each whole line.
TEST_F(RunLogTest, LongLinesScrollSidewaysAndShowWholeInTheirTooltip)
{
    // "Batch" plus 120 x's gives 125 characters, enough for log lines carrying the name to be
    // wider than the viewport, which the ASSERT_GT below requires.
    const QString name = QStringLiteral("Batch") + QString(120, u'x');
    // The label has one variable of that name with length 10, and one object of kind 303 whose
    // contents sit under a folder of 120 p's. The Set paths case rewrites that folder to dir/new.
    const QString l = label(QStringLiteral("a.lbl"),
                            QStringLiteral(R"(, "Variables": [{"Name": "%1", "Length": 10}],
                                           "Objects": [{"Kind": 303, "Contents": "%2/%3/a.bmp"}])")
                                .arg(name, dir.path(), QString(120, u'p'))
                                .toUtf8());
    // new/a.bmp is created so that the rewritten path names a file that exists.
    QDir().mkpath(dir.file(QStringLiteral("new")));
    dir.write(QStringLiteral("new/a.bmp"), "BM");
    struct Case {
        const char *tool;
        std::function<BatchDialog *()> make;
        std::function<void(BatchDialog &)> parameters;
    };
    // Each case needs its own parameters. Set variable gets the long name and a new length of 12.
    // Set paths maps the long p folder onto dir/new.
    const Case cases[] = {
        {"Set variable", [this] { return new TfrmSetVariable(nullptr, app); },
         [&name](BatchDialog &d) {
             type(d, "edtVariable", name);
             type(d, "edtNewLength", QStringLiteral("12"));
         }},
        {"Set paths", [this] { return new TfrmSetPaths(nullptr, app); },
         [this](BatchDialog &d) {
             type(d, "edtOldPath", dir.path() + u'/' + QString(120, u'p'));
             type(d, "edtNewPath", dir.file(QStringLiteral("new")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.tool);
        // The dialog has no parent, so the unique_ptr is its only owner and deletes it at the end
        // of each case.
        std::unique_ptr<BatchDialog> dialog(c.make());
        // A fixed size keeps the viewport width the same for the width comparisons in both cases.
        dialog->resize(490, 520);
        dialog->show();
        pick(*dialog, {l});
        c.parameters(*dialog);
        dialog->runButton()->click();
        // Lets queued events run before the rows' geometry and the scroll bar range are read.
        QApplication::processEvents();

        RunLog *log = dialog->log();
        int longest = 0;
        for (int row = 1; row < log->count(); ++row) {
            // The strict comparison keeps the first row among equal lengths. Lengths 5, 9, 9 pick
            // row 1.
            if (log->item(row)->text().size() > log->item(longest)->text().size())
                longest = row;
        }
        const QString line = log->item(longest)->text();
        // Asserted rather than expected, because the sideways checks below only mean something
        // when the line really overflows the viewport.
        ASSERT_GT(log->fontMetrics().horizontalAdvance(line), log->viewport()->width());
        // A row rect at least as wide as the text shows the row is laid out at full length, not
        // cut to the viewport.
        EXPECT_GE(log->visualItemRect(log->item(longest)).width(), log->fontMetrics().horizontalAdvance(line));
        EXPECT_GT(log->horizontalScrollBar()->maximum(), 0);
        // The tooltip is rich text, so the plain line is compared in its HTML-escaped form.
        EXPECT_TRUE(toolTipOf(log, longest).contains(line.toHtmlEscaped())) << toolTipOf(log, longest).toStdString();
        // Hiding the tooltip keeps its text from leaking into the next case's reading.
        QToolTip::hideText();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The designer's reason for a refused label follows its line in the tooltip.
TEST_F(RunLogTest, TooltipAddsTheDesignerReason)
{
    // Never written, so opening this label fails.
    const QString missing = dir.file(QStringLiteral("missing.lbl"));
    TfrmSetPrinter dialog(nullptr, app);
    dialog.show();
    pick(dialog, {missing});
    dialog.runButton()->click();
    const QString tip = toolTipOf(dialog.log(), 0);
    // The tooltip holds the line's own text first, then the designer's reason.
    EXPECT_TRUE(tip.contains((missing + QStringLiteral(" - Error: Cannot open label.")).toHtmlEscaped())) << tip.toStdString();
    EXPECT_TRUE(tip.contains(QStringLiteral("does not exist."))) << tip.toStdString();
    QToolTip::hideText();
}

TEST_F(RunLogTest, SelectedLinesCopyAndTheMenuCopiesAllOrSavesTheLog)
{
    // Labels carrying only the marker, which the printer tool logs as one line each, so the
    // assertion below expects 3 lines.
    const QString a = label(QStringLiteral("a.lbl"), {});
    const QString b = label(QStringLiteral("b.lbl"), {});
    const QString c = label(QStringLiteral("c.lbl"), {});
    TfrmSetPrinter dialog(nullptr, app);
    dialog.show();
    pick(dialog, {a, b, c});
    dialog.runButton()->click();
    RunLog *log = dialog.log();
    const QStringList lines = log->lines();
    ASSERT_EQ(lines.size(), 3);

    // Shift and Ctrl extend the selection; Ctrl+C copies it top to bottom.
    QTest::mouseClick(log->viewport(), Qt::LeftButton, {}, log->visualItemRect(log->item(2)).center());
    // Row 2 is selected first and row 0 added after it. The expected clipboard therefore shows the
    // copy follows row position, not the order of selection.
    QTest::mouseClick(log->viewport(), Qt::LeftButton, Qt::ControlModifier, log->visualItemRect(log->item(0)).center());
    QTest::keyClick(log, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines[0] + u'\n' + lines[2]);

    QStringList captions;
    for (QAction *action : log->contextMenu()->actions())
        captions << action->text();
    // The empty caption is the separator between the copy actions and saving.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Copy"), QStringLiteral("Copy all"), QString(), QStringLiteral("Save log…")}));

    log->copyAllAction()->trigger();
    // Copy all joins with a bare newline and adds no trailing one.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), lines.join(u'\n'));

    const QString saved = dir.file(QStringLiteral("run.txt"));
    log->setSaveChooser([&saved](QWidget *) { return saved; });
    log->saveAction()->trigger();
    // The saved file ends every line, the last one included, with CRLF.
    EXPECT_EQ(readAll(saved), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());

    // A place that cannot be written: said, and nothing else happens.
    log->setSaveChooser([this](QWidget *) { return dir.path(); });
    log->saveAction()->trigger();
    // A folder path cannot be opened as a file, so saving there yields exactly one message naming
    // that path.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(dir.path())) << messages[0].toStdString();
    EXPECT_EQ(log->lines(), lines);
}

// After a run, a summary under the log; the log keeps the run's own lines.
TEST_F(RunLogTest, SummaryCountsTheRunsOutcomesUnderTheLog)
{
    const QString p = dir.path();
    // Its object points under p/Pics, which the run rewrites to p/Art, where a.bmp is created
    // below. That makes it the one changed label.
    const QString changed = label(QStringLiteral("changed.lbl"),
                                  QStringLiteral(R"(, "Objects": [{"Kind": 303, "Contents": "%1/Pics/a.bmp"}])").arg(p).toUtf8());
    // Its path is not under the old path, so the label opens but stays unchanged. The missing
    // label supplies the one error.
    const QString other = label(QStringLiteral("other.lbl"), R"(, "Objects": [{"Kind": 303, "Contents": "/else/a.bmp"}])");
    const QString missing = dir.file(QStringLiteral("missing.lbl"));
    dir.write(QStringLiteral("Art/a.bmp"), "BM");

    TfrmSetPaths dialog(nullptr, app);
    dialog.show();
    // The summary is empty until a run ends.
    EXPECT_EQ(dialog.summaryLine()->text(), QString());
    pick(dialog, {changed, other, missing});
    type(dialog, "edtOldPath", p + QStringLiteral("/Pics"));
    type(dialog, "edtNewPath", p + QStringLiteral("/Art"));
    dialog.runButton()->click();

    const QString summary = dialog.summaryLine()->text();
    // A count of one takes the singular "error", and the time is minutes followed by two-digit
    // seconds.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^1 changed, 1 unchanged, 1 error; \\d+:\\d\\d$")).match(summary).hasMatch())
        << summary.toStdString();
    EXPECT_TRUE(dialog.summaryLine()->isVisible());
    const QStringList log = dialog.log()->lines();
    // Lines made of a single space come only from labels that opened, so the missing label adds
    // none and the count is 2.
    EXPECT_EQ(log.count(QStringLiteral(" ")), 2) << "one closing line per opened label, as before";
    EXPECT_FALSE(log.join(u'\n').contains(QStringLiteral("changed,")));
}

TEST_F(RunLogTest, AClickThatStartsNoRunKeepsTheSummary)
{
    // The length starts at 10 so that setting it to 12 counts as a change.
    const QString l = label(QStringLiteral("l.lbl"), R"(, "Variables": [{"Name": "Batch", "Length": 10}])");
    TfrmSetVariable dialog(nullptr, app);
    dialog.show();
    pick(dialog, {l});
    type(dialog, "edtVariable", QStringLiteral("Batch"));
    type(dialog, "edtNewLength", QStringLiteral("12"));
    dialog.runButton()->click();
    const QString summary = dialog.summaryLine()->text();
    // A count of zero takes the plural "errors".
    EXPECT_TRUE(summary.startsWith(QStringLiteral("1 changed, 0 unchanged, 0 errors; "))) << summary.toStdString();

    pick(dialog, {l});
    // A length that is not a number keeps the run from starting, so the summary from the previous
    // run must stay.
    type(dialog, "edtNewLength", QStringLiteral("twelve"));
    dialog.runButton()->click();
    EXPECT_EQ(dialog.summaryLine()->text(), summary);
}

// Extract scripts into a folder that is not there: asked first; No leaves the
// run unstarted, Yes makes the folder and runs.
TEST_F(RunLogTest, ExtractScriptsOffersToCreateAMissingDestination)
{
    // One function of kind 9 with a script, so one script file is expected.
    const QString l = label(QStringLiteral("box.lbl"), R"(, "Functions": [{"Name": "Check", "Kind": 9, "KindName": "QUILLScript", "Script": "#MsgBox 1"}])");
    // The destination is under a folder that does not exist yet.
    const QString destination = dir.file(QStringLiteral("out/scripts"));
    TfrmGetScripts dialog(nullptr, app);
    dialog.show();
    pick(dialog, {l});
    type(dialog, "edtPath", destination);
    // No must come before Yes. After Yes the folder exists and no question would be asked.
    for (const auto answer : {QMessageBox::No, QMessageBox::Yes}) {
        QString question;
        // Installed before the click because the question box opens during the click.
        whenModal([&question, answer](QDialog *modal) {
            auto *box = qobject_cast<QMessageBox *>(modal);
            ASSERT_NE(box, nullptr);
            question = box->text();
            box->button(answer)->click();
        });
        dialog.runButton()->click();
        EXPECT_EQ(question, QStringLiteral("The folder \"%1\" does not exist. Create it?").arg(destination));
        EXPECT_EQ(QFileInfo(destination).isDir(), answer == QMessageBox::Yes);
        // After No the log holds only the label's path, with no result. After Yes it carries the
        // saved count.
        EXPECT_EQ(dialog.log()->lines(),
                  QStringList{answer == QMessageBox::Yes ? l + QStringLiteral(" - 1 script saved.") : l});
    }
    // The script file is named after the label's base name and the function's name.
    EXPECT_TRUE(QFileInfo::exists(destination + QStringLiteral("/box.Check.vbs")));
    EXPECT_EQ(dialog.summaryLine()->text(), QString()) << "scripts are written, no label changed";

    // Once the folder is there, no question.
    dialog.runButton()->click();
    EXPECT_EQ(dialog.log()->lines(), QStringList{l + QStringLiteral(" - 1 script saved.")});
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}
