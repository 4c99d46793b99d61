/*
 * Drives the folder picker from inside its own modal loop. whenModal runs a callback once the
 * dialog is up; the callback finds the tree, status label and buttons by object name, changes the
 * selection or types a path, then closes the dialog so Execute returns. Each test then checks
 * Execute's result, Directory() and what the callback captured. The fixture gives each test a
 * fresh temporary folder holding a "start" folder and a long nested one, an owner window shown at
 * a fixed place, and a settings file of its own, so no folder is remembered at the start.
 */
#include "browse/browse_folder.h"

#include "browse/folder_choice.h"
#include "browse/path_shortening.h"
#include "platform/services.h"
#include "platform/settings_store_file.h"
#include "support/temp_dir.h"
#include "support/widget_helpers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileSystemModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QWidget>
#include <optional>

#include <gtest/gtest.h>

using namespace strovex;
using strovex::test::TempDir;
using strovex::test::whenModal;

namespace {

// These pointers point into the dialog's children, so they can be used only while the dialog is
// open, that is, inside the whenModal callback.
struct PickerView {
    QTreeView *tree;
    QLabel *status;
    QPushButton *confirm;
    QPushButton *cancel;
    QFileSystemModel *model;
};

// Relies on the object names tvFolders and lblStatus, on the dialog's only QDialogButtonBox, and
// on the tree's model being a QFileSystemModel.
PickerView viewOf(QDialog *dialog)
{
    auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("tvFolders"));
    auto *buttons = dialog->findChild<QDialogButtonBox *>();
    return {tree, dialog->findChild<QLabel *>(QStringLiteral("lblStatus")), buttons->button(QDialogButtonBox::Ok),
            buttons->button(QDialogButtonBox::Cancel), qobject_cast<QFileSystemModel *>(tree->model())};
}

// Converted to native separators so it compares directly with Directory(), which the tests expect
// in that form.
QString selectedPath(const PickerView &view)
{
    return QDir::toNativeSeparators(view.model->filePath(view.tree->currentIndex()));
}

class Picker : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The owner is shown at a fixed place, which the placement test measures against.
        owner.setGeometry(100, 80, 600, 400);
        owner.show();
        picker.setFlags(TBrowseInfoFlag::bfFileSysDirsOnly | TBrowseInfoFlag::bfStatusText);
        picker.setShowPathInStatusArea(true);
        QDir().mkpath(dir.file(QStringLiteral("start")));
        QDir().mkpath(dir.file(QStringLiteral("A folder with quite a long name/and one more level below")));
        // The folder chosen last is kept with the settings: each case starts with none.
        settings.emplace(Services{.settingsStore = std::make_shared<FileSettingsStore>(dir.file(QStringLiteral("settings.json")))});
    }
    // Members are destroyed in reverse order, so without this reset the scoped services would
    // outlive dir, whose file backs their settings store.
    void TearDown() override { settings.reset(); }
    std::optional<ScopedServices> settings;
    TempDir dir;
    QWidget owner;
    TBrowseFolder picker{&owner};
};

} // namespace

// A start folder that exists is selected when the dialog opens, and its shortened path is shown in
// the status area. A cancel leaves Directory() as it was set.
TEST_F(Picker, CancelKeepsTheStartFolderWhichWasSelectedAndShown)
{
    const QString start = dir.file(QStringLiteral("start"));
    picker.setDirectory(start);
    QString shown, selected;
    bool confirmEnabled = false;
    whenModal([&](QDialog *dialog) {
        const PickerView view = viewOf(dialog);
        selected = selectedPath(view);
        shown = view.status->text();
        confirmEnabled = view.confirm->isEnabled();
        view.cancel->click();
    });
    EXPECT_FALSE(picker.Execute());
    EXPECT_EQ(picker.Directory(), start);
    EXPECT_EQ(selected, QDir::toNativeSeparators(start));
    EXPECT_EQ(shown, shortenPath(QDir::toNativeSeparators(start), QDir::separator()));
    EXPECT_TRUE(confirmEnabled);
}

// The length check makes sure the temporary path is long enough for shortenPath to cut it, which
// the ellipsis check then shows.
TEST_F(Picker, ConfirmReturnsTheSelectedFolderAndTheStatusFollowsTheSelection)
{
    picker.setDirectory(dir.file(QStringLiteral("start")));
    const QString deep = dir.file(QStringLiteral("A folder with quite a long name/and one more level below"));
    QString shown;
    whenModal([&](QDialog *dialog) {
        const PickerView view = viewOf(dialog);
        view.tree->setCurrentIndex(view.model->index(deep));
        shown = view.status->text();
        view.confirm->click();
    });
    ASSERT_TRUE(picker.Execute());
    EXPECT_EQ(picker.Directory(), QDir::toNativeSeparators(deep));
    EXPECT_GT(deep.size(), 35);
    EXPECT_EQ(shown, shortenPath(QDir::toNativeSeparators(deep), QDir::separator()));
    EXPECT_TRUE(shown.contains(QStringLiteral("...")));
}

// The root must come back as the root path itself rather than losing its only separator.
TEST_F(Picker, RootComesBackWithItsSeparator)
{
    const QString root = QDir::rootPath();
    whenModal([&](QDialog *dialog) {
        const PickerView view = viewOf(dialog);
        view.tree->setCurrentIndex(view.model->index(root));
        view.confirm->click();
    });
    ASSERT_TRUE(picker.Execute());
    EXPECT_EQ(picker.Directory(), QDir::toNativeSeparators(root));
}

// Clearing the current index must disable confirm and empty the status text. Directory() keeps the
// nonexistent path because the dialog is cancelled.
TEST_F(Picker, ConfirmOnlyWhileTheSelectionHasAPath)
{
    // A start folder that does not exist is ignored; the selection is the view's own.
    picker.setDirectory(dir.file(QStringLiteral("does-not-exist")));
    bool enabledWithout = true, enabledWith = false;
    QString shownWithout = QStringLiteral("unset"), selectedAtStart;
    whenModal([&](QDialog *dialog) {
        const PickerView view = viewOf(dialog);
        selectedAtStart = selectedPath(view);
        view.tree->setCurrentIndex(QModelIndex());
        enabledWithout = view.confirm->isEnabled();
        shownWithout = view.status->text();
        view.tree->setCurrentIndex(view.model->index(dir.path()));
        enabledWith = view.confirm->isEnabled();
        view.cancel->click();
    });
    EXPECT_FALSE(picker.Execute());
    EXPECT_NE(selectedAtStart, dir.file(QStringLiteral("does-not-exist")));
    EXPECT_FALSE(enabledWithout);
    EXPECT_TRUE(shownWithout.isEmpty());
    EXPECT_TRUE(enabledWith);
    EXPECT_EQ(picker.Directory(), dir.file(QStringLiteral("does-not-exist")));
}

TEST_F(Picker, OpensAtTheStartFolderInViewOrElseAtHome)
{
    // Enough sibling folders that the start folder lies far below the top.
    for (int i = 0; i < 60; ++i)
        QDir().mkpath(dir.file(QStringLiteral("deep/sibling %1").arg(i, 2, 10, QLatin1Char('0'))));
    // The sibling folders are zero-padded to two digits so that they sort by name; "sibling 55"
    // then lies far enough down to need scrolling.
    const QString start = dir.file(QStringLiteral("deep/sibling 55"));
    const QString last = dir.file(QStringLiteral("deep/sibling 50"));
    const QString gone = dir.file(QStringLiteral("gone"));
    struct Case {
        QString directory;
        QString remembered; // the folder chosen last, in an earlier dialog or run
        QString expected;
    };
    const Case cases[] = {
        {start, last, start},
        {QString(), last, last},
        {gone, last, last},
        {QString(), QString(), QDir::homePath()},
        {gone, gone, QDir::homePath()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.directory.toStdString() + " | " + c.remembered.toStdString());
        picker.setDirectory(c.directory);
        // Writes the remembered folder to the fixture's settings file, where the dialog reads it
        // when it opens.
        rememberFolder(c.remembered);
        QString selected;
        bool inView = false, rootExpanded = false;
        whenModal([&](QDialog *dialog) {
            const PickerView view = viewOf(dialog);
            // Until the folders above it are listed, as a user would wait.
            for (int i = 0; c.expected != QDir::homePath() && i < 200
                            && view.model->rowCount(view.model->index(dir.file(QStringLiteral("deep")))) < 60;
                 ++i)
                QTest::qWait(10);
            // The model lists folders on a thread of its own and the view scrolls
            // once they arrive: wait for that (bounded), not for a fixed time.
            for (int i = 0; i < 300; ++i) {
                QTest::qWait(10);
                selected = selectedPath(view);
                const QRect shown = view.tree->visualRect(view.tree->currentIndex());
                // An invalid rect means the item is not laid out yet; the item counts as in view
                // only once its centre is inside the viewport.
                inView = shown.isValid() && view.tree->viewport()->rect().contains(shown.center());
                if (inView && selected == QDir::toNativeSeparators(c.expected))
                    break;
            }
            rootExpanded = view.tree->isExpanded(view.model->index(QDir::rootPath()));
            view.cancel->click();
        });
        // The result is not checked because the callback always cancels.
        picker.Execute();
        EXPECT_EQ(selected, QDir::toNativeSeparators(c.expected));
        EXPECT_TRUE(inView);
        EXPECT_TRUE(rootExpanded);
    }
}

// Typing a folder that does not exist must disable confirm and make selectedPath() empty. Typing
// the deep folder with a trailing slash and pressing Return confirms it, and the slash is gone in
// Directory().
TEST_F(Picker, APathTypedInTheFieldIsTheSelection)
{
    const QString deep = dir.file(QStringLiteral("A folder with quite a long name/and one more level below"));
    picker.setDirectory(dir.file(QStringLiteral("start")));
    bool enabledForMissing = true;
    QString selectedForMissing = QStringLiteral("unset");
    whenModal([&](QDialog *dialog) {
        const PickerView view = viewOf(dialog);
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("edtPath"));
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(), QDir::toNativeSeparators(dir.file(QStringLiteral("start"))));
        // Selecting all first makes the typed text replace the preset start path instead of
        // appending to it.
        field->selectAll();
        QTest::keyClicks(field, dir.file(QStringLiteral("no such folder")));
        enabledForMissing = view.confirm->isEnabled();
        selectedForMissing = picker.selectedPath();
        field->clear();
        QTest::keyClicks(field, deep + QLatin1Char('/'));
        QTest::keyClick(field, Qt::Key_Return);
    });
    ASSERT_TRUE(picker.Execute());
    EXPECT_FALSE(enabledForMissing);
    EXPECT_EQ(selectedForMissing, QString());
    EXPECT_EQ(picker.Directory(), QDir::toNativeSeparators(deep));

    // Pasted as a file manager or Windows' "Copy as path" gives it: in quotes.
    for (const QString &typed : {u'"' + deep + u'"', QStringLiteral(" \"") + deep + QStringLiteral("/\" ")}) {
        SCOPED_TRACE(typed.toStdString());
        picker.setDirectory(dir.file(QStringLiteral("start")));
        // typed is captured by reference, which is fine here because the callback runs before
        // Execute returns and so before the loop variable changes.
        whenModal([&typed](QDialog *dialog) {
            auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("edtPath"));
            field->clear();
            QTest::keyClicks(field, typed);
            QTest::keyClick(field, Qt::Key_Return);
        });
        ASSERT_TRUE(picker.Execute());
        EXPECT_EQ(picker.Directory(), QDir::toNativeSeparators(deep));
    }
}

// A new picker, as the next dialog (or the next run of the program) has,
// starts at the folder confirmed last; a cancel does not change it.
TEST_F(Picker, StartsAtTheFolderChosenLast)
{
    const QString chosen = dir.file(QStringLiteral("A folder with quite a long name"));
    picker.setDirectory(chosen);
    whenModal([](QDialog *dialog) { viewOf(dialog).confirm->click(); });
    ASSERT_TRUE(picker.Execute());

    // The second picker has no directory set, so it can only open at the folder confirmed last.
    TBrowseFolder next(&owner);
    QString selected;
    whenModal([&selected](QDialog *dialog) {
        const PickerView view = viewOf(dialog);
        selected = selectedPath(view);
        // The focus is moved first so the Escape key press reaches the dialog, which rejects it as
        // a cancel.
        view.cancel->setFocus();
        QTest::keyClick(view.cancel, Qt::Key_Escape);
    });
    EXPECT_FALSE(next.Execute());
    EXPECT_EQ(selected, QDir::toNativeSeparators(chosen));
    EXPECT_EQ(rememberedFolder(), QDir::toNativeSeparators(chosen));
}

TEST_F(Picker, PlacedOverTheForegroundWindowAQuarterDown)
{
    // The owner is made the active window so that it is the foreground window the dialog places
    // itself over.
    owner.activateWindow();
    QApplication::setActiveWindow(&owner);
    QRect placed;
    QRect area;
    whenModal([&](QDialog *dialog) {
        placed = dialog->frameGeometry();
        area = owner.frameGeometry();
        viewOf(dialog).cancel->click();
    });
    picker.Execute();
    EXPECT_EQ(placed.left(), area.center().x() - placed.width() / 2);
    // With a 400-pixel-high owner frame, the dialog's top would be 100 pixels below the owner's
    // frame top.
    EXPECT_EQ(placed.top(), area.top() + area.height() / 4);
}
