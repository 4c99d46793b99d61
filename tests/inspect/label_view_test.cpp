/*
 * Tests the TLabelInfo view end to end against the simulated designer. Loading a label fills the
 * pages and draws a preview, resizing redraws the preview through a delayed timer, and failures
 * are reported through the message handler installed in SetUp. Widgets are found by object name,
 * and sim::callCount and KeyedCalls count designer calls, so tests can check how often and what
 * the view asks. Each test gets a fresh simulated application, and TearDown releases it and checks
 * that no simulated object outlives the test.
 */
#include "inspect/label_view.h"
#include "platform/files.h"
#include "sim/sim_designer.h"
#include "support/keyed_calls.h"
#include "support/temp_dir.h"
#include "ui/error_boundary.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMenu>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QProcess>
#include <QSplitter>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QFileInfo>

#include <cstdio>
#include <new>

#include <gtest/gtest.h>

using namespace strovex;
using strovex::test::TempDir;

namespace {

// Absolute as the designer names an open label: on Windows with its drive.
QString fixture(const char *name)
{
    // QFileInfo turns the build-time fixture directory into an absolute path, so it matches the
    // name the view reports for the open label.
    return QFileInfo(QStringLiteral(STROVEX_TEST_DATA_DIR "/fixtures/") + QString::fromLatin1(name)).absoluteFilePath();
}

QStringList items(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList previewLeftovers()
{
    // Lists preview bitmaps in the temp directory, so a test can compare before and after a load
    // and see that no file was left behind.
    return QDir::temp().entryList({QStringLiteral("Img*.bmp")}, QDir::Files);
}

class LabelViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every message the view reports is captured, so tests can check its exact text or that
        // nothing was said at all.
        setMessageHandler([this](MessageKind, const QString &text) { messages << text; });
        app = QuillApp(sim::createApplication());
    }
    void TearDown() override
    {
        // Knobs are reset before the application is released, so a test that slowed or stopped the
        // designer leaves the next test unaffected.
        sim::setKnobs({});
        setMessageHandler({});
        app.release();
        // Every simulated object handed out during the test must be released by now, so a
        // reference the view keeps fails here.
        EXPECT_EQ(sim::liveObjects(), 0);
    }
    QuillApp app;
    QStringList messages;
};

} // namespace

TEST_F(LabelViewTest, LoadFillsFontsFilesPreviewAndSelectsPreview)
{
    const QStringList before = previewLeftovers();
    TLabelInfo view;
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    // The view is shown and its events processed before the load, so the preview label already has
    // its real size and the pixmap can be checked against it.
    ASSERT_TRUE(view.LoadLabel(app, fixture("box.lbl")));
    EXPECT_EQ(view.FFileName(), QDir::toNativeSeparators(fixture("box.lbl")));
    EXPECT_EQ(items(view.findChild<QListWidget *>(QStringLiteral("tlsbFonts"))),
              (QStringList{QStringLiteral("Arial"), QStringLiteral("Courier New")}));
    EXPECT_EQ(items(view.findChild<QListWidget *>(QStringLiteral("tlsbFiles"))).size(), 2);
    const auto *infoType = view.findChild<QListWidget *>(QStringLiteral("tlsbInfoType"));
    EXPECT_EQ(infoType->currentRow(), 0);
    EXPECT_EQ(view.currentPageIndex(), 0);
    const auto *picture = view.findChild<QLabel *>(QStringLiteral("imgLabelPreview"));
    ASSERT_FALSE(picture->pixmap().isNull());
    EXPECT_EQ(picture->pixmap().size(), picture->size());
    EXPECT_TRUE(view.findChild<QLineEdit *>(QStringLiteral("edtOpenTime"))->text().contains(QLatin1Char('(')));
    EXPECT_EQ(previewLeftovers(), before);
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(LabelViewTest, ResizingRendersThePreviewAgainOnlyWhileALabelIsHeld)
{
    TLabelInfo view;
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    ASSERT_TRUE(view.LoadLabel(app, fixture("box.lbl")));
    const auto *picture = view.findChild<QLabel *>(QStringLiteral("imgLabelPreview"));
    const QSize first = picture->pixmap().size();
    view.resize(1000, 760);
    // The redraw after a resize is delayed, so the test waits until the pixmap catches up with the
    // label's new size.
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->pixmap().size() == picture->size(); }));
    EXPECT_NE(picture->pixmap().size(), first);

    view.ReleaseLabel();
    view.ReleaseLabel(); // twice is harmless
    // Once the label is released, a resize must make no designer call at all, even after three
    // times the resize delay.
    const auto calls = sim::callCount();
    view.resize(700, 500);
    QTest::qWait(3 * TLabelInfo::kPreviewResizeDelayMs);
    EXPECT_EQ(sim::callCount(), calls);
}

// Dragging a window's edge resizes the picture step by step: the designer is
// asked once, for the size the steps end at, and not again for a size the
// picture already has.
TEST_F(LabelViewTest, ResizeStepsAskForThePreviewOncePerFinalSize)
{
    TLabelInfo view;
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    ASSERT_TRUE(view.LoadLabel(app, fixture("box.lbl")));
    QApplication::processEvents();
    const auto *picture = view.findChild<QLabel *>(QStringLiteral("imgLabelPreview"));
    auto *timer = view.findChild<QTimer *>(QStringLiteral("tmrPreview"));
    ASSERT_NE(timer, nullptr);
    // However slowly this machine runs the steps, they come before the drawing.
    timer->setInterval(3'600'000);
    // Applies each size with its events processed and checks that no call was made meanwhile. It
    // then lets the timer fire at once and returns how many designer calls that single redraw
    // made.
    const auto drawAndCount = [&](const QList<QSize> &steps) {
        const auto calls = sim::callCount();
        for (const QSize size : steps) {
            view.resize(size);
            QApplication::processEvents();
        }
        EXPECT_EQ(sim::callCount(), calls) << "drawn during the steps";
        timer->setInterval(0);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }));
        timer->setInterval(3'600'000);
        return sim::callCount() - calls;
    };

    // Five steps end at 1000x760, and the one drawing is made for that final size.
    EXPECT_EQ(drawAndCount({{820, 610}, {850, 630}, {900, 660}, {960, 700}, {1000, 760}}), 1u);
    EXPECT_EQ(picture->pixmap().size(), picture->size());
    // These steps leave and come back to the size the picture already has, so nothing is drawn.
    EXPECT_EQ(drawAndCount({{900, 700}, {1000, 760}}), 0u) << "drawn again at the size it has";
    EXPECT_EQ(drawAndCount({{900, 700}}), 1u);
    EXPECT_EQ(picture->pixmap().size(), picture->size());
    EXPECT_TRUE(messages.isEmpty());
}

// A drawing that fails after a resize is reported once while it keeps failing
// the same way; the last picture drawn stays.
TEST_F(LabelViewTest, PreviewFailureOnResizeIsReportedOnce)
{
    QWidget window;
    window.resize(1100, 800);
    // The view sits in a larger window, so it can grow up to 1000x760 inside it.
    auto *view = new TLabelInfo(&window);
    view->setGeometry(0, 0, 800, 600);
    window.show();
    QApplication::processEvents();
    ASSERT_TRUE(view->LoadLabel(app, fixture("box.lbl")));
    QApplication::processEvents();
    const auto *picture = view->findChild<QLabel *>(QStringLiteral("imgLabelPreview"));
    const QImage drawn = picture->pixmap().toImage();
    ASSERT_FALSE(drawn.isNull());

    // Lets the designer answer one more call and then stop. The file name read uses up that call,
    // so the next drawing fails.
    const auto stopDesigner = [&] {
        sim::Knobs stopped;
        stopped.stopAfter = 1;
        sim::setKnobs(stopped);
        (void)view->FLabel().FileName(); // the one call still answered
    };
    // Resizes the view and waits until the designer is asked at all, answered or not. It then
    // processes events so the report, which is posted, reaches the handler.
    const auto resizeAndWait = [&](QSize size) {
        const auto calls = sim::callCount();
        view->resize(size);
        EXPECT_TRUE(QTest::qWaitFor([&] { return sim::callCount() > calls; })) << "not drawn at the new size";
        QApplication::processEvents(); // the report, posted
    };
    stopDesigner();
    for (const QSize size : {QSize(900, 700), QSize(950, 720), QSize(1000, 760)})
        resizeAndWait(size);
    // Three failing redraws in a row give a single report, and the picture keeps the image drawn
    // before the failures.
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QStringLiteral("does not respond"))) << messages[0].toStdString();
    EXPECT_EQ(picture->pixmap().toImage(), drawn);

    // Drawn again once the designer answers; a later failure is a new one.
    sim::setKnobs({});
    // A successful redraw at a new size resets the reporting, so the next failure makes a second
    // message.
    view->resize(900, 700);
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->pixmap().size() == picture->size(); }));
    stopDesigner();
    resizeAndWait(QSize(800, 600));
    sim::setKnobs({});
    EXPECT_EQ(messages.size(), 2);
}

// On a scaled screen the designer is asked for device pixels and the picture
// says so: each of its pixels is one of the screen's. The scale factor is read
// at start-up, so the case runs in a child process of this test program.
TEST_F(LabelViewTest, PreviewInDevicePixelsOnAScaledScreen)
{
    const char *name = "LabelViewTest.PreviewInDevicePixelsOnAScaledScreen";
    // Without the 1.5 scale factor, this run starts the same program filtered to this one test
    // with the factor set, and passes only if that child passes. The child has the factor, skips
    // this branch and runs the check itself.
    if (qEnvironmentVariable("QT_SCALE_FACTOR") != QStringLiteral("1.5")) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QStringLiteral("1.5"));
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + QLatin1String(name)});
        // Gives the child up to two minutes to start the application and run the test.
        ASSERT_TRUE(child.waitForFinished(120000));
        const QString output = QString::fromLocal8Bit(child.readAll());
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
        return;
    }
    TLabelInfo view;
    view.resize(800, 600);
    view.show();
    QApplication::processEvents();
    const auto *picture = view.findChild<QLabel *>(QStringLiteral("imgLabelPreview"));
    ASSERT_EQ(picture->devicePixelRatioF(), 1.5);
    ASSERT_TRUE(view.LoadLabel(app, fixture("box.lbl")));
    // The pixmap holds 1.5 device pixels per logical pixel. For example, an 800-wide label gets a
    // 1200-wide pixmap whose device-independent size is still 800.
    EXPECT_TRUE(QTest::qWaitFor([&] { return picture->pixmap().size() == picture->size() * 1.5; }));
    const QPixmap drawn = picture->pixmap();
    EXPECT_EQ(drawn.devicePixelRatio(), 1.5);
    EXPECT_EQ(drawn.size(), picture->size() * 1.5); // what the designer drew
    EXPECT_EQ(drawn.deviceIndependentSize().toSize(), picture->size());
}

TEST_F(LabelViewTest, TheFailureMessageHasTwoLineBreaksBeforeTheDesignerText)
{
    TempDir dir;
    // The fault makes OpenLabel return nothing, with an error text and a detail. The second file's
    // fault has an empty error text.
    const QString path = dir.write(QStringLiteral("refused.lbl"),
                                   R"({"SimulatedLabel": 1, "Faults": {"OpenLabel": {"Nothing": true, "ErrorText": "Access denied", "ErrorDetail": "Locked by another user"}}})");
    const QString silent = dir.write(QStringLiteral("silent.lbl"),
                                     R"({"SimulatedLabel": 1, "Faults": {"OpenLabel": {"Nothing": true, "ErrorText": ""}}})");
    TLabelInfo view;
    EXPECT_FALSE(view.LoadLabel(app, path));
    TLabelInfo other;
    EXPECT_FALSE(other.LoadLabel(app, silent));
    ASSERT_EQ(messages.size(), 2);
    // The message is the file line, two CRLF breaks, then the text and the detail joined by one
    // CRLF. With an empty text, only the two breaks follow the file line.
    EXPECT_EQ(messages[0], QStringLiteral("File \"%1\" cannot be opened!\r\n\r\nAccess denied\r\nLocked by another user").arg(path));
    EXPECT_EQ(messages[1], QStringLiteral("File \"%1\" cannot be opened!\r\n\r\n").arg(silent));
}

TEST_F(LabelViewTest, PickingAnInformationTypeShowsItsPage)
{
    TLabelInfo view;
    auto *list = view.findChild<QListWidget *>(QStringLiteral("tlsbInfoType"));
    QStringList texts = items(list);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Preview"), QStringLiteral("Label Info"), QStringLiteral("Objects"),
                                  QStringLiteral("Variables"), QStringLiteral("Databases"), QStringLiteral("Functions"),
                                  QStringLiteral("Fonts"), QStringLiteral("Dependant Files")}));
    const auto *stack = view.findChild<QStackedWidget *>(QStringLiteral("tpgcInfo"));
    const char *pages[] = {"tbsPreview", "ttbsLabelInfo", "ttbsObjectInfo", "ttbsVariableInfo",
                           "ttbsDatabaseInfo", "ttbsFunctionInfo", "tbsFonts", "tbsDependantFiles"};
    // Selecting each row shows the page at the same index, so the list order and the page order
    // must stay in step.
    for (int i = 0; i < 8; ++i) {
        list->setCurrentRow(i);
        EXPECT_EQ(stack->currentWidget()->objectName(), QString::fromLatin1(pages[i]));
    }
}

// With an out-of-process designer every call is a round trip: one load reads
// each member of each object (the label, its lists, items and what they hand
// out) at most once, however many pages show it.
TEST_F(LabelViewTest, ALoadReadsEachMemberOfEachObjectOnce)
{
    const QString samples = QStringLiteral(STROVEX_SAMPLES_DIR "/");
    const QString cases[] = {
        fixture("box.lbl"),
        fixture("blank.lbl"),
        fixture("objects.lbl"),
        fixture("variables.lbl"),
        fixture("databases_functions.lbl"),
        fixture("label_info.lbl"),
        samples + QStringLiteral("product_paragraph.lbl"),
        samples + QStringLiteral("pallet_inches.lbl"),
        samples + QStringLiteral("shipping_sscc.lbl"),
        samples + QStringLiteral("asset_dots.lbl"),
        samples + QStringLiteral("database_scripts.lbl"),
        samples + QStringLiteral("international.lbl"),
    };
    auto calls = std::make_shared<test::KeyedCalls>();
    // Wraps the application so every designer call is recorded by key. The total and distinct
    // counts differ exactly when some member was read twice.
    const QuillApp counted(test::keyedCalls(app.ref(), calls));
    for (const QString &path : cases) {
        SCOPED_TRACE(path.toStdString());
        TLabelInfo view;
        calls->reset();
        ASSERT_TRUE(view.LoadLabel(counted, path)) << messages.join(u'|').toStdString();
        const auto *objects = view.findChild<QTreeView *>(QStringLiteral("vstObjectInfo"));
        // Prints each label's call counts for inspection, and no assertion depends on the output.
        std::printf("%-28s %3d objects: %5ld calls, %5ld distinct\n", qPrintable(QFileInfo(path).fileName()),
                    objects->model()->rowCount(), calls->total, calls->distinct());
        EXPECT_EQ(calls->total, calls->distinct());
        for (const std::string &name : calls->repeated())
            ADD_FAILURE() << "read again: " << name;
        view.ReleaseLabel();
    }
}

// A load that lasts more than a moment names the page it is filling, in the
// pages' order, and repaints meanwhile; the preview is still drawn once.
TEST_F(LabelViewTest, ALongLoadShowsWhichPageItFills)
{
    TLabelInfo view;
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    QStringList steps;
    // Only a change of step is kept, so repeated signals for the same page count once.
    QObject::connect(&view, &TLabelInfo::loadStatusChanged, [&steps](const QString &step) {
        if (steps.isEmpty() || steps.last() != step)
            steps << step;
    });
    auto calls = std::make_shared<test::KeyedCalls>();
    const QuillApp counted(test::keyedCalls(app.ref(), calls));
    sim::Knobs slow;
    slow.latencyUs = 10'000; // about 90 calls: close to a second
    sim::setKnobs(slow);
    ASSERT_TRUE(view.LoadLabel(counted, fixture("box.lbl")));
    sim::setKnobs({});

    const QStringList pages{QStringLiteral("Label Info"), QStringLiteral("Objects"), QStringLiteral("Variables"),
                            QStringLiteral("Databases"), QStringLiteral("Functions"), QStringLiteral("Fonts"),
                            QStringLiteral("Dependant Files"), QStringLiteral("Preview")};
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last(), QStringLiteral("Loading box.lbl: Preview"));
    qsizetype at = 0;
    for (const QString &step : steps) {
        // The page name is the text after the first ": ". Its index must never go back, and a step
        // naming no known page gives -1, which fails the check.
        const qsizetype page = pages.indexOf(step.section(QStringLiteral(": "), 1));
        EXPECT_GE(page, at) << step.toStdString();
        at = page;
    }
    for (const std::string &name : calls->repeated())
        ADD_FAILURE() << "read again: " << name;
}

// Memory running out while a label is opened or read is said as that, naming
// the label, not as the bare "std::bad_alloc".
TEST_F(LabelViewTest, ALabelTooLargeForTheMemoryIsNamed)
{
    // A dispatcher that throws std::bad_alloc on every call, so the first designer call of the
    // load already runs out of memory.
    struct OutOfMemory : Dispatch {
        Value invoke(int, CallKind, std::span<const Value>) override { throw std::bad_alloc(); }
    };
    const QuillApp exhausted(std::make_shared<OutOfMemory>());
    const QString path = fixture("box.lbl");
    TLabelInfo view;
    // The load runs under runGuarded, and the one message that follows must name the file rather
    // than the exception.
    runGuarded(&view, [&] { view.LoadLabel(exhausted, path); });
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages.front(), QStringLiteral("File \"%1\" is too large for the memory available.").arg(path));
}

TEST_F(LabelViewTest, ThePreviewMenuCopiesAndSavesThePictureButNeverOverALabel)
{
    TempDir dir;
    const QString label = dir.copy(fixture("box.lbl"));
    const QString other = dir.copy(fixture("blank.lbl"));
    using strovex::test::readAll;
    const QByteArray otherBytes = readAll(other);
    TLabelInfo view;
    view.resize(900, 700);
    view.show();
    QApplication::processEvents();
    // Tells the view which other labels are open, so saving over that file must be refused as
    // well.
    view.setOpenLabelFiles([&] { return QStringList{other}; });
    ASSERT_TRUE(view.LoadLabel(app, label));
    const QImage shown = view.findChild<QLabel *>(QStringLiteral("imgLabelPreview"))->pixmap().toImage();
    ASSERT_FALSE(shown.isNull());

    QStringList entries;
    for (const QAction *action : view.previewMenu()->actions())
        entries << action->text();
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Copy picture"), QStringLiteral("Save picture...")}));

    QGuiApplication::clipboard()->clear();
    view.copyPicture();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), shown.size());

    const QString png = dir.file(QStringLiteral("preview.png"));
    view.savePicture(png);
    const QByteArray written = readAll(png);
    // The saved file starts with the PNG signature and decodes back to exactly the picture shown.
    EXPECT_TRUE(written.startsWith("\x89PNG"));
    EXPECT_EQ(QImage::fromData(written, "PNG").convertToFormat(shown.format()), shown);

    // Its own label and every other open one are refused, and left as they were.
    const QByteArray labelBytes = readAll(label);
    for (const QString &target : {label, other}) {
        // Saving over the view's own label or over any other open label throws FileError, and the
        // reads below show both files unchanged.
        EXPECT_THROW(view.savePicture(target), FileError) << target.toStdString();
    }
    EXPECT_EQ(readAll(label), labelBytes);
    EXPECT_EQ(readAll(other), otherBytes);
    view.ReleaseLabel();
}

// The "Information type" list and the pages share a splitter: the list starts
// 185 wide and gives the pages room when narrowed.
TEST_F(LabelViewTest, InformationTypeListSharesASplitterWithThePages)
{
    TLabelInfo view;
    view.resize(800, 500);
    view.show();
    QApplication::processEvents();
    auto *splitter = view.findChild<QSplitter *>(QStringLiteral("splInfoType"));
    ASSERT_NE(splitter, nullptr);
    auto *list = view.findChild<QListWidget *>(QStringLiteral("tlsbInfoType"));
    auto *pages = view.findChild<QStackedWidget *>(QStringLiteral("tpgcInfo"));
    ASSERT_TRUE(splitter->isAncestorOf(list));
    EXPECT_EQ(splitter->widget(1), pages);
    // The list starts at the view's information-type width constant.
    EXPECT_EQ(splitter->sizes().value(0), TLabelInfo::kInfoTypeWidth);

    const int pagesBefore = pages->width();
    QSplitterHandle *handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    // Drags the handle 60 pixels to the left: a press, one move with the button held, and a
    // release.
    QTest::mousePress(handle, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, grip - QPoint(60, 0), handle->mapToGlobal(grip - QPoint(60, 0)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(handle, &move);
    QTest::mouseRelease(handle, Qt::LeftButton, {}, grip - QPoint(60, 0));
    EXPECT_LT(splitter->sizes().value(0), TLabelInfo::kInfoTypeWidth);
    EXPECT_GT(pages->width(), pagesBefore);
    // Never so narrow that an item's text is cut.
    splitter->setSizes({0, 800});
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0));
}
