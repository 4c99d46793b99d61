/*
 * Tests of the main window, driven through the AppTest fixture: start() gives the window, messages
 * collects the boxes it would show, fixture() names sample labels, and the sim:: counters report
 * the simulated designer's calls and its live labels and objects. A test opens labels with
 * OpenLabelFile, or triggers actions found by object name. It answers each modal dialog with a
 * handler queued by whenModal before the action that opens the dialog, so the handler runs while
 * that dialog's loop is active. ScopedServices swaps in a recording or failing Launcher for one
 * test, so written files are checked without any program being started.
 */
#include "app_fixture.h"

#include "inspect/compare_dialog.h"
#include "inspect/label_view.h"
#include "support/temp_dir.h"
#include "support/widget_helpers.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include "platform/launcher.h"
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QMenuBar>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <QMenu>
#include <QTreeView>
#include <QTreeWidget>
#include <QPushButton>

using namespace strovex;
using strovex::test::TempDir;
using strovex::test::chooseTypeAndName;
using strovex::test::whenModal;
using strovex::test::AppTest;

namespace {

QAction *action(QWidget *window, const char *name)
{
    // findChild searches every descendant and returns nullptr when no action has the name, so
    // loops assert non-null before using the result.
    return window->findChild<QAction *>(QString::fromLatin1(name));
}

} // namespace

TEST_F(AppTest, StartUpInitializesTheDesignerAndHidesTheSearchPane)
{
    TfrmMain &w = start();
    EXPECT_TRUE(w.connection());
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Strovex"));
    EXPECT_FALSE(w.findChild<QTreeWidget *>(QStringLiteral("vstSearchResults"))->isVisible());
}

TEST_F(AppTest, MenusCarryTheirCaptionsAndShortcuts)
{
    TfrmMain &w = start();
    // An empty shortcut string means the action has none, since an empty key sequence converts to
    // an empty string.
    struct Case { const char *name, *text, *shortcut; };
    const Case cases[] = {
        {"FileOpen1", "&Open...", "Ctrl+O"},
        {"actFileClose", "&Close", ""},
        {"actFileCloseAll", "Close &All", ""},
        {"FileExit1", "E&xit", ""},
        {"actSearchFind", "&Find...", "Ctrl+F"},
        {"actReload", "&Reload", "F5"},
        {"actToolsSetPrinter", "&Set printer...", ""},
        {"actToolsSetPaths", "Set &paths...", ""},
        {"actToolsSetVariableLength", "Set &variable length", ""},
        {"actToolsCreateJobFile", "&Create command file", ""},
        {"actToolsCreateGraph", "Create &graph", ""},
        {"actCompareWith", "Compare &with...", ""},
        {"actToolsGetVBScripts", "Extract VB Scripts from &label file...", ""},
        {"actToolsCollection", "C&ollection…", ""},
        {"actHelpAbout", "&About", ""},
    };
    for (const Case &c : cases) {
        QAction *a = action(&w, c.name);
        ASSERT_NE(a, nullptr) << c.name;
        EXPECT_EQ(a->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(a->shortcut().toString(), QString::fromUtf8(c.shortcut)) << c.name;
    }
    QStringList menus;
    for (QAction *m : w.menuBar()->actions())
        menus << m->text() + (m->isVisible() ? QString() : QStringLiteral(" (hidden)"));
    EXPECT_EQ(menus, (QStringList{QStringLiteral("&File"), QStringLiteral("&View"), QStringLiteral("&Search (hidden)"),
                                  QStringLiteral("&Tools"), QStringLiteral("&Help")}));
}

TEST_F(AppTest, SamePathIsOnePageOtherLetterCaseOrRelativePathIsAnother)
{
    TempDir dir;
    const QString path = dir.copy(fixture("box.lbl"), QStringLiteral("Box.lbl"));
    dir.copy(fixture("box.lbl"), QStringLiteral("box.lbl"));
    TfrmMain &w = start();
    w.OpenLabelFile(path);
    w.OpenLabelFile(fixture("blank.lbl"));
    ASSERT_EQ(w.pages()->count(), 2);
    // The same path again adds no page: it only makes page 0 current again.
    w.OpenLabelFile(path);
    EXPECT_EQ(w.pages()->count(), 2);
    EXPECT_EQ(w.pages()->currentIndex(), 0);
    EXPECT_EQ(w.FindLabelPage(path), 0);

    // A name that differs only in letter case is a separate page, the third one.
    w.OpenLabelFile(dir.file(QStringLiteral("box.lbl")));
    EXPECT_EQ(w.pages()->count(), 3);
    EXPECT_EQ(w.pages()->tabText(0), QStringLiteral("Box.lbl"));
    // The tooltip holds the full path with native separators; the tab text holds only the file
    // name.
    EXPECT_EQ(w.pages()->tabToolTip(0), QDir::toNativeSeparators(path));
}

TEST_F(AppTest, AFailedOpenShowsTheMessageAndLeavesPagesAndActivePage)
{
    TfrmMain &w = start();
    w.OpenLabelFile(fixture("box.lbl"));
    w.OpenLabelFile(fixture("blank.lbl"));
    w.pages()->setCurrentIndex(0);
    // The path is made native before the open, so it can be matched verbatim in the message.
    const QString missing = QDir::toNativeSeparators(fixture("missing.lbl"));
    w.OpenLabelFile(missing);
    EXPECT_EQ(w.pages()->count(), 2);
    EXPECT_EQ(w.pages()->currentIndex(), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Plain);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("File \"%1\" cannot be opened!\r\n\r\n").arg(missing)))
        << messages[0].text.toStdString();
    // The message must be longer than its fixed opening, so a reason follows the blank line.
    EXPECT_GT(messages[0].text.size(), QStringLiteral("File \"%1\" cannot be opened!\r\n\r\n").arg(missing).size());
}

TEST_F(AppTest, AnErrorWhileLoadingKeepsThePageInactiveAndEndsTheSelection)
{
    TempDir dir;
    // Faults make the simulated label raise "Objects are gone" when its objects are read.
    const QString broken = dir.write(QStringLiteral("broken.lbl"),
                                     R"({"SimulatedLabel": 1, "Faults": {"Objects": {"Raise": "Objects are gone"}}})");
    TfrmMain &w = start();
    w.OpenLabelFile(fixture("blank.lbl"));
    // Two files in one accept: the broken one fails first, so box.lbl after it is never reached.
    const bool ok = runGuarded(&w, [&] { w.FileOpen1Accept({broken, fixture("box.lbl")}); });
    EXPECT_FALSE(ok);
    EXPECT_EQ(w.pages()->count(), 2); // the broken page stays, box.lbl was never opened
    EXPECT_EQ(w.pages()->currentIndex(), 0);
    // The wait cursor set for the load is removed even though the load failed.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_EQ(messages[0].text, QStringLiteral("Objects are gone"));
}

TEST_F(AppTest, AnErrorWhileLoadingTheFirstPageLeavesNoActivePage)
{
    TempDir dir;
    const QString broken = dir.write(QStringLiteral("broken.lbl"),
                                     R"({"SimulatedLabel": 1, "Faults": {"Objects": {"Raise": "Objects are gone"}}})");
    TfrmMain &w = start();
    // With no page before it, a failed first load leaves no page, no active view and page actions
    // still disabled.
    EXPECT_FALSE(runGuarded(&w, [&] { w.OpenLabelFile(broken); }));
    EXPECT_EQ(w.pages()->count(), 0);
    EXPECT_EQ(w.activeView(), nullptr);
    EXPECT_FALSE(action(&w, "actToolsCreateJobFile")->isEnabled());
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(AppTest, ClosingTheLastPageDisablesThePageActions)
{
    TfrmMain &w = start();
    // The actions that need a page: disabled with none, enabled while any page is open.
    const char *pageActions[] = {"actFileClose", "actFileCloseAll", "actToolsCreateJobFile", "actToolsCreateGraph"};
    for (const char *name : pageActions)
        EXPECT_FALSE(action(&w, name)->isEnabled()) << name;
    w.OpenLabelFile(fixture("box.lbl"));
    w.OpenLabelFile(fixture("blank.lbl"));
    for (const char *name : pageActions)
        EXPECT_TRUE(action(&w, name)->isEnabled()) << name;
    action(&w, "actFileClose")->trigger();
    EXPECT_EQ(w.pages()->count(), 1);
    EXPECT_TRUE(action(&w, "actFileClose")->isEnabled());
    action(&w, "actFileCloseAll")->trigger();
    EXPECT_EQ(w.pages()->count(), 0);
    for (const char *name : pageActions)
        EXPECT_FALSE(action(&w, name)->isEnabled()) << name;
    // Close All releases every label in the designer, not only the pages.
    EXPECT_EQ(sim::liveLabels(), 0);
}

TEST_F(AppTest, DropsOpenOnlyAFirstFileWithALabelExtension)
{
    TempDir dir;
    const QString upper = dir.copy(fixture("box.lbl"), QStringLiteral("UPPER.LBL"));
    const QString mixed = dir.copy(fixture("box.lbl"), QStringLiteral("Mixed.Lbl"));
    const QString text = dir.write(QStringLiteral("notes.txt"), "hello");
    // Three folders of 100 characters each push the full path past 260 characters.
    const QString deep = QString(100, QLatin1Char('d')) + QLatin1Char('/') + QString(100, QLatin1Char('e')) + QLatin1Char('/')
        + QString(100, QLatin1Char('f')) + QLatin1Char('/');
    dir.write(deep + QStringLiteral("placeholder"), "");
    const QString unicode = dir.copy(fixture("box.lbl"), deep + QStringLiteral("Štítek 日本.lbl"));
    TfrmMain &w = start();
    // Only the first dropped file counts: a text file first opens nothing, even with a label
    // behind it.
    w.handleDroppedFiles({text, upper});
    EXPECT_EQ(w.pages()->count(), 0);
    // The extension is matched regardless of letter case, and of two labels only UPPER.LBL opens.
    w.handleDroppedFiles({upper, mixed});
    EXPECT_EQ(w.pages()->count(), 1);
    w.handleDroppedFiles({mixed});
    EXPECT_EQ(w.pages()->count(), 2);
    // Paths beyond 260 characters and outside ASCII arrive whole.
    ASSERT_GT(unicode.size(), 260);
    w.handleDroppedFiles({unicode});
    EXPECT_EQ(w.pages()->count(), 3);
    EXPECT_EQ(w.pages()->tabToolTip(2), QDir::toNativeSeparators(unicode));
    EXPECT_TRUE(messages.empty());
}

TEST_F(AppTest, CtrlTRevealsTheOpenTimeOfTheActivePageOnly)
{
    TfrmMain &w = start();
    QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier); // no page: nothing happens
    w.OpenLabelFile(fixture("box.lbl"));
    w.OpenLabelFile(fixture("blank.lbl"));
    // Ctrl+T with no page above changes nothing; with Shift and two pages open, the open time
    // appears on page 1, the active one.
    QTest::keyClick(&w, Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier);
    auto openTimeShown = [&](int page) {
        // isHidden reads the widget's own flag, so the check still means something on page 0,
        // which is not shown and whose widgets would all report not visible.
        return !w.viewAt(page)->findChild<QLineEdit *>(QStringLiteral("edtOpenTime"))->isHidden();
    };
    EXPECT_TRUE(openTimeShown(1));
    EXPECT_FALSE(openTimeShown(0));
    EXPECT_TRUE(w.viewAt(0)->findChild<QLabel *>(QStringLiteral("lblOpenedIn"))->isHidden());
    EXPECT_FALSE(w.viewAt(1)->findChild<QLabel *>(QStringLiteral("lblOpenedIn"))->isHidden());
    EXPECT_FALSE(w.viewAt(1)->findChild<QLabel *>(QStringLiteral("lblMs"))->isHidden());
}

TEST_F(AppTest, ShutdownReleasesEveryLabelAndQuitsTheDesigner)
{
    TfrmMain &w = start();
    w.OpenLabelFile(fixture("box.lbl"));
    w.OpenLabelFile(fixture("blank.lbl"));
    EXPECT_EQ(sim::liveLabels(), 2);
    const auto quitsBefore = sim::quitCount();
    // Closing quits the designer once and frees every designer object, while the pages remain
    // until the window is destroyed.
    w.close();
    EXPECT_EQ(sim::quitCount(), quitsBefore + 1);
    EXPECT_EQ(sim::liveObjects(), 0);
    EXPECT_EQ(w.pages()->count(), 2); // pages stay until the window is destroyed
}

TEST_F(AppTest, WithoutADesignerTheMessageIsShownOnceAndTheProgramEnds)
{
    // With no server registered, the window cannot reach a designer at all.
    table.clear();
    window = std::make_unique<TfrmMain>();
    window->show();
    QTimer watchdog;
    watchdog.setSingleShot(true);
    // If the window never ends the loop, the watchdog ends it with 99 after five seconds, so a
    // hang fails the test instead of blocking it.
    QObject::connect(&watchdog, &QTimer::timeout, [] { QCoreApplication::exit(99); });
    watchdog.start(5000);
    const int code = QCoreApplication::exec();
    // The window itself ends the application's loop with exit code 1.
    EXPECT_EQ(code, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MessageKind::Error);
    EXPECT_EQ(messages[0].text, QStringLiteral("Program requires Quillmark 5 or Quillmark 6 to be installed!"));
}

TEST_F(AppTest, TheVersion5DesignerIsUsedWhenVersion6IsMissing)
{
    table.clear();
    // Only the version 5 id is registered, so a connection here proves the fallback was taken.
    table.registerServer(kProgIdVersion5, [] { return sim::createApplication(); });
    TfrmMain &w = start();
    EXPECT_TRUE(w.connection());
    EXPECT_TRUE(messages.empty());
}

TEST_F(AppTest, EachBatchToolOpensModallyWithTheConnectionAndGoesWhenClosed)
{
    TfrmMain &w = start();
    const char *tools[][2] = {{"actToolsSetPrinter", "TfrmSetPrinter"}, {"actToolsSetPaths", "TfrmSetPaths"},
                              {"actToolsSetVariableLength", "TfrmSetVariable"}, {"actToolsGetVBScripts", "TfrmGetScripts"}};
    for (const auto &tool : tools) {
        QString seen;
        // Each handler records the dialog's class and closes it at once.
        whenModal([&](QDialog *modal) {
            seen = QString::fromLatin1(modal->metaObject()->className());
            modal->close();
        });
        action(&w, tool[0])->trigger();
        // endsWith allows the class name to carry a namespace prefix.
        EXPECT_TRUE(seen.endsWith(QString::fromLatin1(tool[1]))) << tool[0] << " opened " << seen.toStdString();
        // No modal is left once trigger() returns.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    EXPECT_TRUE(messages.empty());
}

TEST_F(AppTest, CommandFileGoesThroughTheWindowsSaveDialogWhichKeepsTheLastName)
{
    // Records the paths handed to the text editor instead of starting one.
    struct RecordingLauncher : Launcher {
        QStringList edited;
        bool openInTextEditor(const QString &path) override { edited << path; return true; }
        bool openWithAssociatedProgram(const QString &) override { return true; }
    };
    auto recorder = std::make_shared<RecordingLauncher>();
    const ScopedServices recording({.launcher = recorder});
    TempDir dir;
    TfrmMain &w = start();
    w.OpenLabelFile(fixture("box.lbl"));
    const QString target = dir.file(QStringLiteral("print.job"));
    QFileDialog *dialog = nullptr;
    whenModal([&](QDialog *modal) {
        // The window keeps its save dialog as a child named SaveDialog; the test fails unless that
        // dialog is the one open.
        dialog = w.findChild<QFileDialog *>(QStringLiteral("SaveDialog"));
        if (dialog != modal) {
            ADD_FAILURE() << "the window's save dialog is not the one open";
            modal->reject();
            return;
        }
        EXPECT_EQ(dialog->nameFilters(), (QStringList{QStringLiteral("Quillmark Job File (*.job)"),
                                                      QStringLiteral("Quillmark XML Command File (*.xml)"),
                                                      QStringLiteral("Quillmark CSV Command File (*.csv)")}));
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("job"));
        dialog->selectFile(target);
        // accept goes through the meta-object, as a click on the dialog's button would.
        QMetaObject::invokeMethod(dialog, "accept");
    });
    action(&w, "actToolsCreateJobFile")->trigger();
    EXPECT_TRUE(QFileInfo::exists(target));
    // The written file is handed to the text editor exactly once.
    EXPECT_EQ(recorder->edited, QStringList{target});

    QString proposed;
    // The same dialog object is reused: on a second run it proposes the last chosen name, and
    // cancelling writes and starts nothing.
    whenModal([&](QDialog *) {
        proposed = dialog->selectedFiles().value(0);
        dialog->reject();
    });
    action(&w, "actToolsCreateJobFile")->trigger();
    EXPECT_EQ(proposed, target);
    EXPECT_EQ(recorder->edited.size(), 1);

    // A name without a suffix takes that of the selected type, whose writer writes it.
    whenModal([&](QDialog *) {
        // Selects the XML type and types a name without a suffix, so the dialog adds ".xml".
        EXPECT_TRUE(chooseTypeAndName(*dialog, QStringLiteral("Quillmark XML Command File (*.xml)"), QStringLiteral("cmd3")));
        QMetaObject::invokeMethod(dialog, "accept");
    });
    action(&w, "actToolsCreateJobFile")->trigger();
    const QString xml = dir.file(QStringLiteral("cmd3.xml"));
    EXPECT_EQ(recorder->edited.value(1), xml);
    QFile written(xml);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Skips the first two bytes of the file and reads the next 18 UTF-16 code units, which must
    // start with the command file's root element.
    EXPECT_TRUE(QString::fromUtf16(reinterpret_cast<const char16_t *>(written.readAll().constData() + 2), 18)
                    .startsWith(QStringLiteral("<quill_commands")));
}

// A generator's output typed as the open label, or as another page's label:
// refused with the command line's message, the label unchanged, nothing started.
TEST_F(AppTest, GeneratorsNeverWriteOverAnOpenLabel)
{
    // Records both kinds of launch, so any file that was written and opened shows up.
    struct RecordingLauncher : Launcher {
        QStringList started;
        bool openInTextEditor(const QString &path) override { started << path; return true; }
        bool openWithAssociatedProgram(const QString &path) override { started << path; return true; }
    };
    auto recorder = std::make_shared<RecordingLauncher>();
    const ScopedServices recording({.launcher = recorder});
    TempDir dir;
    const QString first = dir.copy(fixture("box.lbl"), QStringLiteral("a.lbl"));
    const QString second = dir.copy(fixture("blank.lbl"), QStringLiteral("b.lbl"));
    // Bytes taken before the attempts, compared at the end to prove no writer touched either
    // label.
    const QByteArray firstBytes = test::readAll(first);
    const QByteArray secondBytes = test::readAll(second);
    TfrmMain &w = start();
    w.OpenLabelFile(first);
    w.OpenLabelFile(second);
    w.pages()->setCurrentIndex(0);

    // Each case names the action, the object name of its save dialog, and a target that is an open
    // label; the third case targets the label on the other page.
    const struct {
        const char *action, *dialog;
        QString target;
    } cases[] = {
        {"actToolsCreateGraph", "SaveDialog2", first},
        {"actToolsCreateJobFile", "SaveDialog", first},
        {"actToolsCreateGraph", "SaveDialog2", second},
    };
    for (const auto &c : cases) {
        // Cleared on every pass, so each case must add exactly one message of its own.
        messages.clear();
        whenModal([&](QDialog *modal) {
            auto *dialog = w.findChild<QFileDialog *>(QString::fromLatin1(c.dialog));
            if (dialog != modal) {
                ADD_FAILURE() << c.dialog << " is not the one open";
                modal->reject();
                return;
            }
            // Typed, as a user would: the proposed name's selection may still be on its way.
            dialog->selectFile(c.target);
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            if (!name) {
                ADD_FAILURE() << "no file name box";
                modal->reject();
                return;
            }
            // The name box is typed in as well, after selectFile, so the name accepted is the
            // target whatever selection is still pending.
            name->setText(c.target);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        action(&w, c.action)->trigger();
        // The joined paths say what was started should a writer have gone ahead.
        ASSERT_EQ(messages.size(), 1u) << c.action << " wrote " << recorder->started.join(u',').toStdString();
        EXPECT_EQ(messages[0].kind, MessageKind::Error);
        EXPECT_EQ(messages[0].text, QStringLiteral("Cannot create file \"%1\". It is the label being read.").arg(c.target));
    }
    // The Variables page's export is such a writer too (through its own menu and dialog).
    messages.clear();
    // The export action belongs to page 0's widget, not to the main window.
    auto *exportAction = w.pages()->widget(0)->findChild<QAction *>(QStringLiteral("mmiExportToFile"));
    ASSERT_NE(exportAction, nullptr);
    whenModal([&](QDialog *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        if (!dialog || dialog->objectName() != QStringLiteral("dlgExport")) {
            ADD_FAILURE() << "the export dialog is not the one open";
            modal->reject();
            return;
        }
        dialog->selectFile(second);
        if (auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            name->setText(second);
        QMetaObject::invokeMethod(dialog, "accept");
    });
    exportAction->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Cannot create file \"%1\". It is the label being read.").arg(second));

    EXPECT_EQ(test::readAll(first), firstBytes);
    EXPECT_EQ(test::readAll(second), secondBytes);
    // Refused writes start no program.
    EXPECT_TRUE(recorder->started.isEmpty());
}

TEST_F(AppTest, AboutShowsTheVersionLineAndClosesWithEscape)
{
    TfrmMain &w = start();
    QString version;
    bool closedByEscape = false;
    whenModal([&](QDialog *about) {
        version = about->findChild<QLabel *>(QStringLiteral("lblVersion"))->text();
        QTest::keyClick(about, Qt::Key_Escape);
        // Read inside the handler, while the dialog still exists, right after Escape.
        closedByEscape = !about->isVisible();
    });
    action(&w, "actHelpAbout")->trigger();
    EXPECT_EQ(version, QStringLiteral("Version 2.9.5 (build 120)"));
    EXPECT_TRUE(closedByEscape);
}

// A long load names the page it fills over the window, without taking room from
// the pages: after the load nothing moves, so the designer draws no second preview.
TEST_F(AppTest, ALongLoadShowsItsStatusWithoutDrawingThePreviewAgain)
{
    TfrmMain &w = start();
    sim::Knobs slow;
    // Each simulated designer call is slowed by 10 ms.
    slow.latencyUs = 10'000; // about 90 calls: close to a second
    sim::setKnobs(slow);
    w.OpenLabelFile(fixture("box.lbl"));
    // Cleared at once, so later calls run at full speed.
    sim::setKnobs({});
    ASSERT_EQ(w.pages()->count(), 1);
    const std::uint64_t calls = sim::callCount();
    QTest::qWait(100);
    // An unchanged call count over 100 ms means nothing drew the preview a second time after the
    // load.
    EXPECT_EQ(sim::callCount(), calls) << "the designer was called again after the load";

    auto *status = w.findChild<QLabel *>(QStringLiteral("lblLoadStatus"));
    ASSERT_NE(status, nullptr) << "the load's status was never shown";
    // The status keeps the last step of the load, and it is hidden once the load ends.
    EXPECT_EQ(status->text(), QStringLiteral("Loading box.lbl: Preview"));
    EXPECT_FALSE(status->isVisible());
}

// Compare with...: the page's label against a file picked in the dialog; the
// differences in the grid by member, name and field, a script's hunks below.
TEST_F(AppTest, CompareWithShowsTheDifferencesInAGrid)
{
    TempDir dir;
    // The two labels differ in printer, in the Frame object that only the right one has, and in
    // one line of the script.
    const QString left = dir.write(QStringLiteral("left.lbl"), R"({"SimulatedLabel": 1, "PrinterName": "Dock 3",
        "Functions": [{"Name": "Check", "Kind": 9, "KindName": "QUILLScript", "Script": "1a\r\nb\r\n"}]})");
    const QString right = dir.write(QStringLiteral("right.lbl"), R"({"SimulatedLabel": 1, "PrinterName": "Dock 9",
        "Objects": [{"Name": "Frame", "Kind": 302}],
        "Functions": [{"Name": "Check", "Kind": 9, "KindName": "QUILLScript", "Script": "1a\r\nc\r\n"}]})");
    TfrmMain &w = start();
    // Compare with needs an open page.
    EXPECT_FALSE(action(&w, "actCompareWith")->isEnabled());
    w.OpenLabelFile(left);
    ASSERT_TRUE(action(&w, "actCompareWith")->isEnabled());

    QStringList rows;
    QString result, lineDiff;
    whenModal([&](QDialog *modal) {
        auto *picker = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->objectName(), QStringLiteral("CompareDialog"));
        // Queued before the picker is accepted, so it handles the compare window that opens after
        // the picker.
        whenModal([&](QDialog *shown) {
            auto *compare = qobject_cast<TfrmCompare *>(shown);
            if (compare) {
                result = compare->findChild<QLabel *>(QStringLiteral("lblResult"))->text();
                const GridModel &grid = *compare->differences()->gridModel();
                for (int r = 0; r < grid.rowCount(); ++r) {
                    QStringList cells;
                    for (int c = 0; c < grid.columnCount(); ++c)
                        cells << grid.cellText(r, c);
                    rows << cells.join(QStringLiteral(" | "));
                }
                QTreeView *view = compare->differences()->view();
                // Selecting the last row, the script, fills memLineDiff with that row's hunks.
                view->setCurrentIndex(view->model()->index(grid.rowCount() - 1, 0));
                lineDiff = compare->findChild<QPlainTextEdit *>(QStringLiteral("memLineDiff"))->toPlainText();
            }
            shown->close();
        });
        picker->selectFile(right);
        static_cast<QDialog *>(picker)->accept();
    });
    action(&w, "actCompareWith")->trigger();

    // Four rows: the names, which are the two paths, the printer, the object present on only one
    // side, and the script.
    EXPECT_EQ(result, QStringLiteral("4 differences."));
    EXPECT_EQ(rows, (QStringList{
                        QStringLiteral("Label Info |  | Name | %1 | %2")
                            .arg(QDir::toNativeSeparators(left), QDir::toNativeSeparators(right)),
                        QStringLiteral("Label Info |  | Printer | Dock 3 | Dock 9"),
                        QStringLiteral("Objects | Frame |  | absent | present"),
                        QStringLiteral("Functions | Check | Script | a\r\nb\r\n | a\r\nc\r\n"),
                    }));
    EXPECT_EQ(lineDiff, QStringLiteral("@@ -1,2 +1,2 @@\n a\n-b\n+c\n"));
    // Both dialogs are gone after the action returns.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(messages.empty());
}

// The Collection window: one at a time beside the main window; Open makes the
// label a page; closing it gives back every designer object it took.
TEST_F(AppTest, ToolsCollectionIsOneWindowWhoseOpenMakesAPage)
{
    TempDir dir;
    const QString folder = dir.file(QStringLiteral("labels"));
    QDir().mkpath(folder);
    const QString label = dir.copy(fixture("box.lbl"), QStringLiteral("labels/box.lbl"));
    TfrmMain &w = start();
    // The collection's index is kept in the temporary directory, so no earlier run's data is seen.
    w.setCollectionPath(dir.file(QStringLiteral("index.sqlite")));
    // Taken after start(), so the final check covers only what the Collection window and its page
    // took.
    const long objectsBefore = sim::liveObjects();

    QMenu *tools = w.findChild<QMenu *>(QStringLiteral("mnuTools"));
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(tools->actions().last(), action(&w, "actToolsCollection")) << "right after Runs";
    action(&w, "actToolsCollection")->trigger();
    TfrmCollection *collection = w.collectionWindow();
    ASSERT_NE(collection, nullptr);
    // Not modal: the main window stays usable beside it.
    EXPECT_FALSE(collection->isModal());
    // A second trigger brings back the same window instead of making another.
    action(&w, "actToolsCollection")->trigger();
    EXPECT_EQ(w.collectionWindow(), collection);
    EXPECT_EQ(w.findChildren<TfrmCollection *>().size(), 1);

    collection->indexFolder(folder);
    QElapsedTimer waited; // the window shows the index once its thread has read it back
    waited.start();
    // Events are processed in 20 ms slices while the index thread reads, with a 60 second limit,
    // so a stuck load fails the check on the next line.
    while (collection->loading() && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    auto *labels = collection->findChild<QTreeView *>(QStringLiteral("tvLabels"));
    ASSERT_EQ(labels->model()->rowCount(), 1);
    labels->setCurrentIndex(labels->model()->index(0, 0));
    // Open on the selected row makes the label a page in the main window.
    collection->findChild<QPushButton *>(QStringLiteral("btnOpen"))->click();
    ASSERT_EQ(w.pages()->count(), 1);
    EXPECT_EQ(w.pages()->tabToolTip(0), QDir::toNativeSeparators(label));
    EXPECT_TRUE(messages.empty());

    action(&w, "actFileCloseAll")->trigger();
    collection->close();
    // Runs the pending deleteLater, so the window is destroyed and its pointer cleared before the
    // checks.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(w.collectionWindow(), nullptr);
    // Closing the pages and then the window frees every designer object that both took.
    EXPECT_EQ(sim::liveObjects(), objectsBefore);
}

// Written, but no program starts for it: the status bar says where the file
// is and that nothing could open it; no box interrupts.
TEST_F(AppTest, AWrittenFileNoProgramCouldOpenIsNamedInTheStatusBar)
{
    // Both launch calls report failure, as when no program can open the file.
    struct NothingStarts : Launcher {
        bool openInTextEditor(const QString &) override { return false; }
        bool openWithAssociatedProgram(const QString &) override { return false; }
    };
    const ScopedServices nothingStarts({.launcher = std::make_shared<NothingStarts>()});
    TempDir dir;
    TfrmMain &w = start();
    w.OpenLabelFile(fixture("box.lbl"));
    const struct {
        const char *action, *dialog, *name;
    } cases[] = {{"actToolsCreateJobFile", "SaveDialog", "print.job"}, {"actToolsCreateGraph", "SaveDialog2", "graph.dot"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.action);
        const QString target = dir.file(QLatin1String(c.name));
        whenModal([&](QDialog *) {
            auto *dialog = w.findChild<QFileDialog *>(QLatin1String(c.dialog));
            dialog->selectFile(target);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        action(&w, c.action)->trigger();
        EXPECT_TRUE(QFileInfo::exists(target));
        ASSERT_NE(w.findChild<QStatusBar *>(), nullptr);
        // The status bar names the written file with native separators and says that nothing
        // opened it.
        EXPECT_EQ(w.findChild<QStatusBar *>()->currentMessage(),
                  QStringLiteral("Written to \"%1\"; no program could open it.").arg(QDir::toNativeSeparators(target)));
    }
    EXPECT_TRUE(messages.empty());
}
