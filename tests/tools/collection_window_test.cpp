// The Collection window over the simulated designer: indexing a small folder,
// the questions, the findings, Open, the saved report and Stop mid-run.

#include "tools/collection_window.h"

#include "print_qt.h"

#include "browse/browse_folder.h"
#include "collection/sqlite_store.h"
#include "sim/sim_designer.h"
#include "support/temp_dir.h"
#include "ui/error_boundary.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>

using namespace strovex;
using strovex::test::copyTree;
using strovex::test::readAll;
using strovex::test::TempDir;

namespace {

template<class T>
T *child(QWidget *parent, const char *name)
{
    T *found = parent->findChild<T *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// A grid's column as shown, top to bottom.
QStringList column(QTreeView *view, int column)
{
    QStringList texts;
    for (int row = 0; row < view->model()->rowCount(); ++row)
        texts << view->model()->index(row, column).data().toString();
    return texts;
}

class CollectionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMessageHandler([this](MessageKind, const QString &text) { messages << text; });
        copyTree(QStringLiteral(STROVEX_SAMPLES_DIR "/collection"), root());
        copyTree(QStringLiteral(STROVEX_SAMPLES_DIR "/pictures"), dir.file(QStringLiteral("pictures")));
        objectsBefore = sim::liveObjects();
    }
    void TearDown() override
    {
        window.reset();
        sim::setKnobs({});
        setMessageHandler({});
        EXPECT_EQ(sim::liveObjects(), objectsBefore) << "a label read for the index is still held";
    }

    // The window as it shows once its load of the index has arrived.
    TfrmCollection &open() { return loaded(openLoading()); }
    TfrmCollection &openLoading()
    {
        TfrmCollection::Setup setup;
        setup.databasePath = db();
        setup.designer = [this]() -> const QuillApp & { return app; };
        setup.openLabel = [this](const QString &path) { opened << path; };
        setup.machine = [this] {
            MachineView machine;
            machine.printers = QStringList{QStringLiteral("TT-4203 Dock 1"), QStringLiteral("Shelf Printer 2")};
            machine.fileExists = fileExists;
            machine.windowsPaths = windowsPaths;
            return machine;
        };
        setup.reportFileName = [this](QWidget *) { return reportName; };
        window = std::make_unique<TfrmCollection>(nullptr, std::move(setup));
        window->show();
        return *window;
    }
    static TfrmCollection &loaded(TfrmCollection &w)
    {
        QElapsedTimer waited;
        waited.start();
        while (w.loading() && waited.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_FALSE(w.loading()) << "the index was not shown within a minute";
        return w;
    }
    TfrmCollection &indexed(TfrmCollection &w)
    {
        w.indexFolder(root());
        return loaded(w);
    }
    QString root() const { return dir.file(QStringLiteral("labels")); }
    QString db() const { return dir.file(QStringLiteral("index.sqlite")); }
    QString label(const char *relative) const { return QDir::toNativeSeparators(root() + u'/' + QLatin1String(relative)); }
    QTreeView *grid(const char *name) { return child<QTreeView>(window.get(), name); }
    void ask(const QString &field, const QString &text)
    {
        auto *box = child<QComboBox>(window.get(), "cbField");
        box->setCurrentIndex(box->findText(field));
        child<QLineEdit>(window.get(), "edtQuestion")->setText(text);
        child<QPushButton>(window.get(), "btnFind")->click();
    }

    TempDir dir;
    QuillApp app{sim::createApplication()};
    long objectsBefore = 0;
    std::unique_ptr<TfrmCollection> window;
    QStringList messages;
    QStringList opened;
    QString reportName;
    std::function<bool(const QString &)> fileExists = [](const QString &path) { return QFileInfo::exists(path); };
    bool windowsPaths = false; // as on Linux: the fixture's findings are written for it
};

} // namespace

TEST_F(CollectionWindow, IndexesAFolderPickedAndShowsItsFoldersLabelsAndFindings)
{
#ifdef _WIN32
    // The findings about files on other drives differ there (a Windows path can
    // be checked); the collection's Windows fragment compares them with Linux.
    GTEST_SKIP() << "findings written for the Linux spelling of the fixture's paths";
#endif
    TfrmCollection &w = open();
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(),
              QStringLiteral("No label is indexed yet: \"Index\" reads the labels below a folder."));
    EXPECT_FALSE(child<QPushButton>(&w, "btnStop")->isVisibleTo(&w));

    w.browseFolder()->setDirectory(root());
    QTimer::singleShot(0, [] {
        auto *picker = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        ASSERT_NE(picker, nullptr);
        picker->accept();
    });
    child<QPushButton>(&w, "btnIndex")->click();
    loaded(w);

    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(),
              QStringLiteral("4 labels found: 4 read (0 refused, 0 failed), 0 unchanged, 0 touched, 0 moved; 0 removed."));
    // The window's index is the file it was given, as the CLI would read it.
    EXPECT_EQ(SqliteStore(db(), SqliteStore::Mode::Read).labels().size(), 4u);

    auto *folders = child<QListWidget>(&w, "lsbFolders");
    ASSERT_EQ(folders->count(), 1);
    EXPECT_TRUE(folders->item(0)->text().startsWith(QDir::toNativeSeparators(root()) + QStringLiteral(": refreshed 20")))
        << folders->item(0)->text().toStdString();

    QTreeView *labels = grid("tvLabels");
    EXPECT_EQ(column(labels, 0), (QStringList{label("retail/archive/2019/old_price.lbl"), label("retail/SHELF.LBL"),
                                             label("warehouse/cold/freezer.lbl"), label("warehouse/inbound.lbl")}));
    // Sorted by a header click as the pages' grids are: by the count's value, then reversed.
    labels->header()->sectionClicked(4);
    EXPECT_EQ(column(labels, 4), (QStringList{QStringLiteral("2"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("3")}));
    labels->header()->sectionClicked(4);
    EXPECT_EQ(column(labels, 4), (QStringList{QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("2")}));

    // Two printers are not among this machine's, one dependent file cannot be checked here.
    QTreeView *findings = grid("tvFindings");
    EXPECT_EQ(column(findings, 2), (QStringList{QStringLiteral("path-not-checked"), QStringLiteral("printer-not-installed"),
                                               QStringLiteral("printer-not-installed")}));
    EXPECT_EQ(column(findings, 0), (QStringList{label("retail/archive/2019/old_price.lbl"),
                                               label("retail/archive/2019/old_price.lbl"),
                                               label("warehouse/cold/freezer.lbl")}));
    EXPECT_EQ(child<QLabel>(&w, "lblFindings")->text(), QStringLiteral("0 errors, 2 warnings, 1 note in 4 labels."));
}

TEST_F(CollectionWindow, AnswersEachFieldOfTheChooserFromTheIndex)
{
    TfrmCollection &w = open();
    indexed(w);
    sim::resetCallCount();
    const struct {
        const char *field;
        const char *text;
        QStringList labels;
        QStringList items;
    } cases[] = {
        {"Printer", "tt-4203*", {label("warehouse/cold/freezer.lbl"), label("warehouse/inbound.lbl")}, {{}, {}}},
        {"Printer", "Dock", {}, {}}, // a printer matches by its whole name
        {"Variable", "Supplier", {label("warehouse/inbound.lbl")}, {QStringLiteral("Supplier")}},
        {"Dependent file", "logo_2019", {label("retail/archive/2019/old_price.lbl")}, {{}}},
        {"Full text", "supplier", {label("warehouse/inbound.lbl"), label("warehouse/inbound.lbl"), label("warehouse/inbound.lbl")},
         {QStringLiteral("Supplier"), QStringLiteral("Supplier"), QStringLiteral("Supplier")}},
        {"Full text", "  ", {}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.field) + ": " + c.text);
        ask(QString::fromLatin1(c.field), QString::fromLatin1(c.text));
        EXPECT_EQ(column(grid("tvAnswers"), 0), c.labels);
        EXPECT_EQ(column(grid("tvAnswers"), 2), c.items);
    }
    EXPECT_EQ(sim::callCount(), 0u) << "a question asked the designer";
}

TEST_F(CollectionWindow, OpenAndDoubleClickHandTheCurrentRowsLabelToTheMainWindow)
{
    TfrmCollection &w = open();
    indexed(w);
    auto *open = child<QPushButton>(&w, "btnOpen");
    open->click();
    EXPECT_TRUE(opened.isEmpty()) << "no row is current";

    QTreeView *labels = grid("tvLabels");
    labels->setCurrentIndex(labels->model()->index(1, 0));
    open->click();
    // On the findings tab the finding's label, by a double-click.
    auto *tabs = child<QTabWidget>(&w, "tabs");
    tabs->setCurrentIndex(2);
    QTreeView *findings = grid("tvFindings");
    const QModelIndex last = findings->model()->index(2, 3);
    findings->setCurrentIndex(last);
    findings->doubleClicked(last);
    EXPECT_EQ(opened, (QStringList{label("retail/SHELF.LBL"), label("warehouse/cold/freezer.lbl")}));
}

TEST_F(CollectionWindow, SaveReportWritesTheHealthCheckAsOneHtmlPage)
{
#ifdef _WIN32
    // The findings about files on other drives differ there (a Windows path can
    // be checked); the collection's Windows fragment compares them with Linux.
    GTEST_SKIP() << "findings written for the Linux spelling of the fixture's paths";
#endif
    TfrmCollection &w = open();
    indexed(w);
    reportName = dir.file(QStringLiteral("health.html"));
    child<QPushButton>(&w, "btnSaveReport")->click();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    const QString page = QString::fromUtf8(readAll(reportName));
    EXPECT_TRUE(page.contains(QStringLiteral("<p id=\"summary\">0 errors, 2 warnings, 1 note in 4 labels.</p>")));
    EXPECT_EQ(page.count(QStringLiteral("<td class=\"warning\">warning</td><td>printer-not-installed</td>")), 2);

    // A folder that is not there: the error is shown, and nothing is left behind.
    reportName = dir.file(QStringLiteral("gone/health.html"));
    child<QPushButton>(&w, "btnSaveReport")->click();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(reportName)) << messages.front().toStdString();
    EXPECT_FALSE(QFileInfo::exists(reportName));

    // Cancelled: nothing written, nothing said.
    reportName.clear();
    child<QPushButton>(&w, "btnSaveReport")->click();
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(CollectionWindow, StopMidRunKeepsTheLabelsFinishedAndTheWindowAnswersMeanwhile)
{
    TfrmCollection &w = open();
    // Slow designer calls, so that the window gets its turns inside the run.
    sim::Knobs knobs;
    knobs.latencyUs = 3000;
    sim::setKnobs(knobs);
    bool stopSeenEnabled = false;
    auto *stop = child<QPushButton>(&w, "btnStop");
    auto *index = child<QPushButton>(&w, "btnIndex");
    // After the second label, Stop is clicked from the event loop, as a user would.
    QTimer poll;
    poll.setInterval(1);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        const QString progress = child<QLabel>(&w, "lblProgress")->text();
        if (progress.startsWith(QStringLiteral("Label 3 of")) && stop->isEnabled()) {
            stopSeenEnabled = !index->isEnabled();
            QTest::mouseClick(stop, Qt::LeftButton);
        }
    });
    poll.start();
    indexed(w);
    poll.stop();

    EXPECT_TRUE(stopSeenEnabled) << "Stop was not reachable, or Index was, during the run";
    // The label in hand when Stop came is finished; none after it is begun.
    const int finished = int(SqliteStore(db(), SqliteStore::Mode::Read).labels().size());
    EXPECT_GE(finished, 2);
    EXPECT_LT(finished, 4);
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text().section(u'\n', 1),
              QStringLiteral("Stopped by the user after %1 of 4 labels.").arg(finished));
    EXPECT_EQ(column(grid("tvLabels"), 9), QStringList(finished, QStringLiteral("read")));
    // A stopped run is no refresh of its folder.
    EXPECT_EQ(child<QListWidget>(&w, "lsbFolders")->count(), 0);
    EXPECT_TRUE(index->isEnabled());

    // The next run goes on where this one stopped.
    sim::setKnobs({});
    indexed(w);
    EXPECT_EQ(child<QLabel>(&w, "lblStatus")->text(),
              QStringLiteral("4 labels found: %1 read (0 refused, 0 failed), %2 unchanged, 0 touched, 0 moved; 0 removed.")
                  .arg(4 - finished)
                  .arg(finished));
}

TEST_F(CollectionWindow, ADamagedIndexIsNamedAndLeftAsItWas)
{
    const QByteArray junk("this is not an index, and it must stay as it is\n");
    ASSERT_FALSE(dir.write(QStringLiteral("index.sqlite"), junk).isEmpty());
    TfrmCollection &w = open();
    const QString refused = child<QLabel>(&w, "lblStatus")->text();
    EXPECT_TRUE(refused.contains(db())) << refused.toStdString();
    indexed(w);
    EXPECT_TRUE(child<QLabel>(&w, "lblStatus")->text().contains(db()));
    ask(QStringLiteral("Printer"), QStringLiteral("*"));
    EXPECT_TRUE(child<QLabel>(&w, "lblAnswers")->text().contains(db()));
    EXPECT_EQ(readAll(db()), junk);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

// The index is read back on a thread of its own: the window shows at once and
// says so, closing it meanwhile leaves nothing behind, and a fault in the
// reading reaches the window's error boundary instead of ending the program.
TEST_F(CollectionWindow, ReadsTheIndexBesideTheWindowAndReportsWhatGoesWrongThere)
{
    {
        TfrmCollection &w = open();
        indexed(w);
    }
    window.reset();

    TfrmCollection &w = openLoading();
    EXPECT_TRUE(w.loading());
    EXPECT_EQ(child<QLabel>(&w, "lblFindings")->text(), QStringLiteral("Reading the index..."));
    EXPECT_FALSE(child<QPushButton>(&w, "btnSaveReport")->isEnabled()) << "a report before the findings";
    window.reset(); // closed while it reads
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();

    TfrmCollection &again = open();
    EXPECT_EQ(grid("tvLabels")->model()->rowCount(), 4);
    EXPECT_TRUE(child<QPushButton>(&again, "btnSaveReport")->isEnabled());

    fileExists = [](const QString &) -> bool { throw std::runtime_error("the file check failed"); };
    windowsPaths = QDir::separator() == u'\\'; // so that the labels' files are checked on Windows too
    again.refresh();
    loaded(again);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.front().contains(QStringLiteral("the file check failed"))) << messages.front().toStdString();
    EXPECT_EQ(grid("tvLabels")->model()->rowCount(), 0);
}
