#include "app_fixture.h"

#include "support/widget_helpers.h"
#include "inspect/grid_pages.h"
#include "inspect/label_view.h"
#include "platform/files.h"
#include "support/temp_dir.h"
#include "tools/batch_dialog.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>

using namespace strovex;
using strovex::test::AppTest;
using strovex::test::TempDir;
using strovex::test::whenModal;

namespace {

constexpr int kNoticeWaitMs = 5000; // an upper bound to wait for the watcher, not a duration tested
constexpr int kObjectsPage = 2;
constexpr int kVariablesPage = 3;

// A label with the objects `first` and "Code", and the variables "Lot"
// (length `lotLength`, default value "Code") and "Code".
QByteArray labelDocument(const char *first, int lotLength = 5)
{
    return QStringLiteral(R"({"SimulatedLabel": 1, "Settings": {"Title": "T", "Unit": 0, "Width": "10000", "Length": "5000"},
        "Objects": [{"Name": "%1", "Kind": 301, "Left": 0, "Top": 0, "Width": 4000, "Height": 800, "Contents": "x"},
                    {"Name": "Code", "Kind": 301, "Left": 0, "Top": 1000, "Width": 4000, "Height": 800, "Contents": "y"}],
        "Variables": [{"ID": 1, "Name": "Lot", "Kind": 1, "Length": %2, "DefaultValue": "Code", "PromptOrder": 1},
                      {"ID": 2, "Name": "Code", "Kind": 1, "Length": 8, "DefaultValue": "Z", "PromptOrder": 2}]})")
        .arg(QString::fromUtf8(first))
        .arg(lotLength)
        .toUtf8();
}

QStringList objectNames(const TLabelInfo &view)
{
    QStringList names;
    for (const TObjectRow *row : view.objectsPage()->model().rowsInDisplayOrder())
        names << row->Name;
    return names;
}

int lengthOf(const TLabelInfo &view, const QString &variable)
{
    for (const TVariableRow *row : view.variablesPage()->model().rowsInDisplayOrder()) {
        if (row->Name == variable)
            return row->Length;
    }
    return -1;
}

// The Name of each selected row of a grid page.
template<class Page>
QStringList selectedNames(const Page &page)
{
    QStringList names;
    for (const QModelIndex &index : page.view()->selectionModel()->selectedRows())
        names << page.model().rowAt(index.row()).Name;
    return names;
}

// As a user's double-click arrives: a click, then the double-click and its release.
void doubleClick(QTreeWidget &tree, const QTreeWidgetItem *item)
{
    const QPoint at = tree.visualItemRect(item).center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, at);
    QMouseEvent press(QEvent::MouseButtonDblClick, at, tree.viewport()->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(tree.viewport(), &press);
    QTest::mouseRelease(tree.viewport(), Qt::LeftButton, {}, at);
}

class LabelPagesTest : public AppTest {
protected:
    QAction *action(const char *name) const { return window->findChild<QAction *>(QString::fromLatin1(name)); }
    QWidget *bar(const TLabelInfo &view) const { return view.findChild<QWidget *>(QStringLiteral("barReload")); }

    TempDir dir;
    QString a = dir.write(QStringLiteral("a.lbl"), labelDocument("Title"));
    QString b = dir.write(QStringLiteral("b.lbl"), labelDocument("Other"));
};

} // namespace

TEST_F(LabelPagesTest, ReloadShowsTheFileAsItIsNowInThePageItHad)
{
#ifdef _WIN32
    // The designer there holds an open label against other writers: no other
    // program changes the file while its page is open.
    GTEST_SKIP() << "an open label's file cannot be replaced on Windows";
#endif
    TfrmMain &w = start();
    w.OpenLabelFile(a);
    w.OpenLabelFile(b);
    w.pages()->setCurrentIndex(0);
    TLabelInfo *view = w.activeView();
    view->showInfoType(kObjectsPage);
    const long live = sim::liveObjects();

    writeFileAtomically(a, labelDocument("Renamed"));
    ASSERT_NE(action("actReload"), nullptr);
    action("actReload")->trigger();
    EXPECT_EQ(w.pages()->count(), 2);
    EXPECT_EQ(w.pages()->currentIndex(), 0);
    EXPECT_EQ(w.pages()->tabToolTip(0), a);
    EXPECT_EQ(view->currentPageIndex(), kObjectsPage) << "the information type shown stays";
    EXPECT_EQ(objectNames(*view), (QStringList{QStringLiteral("Code"), QStringLiteral("Renamed")}));
    EXPECT_EQ(sim::liveObjects(), live) << "the old label was let go of";

    // Opening the path again only activates the page, which is current now.
    w.pages()->setCurrentIndex(1);
    w.OpenLabelFile(a);
    EXPECT_EQ(w.pages()->currentIndex(), 0);
    EXPECT_TRUE(messages.empty());

    // A label that cannot be opened any more goes with its page, as a failed open does.
    writeFileAtomically(a, "damaged");
    action("actReload")->trigger();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.startsWith(QStringLiteral("File \"%1\" cannot be opened!").arg(a))) << messages[0].text.toStdString();
    EXPECT_EQ(w.pages()->count(), 1);
    EXPECT_EQ(w.pages()->tabToolTip(0), b);
}

TEST_F(LabelPagesTest, AChangeOnDiskIsOfferedInABarOnItsPage)
{
#ifdef _WIN32
    // The designer there holds an open label against other writers: no other
    // program changes the file while its page is open.
    GTEST_SKIP() << "an open label's file cannot be replaced on Windows";
#endif
    TfrmMain &w = start();
    w.OpenLabelFile(a);
    TLabelInfo *view = w.activeView();
    ASSERT_NE(bar(*view), nullptr);
    EXPECT_FALSE(bar(*view)->isVisible());

    writeFileAtomically(a, labelDocument("Renamed"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar(*view)->isVisible(); }, kNoticeWaitMs));
    EXPECT_EQ(objectNames(*view), (QStringList{QStringLiteral("Code"), QStringLiteral("Title")})) << "offered, not done";
    EXPECT_TRUE(messages.empty()) << "a bar, not a box";

    bar(*view)->findChild<QPushButton *>(QStringLiteral("btnReload"))->click();
    EXPECT_FALSE(bar(*view)->isVisible());
    EXPECT_EQ(objectNames(*view), (QStringList{QStringLiteral("Code"), QStringLiteral("Renamed")}));

    // The save replaced the file the watch was on: the next one is noticed too.
    writeFileAtomically(a, labelDocument("Again"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar(*view)->isVisible(); }, kNoticeWaitMs));
}

// The run borrows the open label and gives it back loaded anew, and so does
// its Undo; the run's own saves offer no reload.
TEST_F(LabelPagesTest, ABatchRunReleasesTheOpenLabelsItChangesAndReopensThem)
{
    TfrmMain &w = start();
    w.OpenLabelFile(a);
    w.OpenLabelFile(b);
    TLabelInfo *view = w.viewAt(0);
    view->showInfoType(kVariablesPage);
    const long live = sim::liveObjects();
    long liveDuringRun = -1;
    int lengthAfterRun = -1;
    int lengthAfterUndo = -1;
    whenModal([&](QDialog *modal) {
        auto *dialog = qobject_cast<BatchDialog *>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QLineEdit *>(QStringLiteral("edtVariable"))->setText(QStringLiteral("Lot"));
        dialog->findChild<QLineEdit *>(QStringLiteral("edtNewLength"))->setText(QStringLiteral("9"));
        dialog->setFileChooser([this](QWidget *) { return std::optional<QStringList>(QStringList{a}); });
        dialog->findChild<QToolButton *>(QStringLiteral("sbAddFiles"))->click();
        dialog->runButton()->click();
        lengthAfterRun = lengthOf(*view, QStringLiteral("Lot"));
        liveDuringRun = sim::liveObjects();
        dialog->undoButton()->click();
        lengthAfterUndo = lengthOf(*view, QStringLiteral("Lot"));
        modal->reject();
    });
    action("actToolsSetVariableLength")->trigger();
    EXPECT_EQ(lengthAfterRun, 9);
    EXPECT_EQ(lengthAfterUndo, 5);
    EXPECT_EQ(liveDuringRun, live);
    EXPECT_EQ(sim::liveObjects(), live);
    EXPECT_EQ(view->currentPageIndex(), kVariablesPage);
    EXPECT_EQ(w.pages()->currentIndex(), 1) << "the active page stays";
    QTest::qWait(200); // the watcher's notices of the run's saves
    EXPECT_FALSE(bar(*view)->isVisible());
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();
}

TEST_F(LabelPagesTest, AnActivatedSearchResultSelectsItsRowOnItsPage)
{
    TfrmMain &w = start();
    w.setTextInput([](QWidget *, const QString &, const QString &) { return std::optional<QString>(QStringLiteral("Code")); });
    w.OpenLabelFile(a);
    w.OpenLabelFile(b);
    w.pages()->setCurrentIndex(0);
    action("actSearchFind")->trigger();
    w.pages()->setCurrentIndex(1);
    auto *results = w.findChild<QTreeWidget *>(QStringLiteral("vstSearchResults"));
    ASSERT_EQ(results->topLevelItemCount(), 1);
    QTreeWidgetItem *labelRow = results->topLevelItem(0);
    ASSERT_EQ(labelRow->childCount(), 2);
    QTreeWidgetItem *objectRow = labelRow->child(0)->child(0);
    QTreeWidgetItem *defaultValueRow = labelRow->child(1)->child(1);
    ASSERT_EQ(defaultValueRow->text(0), QStringLiteral("Default value: Code"));
    TLabelInfo *view = w.viewAt(0);

    // Enter on a row: the variable whose default value matched.
    results->setFocus();
    results->setCurrentItem(defaultValueRow);
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(w.pages()->currentIndex(), 0);
    EXPECT_EQ(view->currentPageIndex(), kVariablesPage);
    EXPECT_EQ(selectedNames(*view->variablesPage()), QStringList{QStringLiteral("Lot")});

    // A double-click, after the grid was sorted the other way.
    w.pages()->setCurrentIndex(1);
    view->objectsPage()->model().sort(0, Qt::DescendingOrder);
    doubleClick(*results, objectRow);
    EXPECT_EQ(w.pages()->currentIndex(), 0);
    EXPECT_EQ(view->currentPageIndex(), kObjectsPage);
    EXPECT_EQ(selectedNames(*view->objectsPage()), QStringList{QStringLiteral("Code")});

    // Once its page is closed a result leads nowhere, and says nothing.
    w.pages()->setCurrentIndex(0);
    action("actFileClose")->trigger();
    results->setCurrentItem(objectRow);
    QTest::keyClick(results, Qt::Key_Return);
    EXPECT_EQ(w.pages()->count(), 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(LabelPagesTest, ShiftF10OpensTheContextMenuOfTheGridsAndThePreview)
{
    TfrmMain &w = start();
    w.OpenLabelFile(a);
    TLabelInfo *view = w.activeView();
    struct Case {
        int infoType;
        QWidget *target;
        QMenu *menu;
    };
    const Case cases[] = {
        {0, view->findChild<QLabel *>(QStringLiteral("imgLabelPreview")), view->previewMenu()},
        {kObjectsPage, view->objectsPage()->view(), view->objectsPage()->contextMenu()},
        {kVariablesPage, view->variablesPage()->view(), view->variablesPage()->contextMenu()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.target->objectName().toStdString());
        view->showInfoType(c.infoType);
        c.target->setFocus();
        QTest::keyClick(c.target, Qt::Key_F10, Qt::ShiftModifier);
        EXPECT_TRUE(c.menu->isVisible());
        c.menu->close();
    }
}
