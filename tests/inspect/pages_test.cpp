/*
 * Tests the label-inspection pages and dialogs, with Qt Test driving the widgets under GoogleTest.
 * Most cases open a fixture label through SimLabels, read it with readLabelContents, fill a page
 * and check widgets found by object name. Calls that open a modal dialog run its exec loop and
 * block, so a ModalProbe must be created before such a call; its timer handles the dialog and
 * closes it. The Pages fixture fixes an English (United States) locale, so captions and number
 * texts compare exactly. The remaining cases check the syntax highlighters by turning each
 * character's colour into a letter, and check selection readability by measuring pixel contrast in
 * a grabbed viewport.
 */
#include "inspect/code_view.h"
#include "inspect/database_properties.h"
#include "inspect/grid_pages.h"
#include "inspect/label_contents.h"
#include "inspect/label_info_page.h"
#include "inspect/script_viewer.h"
#include "ui/elided_field.h"

#include "locale_scope.h"
#include "sim_label.h"
#include "ui/error_boundary.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QClipboard>
#include <QFileDialog>
#include <QHeaderView>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>
#include <QToolTip>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <QStyle>

using namespace strovex;
using namespace strovex::test;

namespace {

// Runs `handle` on the first modal dialog that opens while it lives; the
// handler must close it. A dialog left open is rejected so a test never hangs.
class ModalProbe {
public:
    // The probe polls every 20 ms instead of waiting for a signal, because the dialog's exec runs
    // its own event loop and this timer still fires inside it.
    explicit ModalProbe(std::function<void(QWidget *)> handle) : handle_(std::move(handle))
    {
        timer_.setInterval(20);
        // The lambda captures this. The timer is a member, so it is destroyed with the probe and
        // cannot fire after the probe is gone.
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal)
                return;
            // seen_ makes the handler run at most once per probe, even while the same dialog stays
            // open across many ticks or a second modal opens later.
            if (!seen_) {
                seen_ = true;
                handle_(modal);
            }
            // A tick counts when a modal is still active after the handler has run. Past 100 such
            // ticks, about two seconds at 20 ms, a QDialog is rejected so its exec returns. A
            // modal that is not a QDialog is never closed here.
            if (QApplication::activeModalWidget() == modal && ++ticks_ > 100)
                if (auto *dialog = qobject_cast<QDialog *>(modal))
                    dialog->reject();
        });
        timer_.start();
    }
    // Tests check this after the blocking call. True proves that a dialog opened; with an empty
    // handler, false proves that none did.
    bool seen() const { return seen_; }

private:
    std::function<void(QWidget *)> handle_;
    QTimer timer_;
    bool seen_ = false;
    // Never reset, so the two-second allowance is shared by every modal this probe sees.
    int ticks_ = 0;
};

// Reads the whole label in one step. Tests that need the partial result of a failing read call the
// two-argument readLabelContents instead.
LabelContents contentsOf(const IQuillmark &label)
{
    return readLabelContents(LabelHandles::fromLabel(label));
}

// Looks up a descendant by object name and records a non-fatal failure naming it when it is
// absent; the null pointer is still returned to the caller.
template<class T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Returns the texts in the model's current row order, so after a sort the list shows the sorted
// order.
QStringList columnTexts(const GridModel &model, int column)
{
    QStringList texts;
    for (int r = 0; r < model.rowCount(); ++r)
        texts << model.cellText(r, column);
    return texts;
}

// Types the path into the save dialog's file-name box, as a user would, and accepts.
void chooseFile(QFileDialog *dialog, const QString &path)
{
    // If the lookup fails, ASSERT_NE returns from this void helper without accepting, and the
    // ModalProbe rejects the dialog once its ticks run out.
    auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(edit, nullptr);
    edit->setText(path);
    // accept is virtual, so this call still reaches QFileDialog's own accept.
    static_cast<QDialog *>(dialog)->accept();
}

// Clicks the middle of the section in the header viewport's coordinates. sectionViewportPosition
// already takes the header's scroll offset into account, so this works for any width or scroll
// position.
void clickHeader(QTreeView *view, int column)
{
    QHeaderView *header = view->header();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2));
}

// GoogleTest builds a fresh fixture for each test, so the locale scope and the simulated labels
// last only as long as one test.
class Pages : public ::testing::Test {
protected:
    LocaleScope locale{QLocale::English, QLocale::UnitedStates};
    SimLabels labels;
};

} // namespace

// The page only displays what was read, so each value is checked against the label_info fixture
// and every field must be read-only.
TEST_F(Pages, LabelInfoShowsEveryFieldReadOnly)
{
    LabelInfoPage page;
    const IQuillmark label = labels.open("label_info.lbl");
    page.showTexts(contentsOf(label).info);
    EXPECT_EQ(child<QLineEdit>(&page, "tedtTitle")->text(), QStringLiteral("Pallet label"));
    EXPECT_EQ(child<QLineEdit>(&page, "tedtVersion")->text(), QStringLiteral("6"));
    EXPECT_EQ(child<QLineEdit>(&page, "tedtFormName")->text(), QStringLiteral("Label 100x50"));
    EXPECT_EQ(child<QLineEdit>(&page, "tedtDarkness")->text(), QStringLiteral("15"));
    EXPECT_EQ(child<QLabel>(&page, "tlblSpeedUnit")->text(), QStringLiteral("ips"));
    // The four size captions take the label's length unit, while the speed caption has its own
    // unit.
    for (const char *unit : {"tlblLengthUnit", "tlblWidthUnit", "tlblColumOffUnit", "tlblRowOffUnit"})
        EXPECT_EQ(child<QLabel>(&page, unit)->text(), QStringLiteral("mm")) << unit;
    for (const char *name : {"tedtName", "tedtTitle", "tedtAuthor", "tedtVersion", "tedtPrinter", "tedtDriver",
                             "tedtPrinterPort", "tedtOriginalPrinter", "tedtFormName", "tedtLength", "tedtWidth",
                             "tedtSpeed", "tedtDarkness", "tedtColumnOffset", "tedtRowOffset", "edtOpenTime"})
        EXPECT_TRUE(child<QLineEdit>(&page, name)->isReadOnly()) << name;
}

TEST_F(Pages, LabelInfoKeepsWhatWasReadBeforeAFailure)
{
    LabelInfoPage page;
    // raising makes the read of Settings.Title throw the given message instead of returning a
    // value.
    const IQuillmark label = labels.open("label_info.lbl", raising({{"Settings.Title", "Title not readable"}}));
    LabelContents read;
    // The out-parameter overload keeps whatever it filled before the AutomationError, and the page
    // then shows that partial result.
    EXPECT_THROW(readLabelContents(LabelHandles::fromLabel(label), read), AutomationError);
    page.showTexts(read.info);
    // The path is shown with native separators, so on Windows it differs from labels.lastPath()
    // itself.
    EXPECT_EQ(child<QLineEdit>(&page, "tedtName")->text(), QDir::toNativeSeparators(labels.lastPath()));
    EXPECT_EQ(child<QLineEdit>(&page, "tedtPrinter")->text(), QString());
}

TEST_F(Pages, OpenTimeHiddenUntilRevealed)
{
    LabelInfoPage page;
    // show() is needed because isVisible() is false for every child of a hidden widget, whatever
    // the child's own state.
    page.show();
    // Setting the time only stores the text; the caption, field and unit stay hidden until
    // revealOpenTime().
    page.setOpenTime(QStringLiteral("12 (30)"));
    EXPECT_FALSE(child<QLabel>(&page, "lblOpenedIn")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(&page, "edtOpenTime")->isVisible());
    EXPECT_FALSE(child<QLabel>(&page, "lblMs")->isVisible());
    page.revealOpenTime();
    EXPECT_TRUE(child<QLabel>(&page, "lblOpenedIn")->isVisible());
    EXPECT_EQ(child<QLabel>(&page, "lblOpenedIn")->text(), QStringLiteral("Opened in:"));
    EXPECT_EQ(child<QLineEdit>(&page, "edtOpenTime")->text(), QStringLiteral("12 (30)"));
    EXPECT_EQ(child<QLabel>(&page, "lblMs")->text(), QStringLiteral("ms"));
}

// A long path keeps its start and its file name, the whole of it in the
// tooltip and with the focus (to select and copy); the size fields are as
// wide as each other whatever their unit captions hold.
TEST_F(Pages, LabelInfoElidesTheNameInTheMiddleAndAlignsTheSizeFields)
{
    LabelInfoTexts texts;
    // 30 x's and 30 y's make the path about 100 characters long, far more than fits in a field on
    // a 420-pixel page, so it must be elided.
    texts.Name = QStringLiteral("/srv/labels/") + QString(30, u'x') + QStringLiteral("/customers/north/") + QString(30, u'y')
        + QStringLiteral("/pallet.lbl");
    texts.Unit = QStringLiteral("mm");
    // A long speed unit would widen its row if the captions drove the field widths; the size
    // fields must still come out equal.
    texts.SpeedUnit = QStringLiteral("inches per second");
    LabelInfoPage page;
    page.resize(420, 600);
    page.show();
    page.showTexts(texts);
    // Lets the layout apply the new size before any widths or elided texts are read.
    QApplication::processEvents();

    auto *name = child<ElidedField>(&page, "tedtName");
    // Focus is moved to another field first, because the name field shows its full text while it
    // has focus.
    child<QLineEdit>(&page, "tedtTitle")->setFocus();
    EXPECT_EQ(name->text(), texts.Name);
    EXPECT_EQ(name->toolTip(), texts.Name);
    const QString shown = name->shownText();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/srv/labels/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/pallet.lbl"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u'\u2026')) << shown.toStdString();
    // The elided text must fit within the field's width as measured in the field's own font.
    EXPECT_LE(name->fontMetrics().horizontalAdvance(shown), name->width());
    name->setFocus();
    EXPECT_EQ(name->shownText(), texts.Name);

    const int length = child<QLineEdit>(&page, "tedtLength")->width();
    EXPECT_EQ(child<QLineEdit>(&page, "tedtSpeed")->width(), length);
    EXPECT_EQ(child<QLineEdit>(&page, "tedtColumnOffset")->width(), length);
}

// Picture paths in Additional Info keep their start and file name where the
// column is too narrow; the tooltip keeps the path on one line.
TEST_F(Pages, AdditionalInfoElidesPicturePathsInTheMiddle)
{
    // The spaces give a wrapping tooltip places to break the path, which the one-line check below
    // would catch.
    const QString path = QStringLiteral("/srv/pictures/") + QString(40, u'p') + QStringLiteral(" and more words here/logo.bmp");
    QJsonObject graphic{{QStringLiteral("Name"), QStringLiteral("Company logo, top left")}, {QStringLiteral("Kind"), 303},
                        {QStringLiteral("Contents"), path}};
    const IQuillmark label = labels.open("objects.lbl", {{QStringLiteral("Objects"), QJsonArray{graphic}}});
    ObjectsPage page;
    page.resize(700, 300);
    page.show();
    page.showRows(contentsOf(label).objects);
    QTreeView *view = page.view();
    // The assert confirms that the last column is Additional Info before its cell is checked.
    const int info = page.model().columnCount() - 1;
    ASSERT_EQ(page.model().headerData(info, Qt::Horizontal).toString(), QStringLiteral("Additional Info"));
    // 200 pixels is narrower than the path, so the delegate has to elide it.
    view->setColumnWidth(info, 200);
    const QModelIndex cell = page.model().index(0, info);

    const QString shown = page.shownText(cell);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("/srv/"))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("/logo.bmp"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(u'\u2026')) << shown.toStdString();
    // Other columns still cut at the end.
    view->setColumnWidth(0, 60);
    EXPECT_TRUE(page.shownText(page.model().index(0, 0)).endsWith(u'\u2026'));

    QToolTip::hideText();
    const QRect rect = view->visualRect(cell);
    // Sends the tooltip request straight to the delegate, as the view does on hover, without
    // depending on real mouse movement.
    QHelpEvent event(QEvent::ToolTip, rect.center(), view->viewport()->mapToGlobal(rect.center()));
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.rect = rect;
    view->itemDelegate()->helpEvent(&event, view, option, cell);
    ASSERT_TRUE(QToolTip::isVisible());
    QTextDocument tip;
    // The tooltip is rich text. Laying it out 100 pixels wide shows whether it could wrap; a
    // single line means its markup keeps the path unbroken.
    tip.setHtml(QToolTip::text());
    tip.setTextWidth(100); // narrower than the path: a wrapping tooltip would break it
    EXPECT_EQ(tip.toPlainText(), path);
    tip.size(); // lays it out
    EXPECT_EQ(tip.firstBlock().layout()->lineCount(), 1);
    QToolTip::hideText();
}

TEST_F(Pages, ObjectsCaptionsAndColumns)
{
    // The unmodified fixture holds four objects: Code, Frame, Logo and Title.
    const IQuillmark four = labels.open("objects.lbl");
    // Wide enough that no column has to give way (the next case covers that)
    // whatever the font's metrics: DejaVu Sans 9 pt measures wider under the
    // offscreen platform on Windows than on Linux.
    ObjectsPage page;
    page.resize(1200, 400);
    page.show();
    EXPECT_EQ(page.caption()->objectName(), QStringLiteral("lblObjectInfo"));
    EXPECT_EQ(page.view()->objectName(), QStringLiteral("vstObjectInfo"));
    page.showRows(contentsOf(four).objects);
    EXPECT_EQ(page.caption()->text(), QStringLiteral("Object information for 4 objects:"));
    EXPECT_EQ(columnTexts(page.model(), 0), (QStringList{QStringLiteral("Code"), QStringLiteral("Frame"),
                                                         QStringLiteral("Logo"), QStringLiteral("Title")}));
    // Fitted: no text is cut, and no column is below its minimum.
    const auto expectFitted = [](const ObjectsPage &filled) {
        const QFontMetrics metrics = filled.view()->fontMetrics();
        for (int c = 0; c < filled.model().columnCount(); ++c) {
            EXPECT_GE(filled.view()->columnWidth(c), filled.model().columns()[std::size_t(c)].minimumWidth) << c;
            for (int r = 0; r < filled.model().rowCount(); ++r)
                EXPECT_GT(filled.view()->columnWidth(c), metrics.horizontalAdvance(filled.model().cellText(r, c)))
                    << r << "," << c;
        }
    };
    expectFitted(page);
    // A load fills every page while the user looks at one: a page filled
    // while hidden is fitted when it is shown.
    ObjectsPage hidden;
    hidden.resize(1200, 400);
    // The rows are set before show(), so the widths must be fitted when the page appears, not only
    // when the rows arrive.
    hidden.showRows(contentsOf(four).objects);
    hidden.show();
    expectFitted(hidden);
    EXPECT_EQ(page.view()->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(page.view()->header()->isSortIndicatorShown());

    QJsonObject one = fixture("objects.lbl");
    // Keeps only the fixture's second object, to check the singular caption "1 object".
    one.insert(QStringLiteral("Objects"), QJsonArray{one.value(QStringLiteral("Objects")).toArray().at(1)});
    const IQuillmark single = labels.open(one);
    ObjectsPage onePage;
    onePage.showRows(contentsOf(single).objects);
    EXPECT_EQ(onePage.caption()->text(), QStringLiteral("Object information for 1 object:"));
}

TEST_F(Pages, LongAndMultiLineValuesStayReadableWithoutPushingColumnsAway)
{
    // Mixes CRLF and LF; each must become exactly one break marker in the display text.
    const QString address = QStringLiteral("line1\r\nline2\nline3");
    // 600 wide glyphs, far wider than half of a 1400-pixel view, so the Contents column has to be
    // capped.
    const QString long600 = QString(600, u'W');
    QJsonObject doc = fixture("objects.lbl");
    QJsonArray objects = doc.value(QStringLiteral("Objects")).toArray();
    QJsonObject title = objects.at(0).toObject();
    title.insert(QStringLiteral("Contents"), address);
    objects.replace(0, title);
    // Index 3 in fixture order becomes row 0 once the rows are sorted by name.
    QJsonObject code = objects.at(3).toObject();
    code.insert(QStringLiteral("Contents"), long600);
    objects.replace(3, code);
    doc.insert(QStringLiteral("Objects"), objects);
    const IQuillmark label = labels.open(doc);

    ObjectsPage page;
    page.resize(1400, 400);
    page.show();
    page.showRows(contentsOf(label).objects);
    const GridModel &model = page.model();
    // The assert below confirms that Contents is column 3.
    const int contents = 3;
    ASSERT_EQ(model.headerData(contents, Qt::Horizontal).toString(), QStringLiteral("Contents"));
    // Rows by name: Code, Frame, Logo, Title.
    const QModelIndex codeCell = model.index(0, contents);
    const QModelIndex titleCell = model.index(3, contents);

    // Drawn on one line with the breaks marked; the value itself is unchanged.
    EXPECT_EQ(model.data(titleCell).toString(), QStringLiteral("line1 \u21B5 line2 \u21B5 line3"));
    // cellText keeps the raw value with its line breaks, while data() returns the one-line display
    // form.
    EXPECT_EQ(model.cellText(3, contents), address);
    EXPECT_EQ(model.data(titleCell, Qt::ToolTipRole).toString(), address);
    EXPECT_EQ(model.data(codeCell, Qt::ToolTipRole).toString(), long600);
    // Frame has empty contents, so its tooltip role holds no value at all rather than an empty
    // string.
    EXPECT_FALSE(model.data(model.index(1, contents), Qt::ToolTipRole).isValid()) << "Frame has no contents";

    // The long value is capped at half the view; every column stays in sight.
    QTreeView *view = page.view();
    const int viewport = view->viewport()->width();
    EXPECT_LE(view->columnWidth(contents), viewport / 2);
    QHeaderView *header = view->header();
    // The last section's right edge falling inside the viewport means every column is visible
    // without horizontal scrolling. On failure, every column width is printed.
    EXPECT_LE(header->sectionPosition(model.columnCount() - 1) + header->sectionSize(model.columnCount() - 1), viewport)
        << [&] {
               std::string widths;
               for (int c = 0; c < model.columnCount(); ++c)
                   widths += std::to_string(view->columnWidth(c)) + " ";
               return widths;
           }();
    // Had the long value not been there, the marked address would fit.
    EXPECT_GE(view->columnWidth(contents),
              std::min(viewport / 2, view->fontMetrics().horizontalAdvance(model.data(titleCell).toString())));

    // The tooltip shows only where the cell cuts its text.
    const auto tipAt = [&](const QModelIndex &index) {
        QToolTip::hideText();
        const QRect cell = view->visualRect(index);
        QHelpEvent event(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = cell;
        view->itemDelegate()->helpEvent(&event, view, option, index);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
#ifndef _WIN32
    // Wine's offscreen fonts run wider than the column is sized for here.
    EXPECT_EQ(tipAt(model.index(0, 0)), QString()) << "a name that fits has no tooltip";
#endif
    // contains rather than equality, since the tooltip text may wrap the value in markup.
    EXPECT_TRUE(tipAt(codeCell).contains(long600));
    QToolTip::hideText();
}

TEST_F(Pages, EmptyOrFailedFillKeepsCaptionAndWidths)
{
    const IQuillmark none = labels.open("objects.lbl", {{QStringLiteral("Objects"), QJsonArray()}});
    ObjectsPage page;
    // Read before any fill, this is the page's default width for the Contents column.
    const int contentsWidth = page.view()->columnWidth(3);
    page.showRows(contentsOf(none).objects);
    // With no rows, the caption keeps its mnemonic ampersand and shows no count.
    EXPECT_EQ(page.caption()->text(), QStringLiteral("&Object information:"));
    EXPECT_EQ(page.view()->columnWidth(3), contentsWidth);
    EXPECT_EQ(contentsWidth, 75);

    // Reading the fourth object's name fails, after three objects have been started.
    const IQuillmark failing = labels.open("objects.lbl", raising({{"Objects[3].Name", "refused"}}));
    ObjectsPage failed;
    LabelContents read;
    EXPECT_THROW(readLabelContents(LabelHandles::fromLabel(failing), read), AutomationError);
    // With false as the second argument, the caption keeps its uncounted form even though three
    // rows are present.
    failed.showRows(read.objects, false);
    EXPECT_EQ(failed.caption()->text(), QStringLiteral("&Object information:"));
    EXPECT_EQ(failed.model().rowCount(), 3); // two full rows and the one being read
}

TEST_F(Pages, HeaderClicksSortAndShowTheGlyph)
{
    const IQuillmark label = labels.open("objects.lbl");
    ObjectsPage page;
    page.resize(900, 400);
    page.show();
    page.showRows(contentsOf(label).objects);
    QHeaderView *header = page.view()->header();

    clickHeader(page.view(), 0); // Name is the initial sort column: now descending
    EXPECT_EQ(header->sortIndicatorSection(), 0);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(columnTexts(page.model(), 0).constFirst(), QStringLiteral("Title"));

    clickHeader(page.view(), 4); // Left, ascending, in text order
    EXPECT_EQ(header->sortIndicatorSection(), 4);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::AscendingOrder);
    // The Left values sort as text, not as numbers. The leading space on the shorter values sorts
    // before '1', so " 1.50" and " 9.00" come first, and "100.00" precedes "20.00" because '1' <
    // '2'.
    EXPECT_EQ(columnTexts(page.model(), 4), (QStringList{QStringLiteral(" 1.50 cm"), QStringLiteral(" 9.00 cm"),
                                                         QStringLiteral("100.00 cm"), QStringLiteral("20.00 cm")}));
    clickHeader(page.view(), 4);
    EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(columnTexts(page.model(), 4).constFirst(), QStringLiteral("20.00 cm"));
}

TEST_F(Pages, VariablesExportFromTheContextMenu)
{
    const IQuillmark label = labels.open("variables.lbl");
    VariablesPage page;
    page.showRows(contentsOf(label).variables);
    EXPECT_EQ(page.caption()->text(), QStringLiteral("Variable information for 4 variables:"));
    EXPECT_EQ(page.contextMenu()->objectName(), QStringLiteral("pmVariables"));
    QAction *exportAction = page.contextMenu()->findChild<QAction *>(QStringLiteral("mmiExportToFile"));
    ASSERT_NE(exportAction, nullptr);
    EXPECT_EQ(exportAction->text(), QStringLiteral("Export information to file"));

    // The first click sorts this column ascending and the second reverses it; the exported rows
    // below follow that order, with lengths 100, 10, 9 and 1.
    page.model().headerClick(3);
    page.model().headerClick(3); // Length, descending

    TempDir dir;
    // A file already exists at the chosen path; the export must replace its contents, not append
    // to them.
    const QString path = dir.write(QStringLiteral("old.csv"), "stale contents that must go\r\n");
    // Created before trigger(), because the save dialog's exec blocks until the probe accepts it.
    ModalProbe probe([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("csv"));
        chooseFile(dialog, path);
    });
    exportAction->trigger();
    EXPECT_TRUE(probe.seen());
    // Expected CSV: every field in double quotes, semicolons between fields, CRLF line ends, inner
    // quotes doubled, and non-ASCII text written as UTF-8. A semicolon inside quotes stays part of
    // the value.
    EXPECT_EQ(readAll(path),
              QByteArray("\"Name\";\"Type\";\"Order\";\"Default Value\";\"Length\"\r\n"
                         "\"Clock\";\"System Clock\";\"N/A\";\"\";\"100\"\r\n"
                         "\"Batch\";\"Prompt Variable\";\"2\";\"A-17\";\"10\"\r\n"
                         "\"Skipped prompt\";\"Prompt Variable\";\"N/A\";\"\";\"9\"\r\n"
                         "\"\";\"Global Variable\";\"N/A\";\"") +
                  QString::fromUtf8("Žluťoučký \"\"kůň\"\"; 日本").toUtf8() + QByteArray("\";\"1\"\r\n"));
}

TEST_F(Pages, ExportFailureIsReportedNotThrown)
{
    VariablesPage page;
    QStringList messages;
    // Captures each reported message so it can be counted. The handler is cleared right after the
    // export because it refers to this test's local list.
    setMessageHandler([&](MessageKind, const QString &text) { messages << text; });
    TempDir dir;
    ModalProbe probe([&](QWidget *modal) {
        auto *dialog = qobject_cast<QFileDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        // The folder does not exist, so writing the file fails after the dialog has been accepted.
        chooseFile(dialog, dir.file(QStringLiteral("no-such-folder/vars.csv")));
    });
    // Calls the slot directly on a page with no rows; the failure must come back as exactly one
    // message naming the file.
    page.mmiExportToFileClick();
    setMessageHandler({});
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.constFirst().contains(QStringLiteral("vars.csv")));
}

TEST_F(Pages, DatabaseDoubleClick)
{
    const IQuillmark label = labels.open("databases_functions.lbl");
    DatabasesPage page;
    page.showRows(contentsOf(label).databases);
    EXPECT_EQ(page.caption()->text(), QStringLiteral("Database information for 2 databases:"));

    {
        // An empty handler: if a dialog did open, the call would block until the probe rejected
        // it, and seen() would report it.
        ModalProbe probe([](QWidget *) {});
        page.vstDatabasesDblClick(); // no focused row
        EXPECT_FALSE(probe.seen());
    }

    page.view()->setCurrentIndex(page.model().index(1, 0)); // sorted by name: "Articles" after ""
    ModalProbe probe([&](QWidget *modal) {
        auto *dialog = qobject_cast<TfrmDatabaseProperties *>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Database Properties"));
        EXPECT_EQ(child<QLineEdit>(dialog, "edtName")->text(), QStringLiteral("Articles"));
        EXPECT_EQ(child<QLineEdit>(dialog, "edtTableName")->text(), QStringLiteral("ART"));
        EXPECT_EQ(child<QLineEdit>(dialog, "edtOutputVariables")->text(), QStringLiteral("\"Article\", \"Price\""));
        EXPECT_EQ(child<QLineEdit>(dialog, "edtNavigation")->text(), QStringLiteral("All records"));
        // The Level field is expected to be empty for this database.
        EXPECT_EQ(child<QLineEdit>(dialog, "edtLevel")->text(), QString());
        auto *isUsed = child<QCheckBox>(dialog, "chbIsUsed");
        EXPECT_TRUE(isUsed->isChecked());
        // The checkbox shows the used state but is disabled, so it cannot be changed.
        EXPECT_FALSE(isUsed->isEnabled());
        auto *sql = child<CodeView>(dialog, "smSQL");
        EXPECT_EQ(sql->toPlainText(), QStringLiteral("SELECT * FROM ART"));
        EXPECT_TRUE(sql->isReadOnly());
        // The SQL box hides line numbers, unlike the script viewer.
        EXPECT_FALSE(sql->lineNumbersShown());
        EXPECT_EQ(child<QPlainTextEdit>(dialog, "memConnectionString")->toPlainText(), QStringLiteral("DSN=Shop"));
        sql->setFocus();
        // Escape closes the dialog, which lets vstDatabasesDblClick return.
        QTest::keyClick(sql, Qt::Key_Escape);
    });
    page.vstDatabasesDblClick();
    EXPECT_TRUE(probe.seen());

    // Enter on the row opens the same.
    bool opened = false;
    // The current index is still row 1 from above, so pressing Return on the view must open that
    // same row's properties.
    ModalProbe byEnter([&](QWidget *modal) {
        opened = qobject_cast<TfrmDatabaseProperties *>(modal) != nullptr;
        static_cast<QDialog *>(modal)->reject();
    });
    QTest::keyClick(page.view(), Qt::Key_Return);
    EXPECT_TRUE(opened);
}

TEST_F(Pages, DatabasePropertiesCloseOnEnter)
{
    TfrmDatabaseProperties dialog;
    dialog.fill(TDatabaseRow{});
    // Return pressed anywhere in the dialog must accept it, so exec returns Accepted.
    ModalProbe probe([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Return); });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_TRUE(probe.seen());
}

TEST_F(Pages, LongSqlWrapsInsideTheBoxAndTakesTheCursor)
{
    QStringList columns;
    // Sixty column names on one line make the SELECT far wider than the box.
    for (int i = 1; i <= 60; ++i)
        columns << QStringLiteral("COLUMN_%1").arg(i);
    TDatabaseRow row;
    row.SQL = QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ART");
    TfrmDatabaseProperties dialog;
    dialog.fill(row);
    dialog.show();
    auto *sql = child<CodeView>(&dialog, "smSQL");
    // Both scroll bars are off, so the box can only show the whole statement by wrapping it.
    EXPECT_EQ(sql->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(sql->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    const QTextBlock block = sql->document()->firstBlock();
    ASSERT_NE(block.layout(), nullptr);
    EXPECT_GT(block.layout()->lineCount(), 1) << "the SELECT wraps";
    for (int i = 0; i < block.layout()->lineCount(); ++i)
        EXPECT_LE(block.layout()->lineAt(i).naturalTextWidth(), sql->viewport()->width()) << i;
    EXPECT_TRUE(sql->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    sql->setFocus();
    QTest::keyClick(sql, Qt::Key_End, Qt::ControlModifier);
    // The text is a single block with no newline, so Ctrl+End moves the cursor to the position
    // equal to the text's length.
    EXPECT_EQ(sql->textCursor().position(), row.SQL.size());
}

TEST_F(Pages, FunctionDoubleClickOpensOnlyScripts)
{
    const IQuillmark label = labels.open("databases_functions.lbl");
    FunctionsPage page;
    page.showRows(contentsOf(label).functions);
    // Sorted by name: One, Prices, Total.
    ASSERT_EQ(columnTexts(page.model(), 0),
              (QStringList{QStringLiteral("One"), QStringLiteral("Prices"), QStringLiteral("Total")}));

    // Prices is a lookup table, not a script, so double-clicking it must open nothing.
    page.view()->setCurrentIndex(page.model().index(1, 0)); // a lookup table
    {
        ModalProbe probe([](QWidget *) {});
        page.vstFunctionsDblClick();
        EXPECT_FALSE(probe.seen());
    }

    page.view()->setCurrentIndex(page.model().index(2, 0));
    // Run twice to show that the viewer opens again after Escape, and that text typed into its
    // editor never reaches the row: the Script is unchanged after both rounds.
    for (int round = 0; round < 2; ++round) {
        ModalProbe probe([&](QWidget *modal) {
            auto *viewer = qobject_cast<TfrmVBScript *>(modal);
            ASSERT_NE(viewer, nullptr);
            EXPECT_EQ(viewer->windowTitle(), QStringLiteral("VB Script"));
            CodeView *editor = child<CodeView>(viewer, "SynEdit1");
            EXPECT_EQ(editor->toPlainText(), QStringLiteral("Total = Price * 1.2"));
            EXPECT_TRUE(editor->lineNumbersShown());
            EXPECT_GT(editor->gutterWidth(), 0);
            editor->setFocus();
            QTest::keyClicks(editor, QStringLiteral("typed "));
            QTest::keyClick(editor, Qt::Key_Escape);
        });
        page.vstFunctionsDblClick();
        EXPECT_TRUE(probe.seen());
    }
    EXPECT_EQ(page.model().rowAt(2).Script, QStringLiteral("Total = Price * 1.2"));
}

TEST(CodeView, FixedPitchFont)
{
    // codeFont() must give a fixed-pitch font, checked against the font Qt actually resolves.
    EXPECT_TRUE(QFontInfo(codeFont()).fixedPitch());
}

namespace {

// One letter per character: S string, C comment, K keyword, N number, '.' plain.
QString colourRuns(QSyntaxHighlighter &highlighter, QTextDocument &document, const QString &line)
{
    // rehighlight() runs the highlighter again on the new text before the block's formats are
    // read.
    document.setPlainText(line);
    highlighter.rehighlight();
    QString runs(line.size(), u'.');
    // Only the first block's formats are read, so each case must be a single line.
    for (const QTextLayout::FormatRange &range : document.firstBlock().layout()->formats()) {
        const QColor colour = range.format.foreground().color();
        // Any colour outside the legend becomes '?', so a stray format fails the comparison
        // instead of passing unnoticed.
        const QChar letter = colour == QColor(0xA0, 0x00, 0x00)   ? u'S'
                             : colour == QColor(0x00, 0x80, 0x00) ? u'C'
                             : colour == QColor(0x00, 0x00, 0x80) ? u'K'
                             : colour == QColor(0x80, 0x00, 0x80) ? u'N'
                                                                  : u'?';
        // The loop is bounded by the line's length, so a range that runs past the text cannot
        // write beyond the string.
        for (int i = range.start; i < range.start + range.length && i < runs.size(); ++i)
            runs[i] = letter;
    }
    return runs;
}

} // namespace

TEST(CodeView, StringsAndCommentsWhicheverOpensFirst)
{
    struct Case {
        const char *line;
        const char *runs;
    };
    // Each case pairs a line with one expected letter per character. A quote inside a string
    // starts no comment, doubled quotes stay inside the string, and an unclosed string runs to the
    // line's end. Rem starts a comment only as a whole word, so "Remark = 2" colours just the
    // number.
    const Case vbScript[] = {
        {R"(s = "Don't stack" & " pallets")", R"(....SSSSSSSSSSSSS...SSSSSSSSSS)"},
        {R"(x = 1 ' say "hi")", R"(....N.CCCCCCCCCC)"},
        {R"(s = "say ""hi"" now" ' done)", R"(....SSSSSSSSSSSSSSSS.CCCCCC)"},
        {R"(s = "open)", R"(....SSSSS)"},
        {R"(Rem a "quote")", R"(CCCCCCCCCCCCC)"},
        {R"(Remark = 2)", R"(.........N)"},
        {R"(If x Then)", R"(KK...KKKK)"},
    };
    const Case sql[] = {
        {R"(SELECT 'a--b' AS x)", R"(KKKKKK.SSSSSS.KK..)"},
        {R"(SELECT 1 -- it's)", R"(KKKKKK.N.CCCCCCC)"},
        {R"(WHERE a = 'it''s' /* 'x' */ OR b)", R"(KKKKK.....SSSSSSS.CCCCCCCCC.KK..)"},
        {R"(SELECT '/*' FROM t)", R"(KKKKKK.SSSS.KKKK..)"},
    };
    QTextDocument vbDocument;
    VbScriptHighlighter vb(&vbDocument);
    for (const Case &c : vbScript)
        EXPECT_EQ(colourRuns(vb, vbDocument, QString::fromUtf8(c.line)), QString::fromUtf8(c.runs)) << c.line;
    QTextDocument sqlDocument;
    SqlHighlighter highlighter(&sqlDocument);
    for (const Case &c : sql)
        EXPECT_EQ(colourRuns(highlighter, sqlDocument, QString::fromUtf8(c.line)), QString::fromUtf8(c.runs)) << c.line;
}

TEST(CodeView, SqlBlockCommentsSpanLines)
{
    QTextDocument document;
    SqlHighlighter highlighter(&document);
    // The apostrophe in "it's" falls inside the block comment carried over from the first line, so
    // it must not open a string.
    document.setPlainText(QStringLiteral("SELECT /* one\nit's two */ 'x'"));
    highlighter.rehighlight();
    const QTextBlock second = document.firstBlock().next();
    QString runs(second.text().size(), u'.');
    for (const QTextLayout::FormatRange &range : second.layout()->formats())
        for (int i = range.start; i < range.start + range.length; ++i)
            runs[i] = range.format.foreground().color() == QColor(0x00, 0x80, 0x00) ? u'C' : u'S';
    EXPECT_EQ(runs, QStringLiteral("CCCCCCCCCCC.SSS"));
}

namespace {

double luminance(QRgb rgb)
{
    // Scales each 0 to 255 channel to 0..1, then linearises it: a straight division below 0.03928
    // and a 2.4 power above it.
    const auto channel = [](int v) {
        const double c = v / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights sum to 1, so white gives 1 and black gives 0.
    return 0.2126 * channel(qRed(rgb)) + 0.7152 * channel(qGreen(rgb)) + 0.0722 * channel(qBlue(rgb));
}

double contrast(QRgb a, QRgb b)
{
    const double la = luminance(a), lb = luminance(b);
    // Symmetric in its arguments, and ranges from 1 for equal colours up to 21: white against
    // black gives (1 + 0.05) / (0 + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The most contrasting pixel of a selected row against its commonest colour:
// the text, drawn on the selection's background.
double selectedRowContrast(QTreeView &view, int row)
{
    // Focus comes first so the selection is drawn as it is in a focused view.
    view.setFocus();
    view.selectionModel()->select(view.model()->index(row, 0),
                                  QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    const QImage image = view.viewport()->grab().toImage();
    QRect rect = view.visualRect(view.model()->index(row, 0));
    // Extends the first cell's rectangle to the viewport's right edge, so every column of the row
    // is sampled.
    rect.setRight(view.viewport()->width() - 1);
    std::map<QRgb, int> counts;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            ++counts[image.pixel(x, y)];
    // The commonest pixel colour in the row is taken as the selection background.
    const QRgb background =
        std::max_element(counts.begin(), counts.end(), [](auto &a, auto &b) { return a.second < b.second; })->first;
    // Starts at 1, the contrast of a colour with itself, so a row with a single colour scores 1.
    double best = 1;
    for (const auto &[colour, count] : counts)
        best = std::max(best, contrast(colour, background));
    return best;
}

} // namespace

// One selection style in every grid, readable whatever the palette.
TEST_F(Pages, SelectedRowsAreReadableInEveryGridAndPalette)
{
    const IQuillmark objects = labels.open("objects.lbl");
    const IQuillmark variables = labels.open("variables.lbl");
    const auto palette = [](const char *window, const char *base, const char *text, const char *highlight,
                            const char *highlighted) {
        // QPalette's two-colour constructor takes button and window colours; the roles a grid
        // draws with are then set explicitly.
        QPalette p(QColor(QString::fromLatin1(window)), QColor(QString::fromLatin1(window)));
        p.setColor(QPalette::Base, QColor(QString::fromLatin1(base)));
        p.setColor(QPalette::Text, QColor(QString::fromLatin1(text)));
        // WindowText gets the same colour as Text, so captions match the grid text.
        p.setColor(QPalette::WindowText, QColor(QString::fromLatin1(text)));
        p.setColor(QPalette::Highlight, QColor(QString::fromLatin1(highlight)));
        p.setColor(QPalette::HighlightedText, QColor(QString::fromLatin1(highlighted)));
        return p;
    };
    const std::pair<const char *, QPalette> palettes[] = {
        {"light", QApplication::style()->standardPalette()},
        {"dark", palette("#202020", "#2b2b2b", "#ffffff", "#3d7cc9", "#ffffff")},
        {"high contrast", palette("#000000", "#000000", "#ffffff", "#1aebff", "#000000")},
    };
    for (const auto &[name, colours] : palettes) {
        SCOPED_TRACE(name);
        ObjectsPage objectsPage;
        objectsPage.showRows(contentsOf(objects).objects);
        VariablesPage variablesPage;
        variablesPage.showRows(contentsOf(variables).variables);
        // Both grids are held as GridPage, so each must meet the same contrast threshold under
        // every palette.
        for (GridPage *page : std::initializer_list<GridPage *>{&objectsPage, &variablesPage}) {
            SCOPED_TRACE(page->objectName().toStdString());
            page->setPalette(colours);
            page->resize(900, 300);
            page->show();
            // Row 1 is selected; its text must reach at least 3:1 contrast against the selection
            // background.
            EXPECT_GE(selectedRowContrast(*page->view(), 1), 3.0);
        }
    }
}

// Several rows, Ctrl+A and Ctrl+C, and the menu's "Copy" and "Copy all".
TEST_F(Pages, RowsAreCopiedWithTheTitlesFromKeysAndMenu)
{
    const IQuillmark label = labels.open("variables.lbl");
    VariablesPage page;
    page.showRows(contentsOf(label).variables);
    page.show();
    QTreeView *view = page.view();
    view->setFocus();
    const auto rowPoint = [&](int row) { return view->visualRect(page.model().index(row, 0)).center(); };
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowPoint(0));
    // A plain click on row 0 and then a Ctrl+click on row 2 select those two rows only.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, rowPoint(2));
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    // The clipboard must hold exactly the model's own tab-separated form of rows 0 and 2.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page.model().tabSeparatedText({0, 2}));
    QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_C, Qt::ControlModifier);
    const QString all = page.model().tabSeparatedText({0, 1, 2, 3});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), all);
    // The copied text starts with the column titles.
    EXPECT_TRUE(all.startsWith(QStringLiteral("Name\tType\t"))) << all.toStdString();

    QStringList captions;
    for (QAction *action : page.contextMenu()->actions())
        captions << action->text();
    // The empty caption is the menu's separator between the copy actions and export.
    EXPECT_EQ(captions, (QStringList{QStringLiteral("Copy"), QStringLiteral("Copy all"), QString(),
                                     QStringLiteral("Export information to file")}));
    // Clears the clipboard, which already holds every row from Ctrl+A and Ctrl+C, so "Copy all"
    // must write it again to pass.
    QGuiApplication::clipboard()->clear();
    // With row 1 selected alone, "Copy all" must still copy every row, while "Copy" copies just
    // row 1.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, rowPoint(1));
    page.contextMenu()->actions().at(1)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), all);
    page.contextMenu()->actions().at(0)->trigger();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), page.model().tabSeparatedText({1}));
}
