/*
 * Drives the main window through the Find action and reads the search results tree back as
 * indented text. It checks what a search matches and the order of the matches, and when the
 * results pane appears. It also checks that results pile up across searches and closed pages, and
 * that searching does not resize the window. The SearchTest fixture stands in for the text input
 * box: it answers from a queue and records every prompt it receives.
 */
#include "app_fixture.h"
#include "inspect/grid_pages.h"
#include "inspect/label_view.h"
#include "platform/settings_store_file.h"
#include "support/temp_dir.h"

#include <QAction>
#include <QDir>
#include <QTest>
#include <QTreeWidget>

using namespace strovex;
using namespace strovex::test;

namespace {

// The results tree as text, two spaces of indent per level.
QStringList treeLines(const QTreeWidget &tree)
{
    QStringList lines;
    // The lambda is held in a std::function so that it can call itself for each child.
    std::function<void(const QTreeWidgetItem *, int)> add = [&](const QTreeWidgetItem *item, int depth) {
        lines << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            add(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        add(tree.topLevelItem(i), 0);
    return lines;
}

class SearchTest : public AppTest {
protected:

    // A window with the fixture label open; the input box answers `answers` in turn.
    TfrmMain &startWithLabel()
    {
        TfrmMain &w = start();
        // Each prompt is recorded as "caption|prompt". An empty queue answers nullopt, which the
        // window treats as a cancelled box.
        w.setTextInput([this](QWidget *, const QString &caption, const QString &prompt) -> std::optional<QString> {
            asked << caption + QLatin1Char('|') + prompt;
            if (answers.empty())
                return std::nullopt;
            // Answers are taken from the front, so queued answers are used in the order they were
            // pushed.
            const auto next = answers.begin();
            const std::optional<QString> answer = *next;
            answers.erase(next);
            return answer;
        });
        // The label is opened only after the input stub is installed, so every later search goes
        // through the stub.
        w.OpenLabelFile(label);
        EXPECT_EQ(w.pages()->count(), 1);
        return w;
    }

    void search(const std::optional<QString> &text)
    {
        // The answer is queued before the action fires, because the action asks for its text
        // synchronously while trigger() runs.
        answers.push_back(text);
        window->findChild<QAction *>(QStringLiteral("actSearchFind"))->trigger();
    }

    QTreeWidget &results() const { return *window->findChild<QTreeWidget *>(QStringLiteral("vstSearchResults")); }

    // config must come before services, since members are initialised in declaration order and the
    // file store is created at a path inside config.
    TempDir config;
    const ScopedServices services{
        {.settingsStore = std::make_shared<FileSettingsStore>(config.file(QStringLiteral("settings.json")))}};
    QString label = fixture("search.lbl");
    std::vector<std::optional<QString>> answers;
    QStringList asked;
};

TEST_F(SearchTest, MatchesAreWholeCaseSensitiveValuesInTheGridsDisplayOrder)
{
    struct Case {
        const char *text;
        // Sorting is set before every case, so a case never inherits the order left by the one
        // before it.
        int variablesSortColumn; // -1: as loaded (Name, ascending)
        Qt::SortOrder order;
        QStringList below; // the rows under the label row
    };
    // Match rows sit two levels under the label row, hence the four spaces of indent; group rows
    // sit one level down.
    const QString n = QStringLiteral("    Name: ");
    const QString d = QStringLiteral("    Default value: ");
    const QString objects = QStringLiteral("  Objects");
    const QString variables = QStringLiteral("  Variables");
    // The Logo cases expect Zeta before Logo when sorted by this column.
    const int idColumn = 7;
    const Case cases[] = {
        {"Batch", -1, Qt::AscendingOrder, {variables, n + QStringLiteral("Batch")}},
        {"batch", -1, Qt::AscendingOrder, {}},
        {"Artic", -1, Qt::AscendingOrder, {}},
        // Name and default value of one variable: one group, the name first;
        // the object "article" differs in case and is not found.
        {"Article", -1, Qt::AscendingOrder,
         {objects, n + QStringLiteral("Article"), variables, n + QStringLiteral("Article"), d + QStringLiteral("Article")}},
        {"A-17", -1, Qt::AscendingOrder, {variables, d + QStringLiteral("A-17"), d + QStringLiteral("A-17")}},
        // Contents are not searched ("Article" and "Batch" are object contents).
        {"Price", -1, Qt::AscendingOrder, {objects, n + QStringLiteral("Price"), variables, n + QStringLiteral("Price")}},
        // Empty text: the nameless object and the nameless second-list variable,
        // and the variables whose default value is empty (Alpha, Price).
        {"", -1, Qt::AscendingOrder, {objects, n, variables, n, d, d}},
        // The variable Logo (name) sorts before Zeta (default value "Logo") ...
        {"Logo", -1, Qt::AscendingOrder,
         {objects, n + QStringLiteral("Logo"), variables, n + QStringLiteral("Logo"), d + QStringLiteral("Logo")}},
        // ... after it when the grid is sorted by name descending ...
        {"Logo", 0, Qt::DescendingOrder,
         {objects, n + QStringLiteral("Logo"), variables, d + QStringLiteral("Logo"), n + QStringLiteral("Logo")}},
        // ... and after it by ID (Zeta 4, Logo 6).
        {"Logo", idColumn, Qt::AscendingOrder,
         {objects, n + QStringLiteral("Logo"), variables, d + QStringLiteral("Logo"), n + QStringLiteral("Logo")}},
    };
    TfrmMain &w = startWithLabel();
    VariableGridModel &grid = w.activeView()->variablesPage()->model();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        // A case marked -1 sorts ascending by column 0, which gives back the as-loaded order.
        grid.sort(c.variablesSortColumn < 0 ? 0 : c.variablesSortColumn, c.order);
        // The tree is cleared for each case because each search adds a new label row instead of
        // replacing the old ones.
        results().clear();
        search(QString::fromUtf8(c.text));
        const QStringList lines = treeLines(results());
        ASSERT_FALSE(lines.isEmpty());
        EXPECT_EQ(lines.front(), QDir::toNativeSeparators(label)) << "the label row is the label's file name";
        EXPECT_EQ(lines.mid(1), c.below);
    }
}

TEST_F(SearchTest, ThePaneAppearsWithTheFirstSearchAndResultsAccumulateAcrossClosedPages)
{
    TfrmMain &w = startWithLabel();
    EXPECT_TRUE(results().isHidden());

    // Cancelling still asks the question once, but it neither adds a row nor shows the pane.
    search(std::nullopt); // cancelled
    EXPECT_EQ(asked, QStringList{QStringLiteral("Find|Search Text")});
    EXPECT_TRUE(results().isHidden()) << "a cancelled search shows nothing";
    EXPECT_EQ(results().topLevelItemCount(), 0);

    search(QStringLiteral("Batch"));
    EXPECT_TRUE(results().isVisible());
    // A search that matches nothing still adds a bare label row, which later shows up as the
    // second path line.
    search(QStringLiteral("nothing like it"));
    w.findChild<QAction *>(QStringLiteral("actFileClose"))->trigger();
    ASSERT_EQ(w.pages()->count(), 0);

    // With no page open the command does nothing, not even ask.
    asked.clear();
    // With no page open, the queued answer is never taken; it is cleared so the next search does
    // not receive it.
    search(QStringLiteral("Batch"));
    answers.clear();
    EXPECT_TRUE(asked.isEmpty());

    w.OpenLabelFile(label);
    search(QStringLiteral("Zeta"));
    const QString native = QDir::toNativeSeparators(label);
    // There are three label rows: Batch, the empty one from "nothing like it", and Zeta. The
    // search made with no page open added nothing.
    EXPECT_EQ(treeLines(results()),
              (QStringList{native, QStringLiteral("  Variables"), QStringLiteral("    Name: Batch"), native, native,
                           QStringLiteral("  Variables"), QStringLiteral("    Name: Zeta")}));
    EXPECT_TRUE(results().isVisible());
}

TEST_F(SearchTest, CtrlFOpensTheInputBoxWhileTheSearchMenuIsHidden)
{
    TfrmMain &w = startWithLabel();
    // The window must be active before the key press, or Ctrl+F would reach no shortcut.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    answers.push_back(QStringLiteral("Batch"));
    QTest::keyClick(w.activeView(), Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Find|Search Text")});
    // One top-level row shows that the key press ran a whole search, not just the prompt.
    EXPECT_EQ(results().topLevelItemCount(), 1);
}

} // namespace

namespace {

TEST_F(SearchTest, TheWindowKeepsItsSizeAndTheFirstSearchGivesThePaneItsHeight)
{
    TfrmMain &w = start();
    const QSize before = w.size();
    // This size is 441 by 554, the same numbers as the main-form settings' default Width and
    // Height.
    ASSERT_EQ(w.frameGeometry().size(), QSize(441, 554));
    // This stub answers "Batch" on every call and records nothing, so the loop below needs no
    // queue.
    w.setTextInput([](QWidget *, const QString &, const QString &) { return std::optional<QString>(QStringLiteral("Batch")); });
    w.OpenLabelFile(label);
    QApplication::processEvents();
    EXPECT_EQ(w.size(), before) << "opening a label";
    // The loop runs twice so that both the search that first shows the pane and a later search are
    // checked.
    for (int i = 0; i < 2; ++i) {
        window->findChild<QAction *>(QStringLiteral("actSearchFind"))->trigger();
        QApplication::processEvents();
        EXPECT_EQ(w.size(), before) << "search " << i;
        EXPECT_EQ(results().height(), 216) << "search " << i;
    }
    // The minimum size hint must fit within the current size, otherwise the layout could force the
    // window to grow.
    EXPECT_LE(w.minimumSizeHint().height(), before.height());
    EXPECT_LE(w.minimumSizeHint().width(), before.width());
}

} // namespace
