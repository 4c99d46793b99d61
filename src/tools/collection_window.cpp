/*
 * A window over the label collection's index: indexed folders with Index, one status row, three
 * grids (labels, where-used answers, health findings) and Open, Save report and Close. refresh()
 * reads the SQLite index on a worker thread and posts a Loaded result back to the window's thread,
 * where showLoaded shows it only when its number is the latest load's. indexFolder writes the
 * store on the window's own thread, calling turn() between labels so Stop and Close still answer,
 * while setRunning leaves only Stop enabled. Clicks run inside runGuarded, so an exception is
 * shown to the user instead of leaving the handler.
 */
#include "tools/collection_window.h"

#include "browse/browse_folder.h"
#include "collection/designer_reader.h"
#include "collection/sqlite_store.h"
#include "inspect/display_text.h"
#include "inspect/grid_pages.h"
#include "tools/batch_runs.h"
#include "ui/error_boundary.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <QVBoxLayout>

#include <exception>
#include <memory>

namespace strovex {
namespace {

// Counts sort by their value.
QString countKey(int count)
{
    // Counts are padded to ten digits so sorting by text follows their value: 7 becomes
    // "0000000007" and sorts before 12 as "0000000012".
    return QStringLiteral("%1").arg(count, 10, 10, QLatin1Char('0'));
}

QString shownOnOneLine(const QString &text)
{
    return replaceLineBreaks(text, QStringLiteral(" "));
}

RowGridModel<InventoryRow> *labelsModel(QObject *parent)
{
    using Column = RowGridModel<InventoryRow>::Column;
    // A column with an empty third member sorts by its shown text; the count columns sort by
    // countKey instead.
    return new RowGridModel<InventoryRow>(
        {
            Column{{QStringLiteral("Label")}, [](const InventoryRow &r) { return r.path; }, {}},
            Column{{QStringLiteral("Title")}, [](const InventoryRow &r) { return r.title; }, {}},
            Column{{QStringLiteral("Size")}, [](const InventoryRow &r) { return r.size; }, {}},
            Column{{QStringLiteral("Printer")}, [](const InventoryRow &r) { return r.printer; }, {}},
            Column{{QStringLiteral("Objects")}, [](const InventoryRow &r) { return QString::number(r.objects); },
                   [](const InventoryRow &r) { return countKey(r.objects); }},
            Column{{QStringLiteral("Variables")}, [](const InventoryRow &r) { return QString::number(r.variables); },
                   [](const InventoryRow &r) { return countKey(r.variables); }},
            Column{{QStringLiteral("Databases")}, [](const InventoryRow &r) { return QString::number(r.databases); },
                   [](const InventoryRow &r) { return countKey(r.databases); }},
            Column{{QStringLiteral("Functions")}, [](const InventoryRow &r) { return QString::number(r.functions); },
                   [](const InventoryRow &r) { return countKey(r.functions); }},
            Column{{QStringLiteral("Indexed")}, [](const InventoryRow &r) { return indexTimeText(r.indexed); }, {}},
            Column{{QStringLiteral("State")}, [](const InventoryRow &r) { return r.state; }, {}},
        },
        parent);
}

RowGridModel<AnswerRow> *answersModel(QObject *parent)
{
    using Column = RowGridModel<AnswerRow>::Column;
    return new RowGridModel<AnswerRow>(
        {
            Column{{QStringLiteral("Label")}, [](const AnswerRow &r) { return r.path; }, {}},
            Column{{QStringLiteral("Field")}, [](const AnswerRow &r) { return r.field; }, {}},
            Column{{QStringLiteral("Item")}, [](const AnswerRow &r) { return r.item; }, {}},
            Column{{QStringLiteral("Text")}, [](const AnswerRow &r) { return r.text; }, {}},
        },
        parent);
}

RowGridModel<Finding> *findingsModel(QObject *parent)
{
    using Column = RowGridModel<Finding>::Column;
    return new RowGridModel<Finding>(
        {
            // Label first: the check's own order, label by label, rules in their order.
            Column{{QStringLiteral("Label")}, [](const Finding &f) { return f.path; }, {}},
            // Errors first when sorted up, as the severities rank.
            Column{{QStringLiteral("Severity")}, [](const Finding &f) { return severityName(f.severity); },
                   [](const Finding &f) { return QString::number(int(f.severity)); }},
            Column{{QStringLiteral("Rule")}, [](const Finding &f) { return f.rule; }, {}},
            Column{{QStringLiteral("Item")}, [](const Finding &f) { return f.item; }, {}},
            Column{{QStringLiteral("Message")}, [](const Finding &f) { return f.message; }, {}},
        },
        parent);
}

QString labelsCaption(int count)
{
    return count == 1 ? QStringLiteral("1 label:") : QStringLiteral("%1 labels:").arg(count);
}

QString answersCaption(int count)
{
    return count == 1 ? QStringLiteral("1 match:") : QStringLiteral("%1 matches:").arg(count);
}

} // namespace

// A grid as the label pages show theirs (the model's sort rule behind the
// header, Copy, tooltips for cut texts, fitted columns); Enter and a
// double-click open the row's label.
class CollectionGrid : public GridPage {
public:
    CollectionGrid(const char *pageName, const char *captionName, const char *viewName, GridModel *model,
                   std::function<void()> open, QWidget *parent)
        : GridPage(pageName, captionName, "", viewName, model, parent), open_(std::move(open))
    {
        // Single selection keeps currentLabel to one row.
        view()->setSelectionMode(QAbstractItemView::SingleSelection);
        // A double-click and Enter (through openFocusedRow) call the same function; the window
        // passes one already wrapped in runGuarded.
        connect(view(), &QTreeView::doubleClicked, this, [this] { open_(); });
    }
    template<class Row>
    void showRows(RowGridModel<Row> &model, QString (*caption)(int), std::vector<Row> rows)
    {
        showRowsOf(model, caption, std::move(rows), true);
    }

protected:
    bool openFocusedRow() override
    {
        open_();
        return true;
    }

private:
    std::function<void()> open_;
};

namespace {

// The default report chooser: empty when cancelled or when nothing was chosen, otherwise the path
// with native separators.
QString defaultReportFileName(QWidget *parent)
{
    QFileDialog dialog(parent, QStringLiteral("Save report"));
    dialog.setObjectName(QStringLiteral("dlgSaveReport"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("HTML files (*.html)"));
    dialog.setDefaultSuffix(QStringLiteral("html"));
    dialog.selectFile(QStringLiteral("labels-health.html"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return QDir::toNativeSeparators(dialog.selectedFiles().front());
}

} // namespace

TfrmCollection::TfrmCollection(QWidget *parent, Setup setup) : QWidget(parent, Qt::Window), setup_(std::move(setup))
{
    setObjectName(QStringLiteral("frmCollection"));
    setWindowTitle(QStringLiteral("Collection"));
    resize(900, 600);
    // Missing machine-view and report-name functions get defaults, so later calls need not check
    // them; openLabel may still be empty and is checked at the click.
    if (!setup_.machine)
        setup_.machine = nativeMachineView;
    if (!setup_.reportFileName)
        setup_.reportFileName = defaultReportFileName;

    auto *layout = new QVBoxLayout(this);

    auto *foldersCaption = new QLabel(QStringLiteral("Indexed &folders:"), this);
    layout->addWidget(foldersCaption);
    auto *foldersRow = new QHBoxLayout;
    lsbFolders = new QListWidget(this);
    lsbFolders->setObjectName(QStringLiteral("lsbFolders"));
    lsbFolders->setMaximumHeight(90);
    foldersCaption->setBuddy(lsbFolders);
    foldersRow->addWidget(lsbFolders, 1);
    auto *indexColumn = new QVBoxLayout;
    btnIndex = new QPushButton(QStringLiteral("&Index"), this);
    btnIndex->setObjectName(QStringLiteral("btnIndex"));
    btnIndex->setToolTip(QStringLiteral("Index the labels below a folder"));
    indexColumn->addWidget(btnIndex);
    indexColumn->addStretch(1);
    foldersRow->addLayout(indexColumn);
    layout->addLayout(foldersRow);

    // One row, so nothing below moves when a run starts or ends: while
    // indexing how far it is and Stop, otherwise what the last action gave.
    stkRun = new QStackedWidget(this);
    stkRun->setObjectName(QStringLiteral("stkRun"));
    lblStatus = new QLabel(stkRun);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setWordWrap(true);
    lblStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // Page 0 is the status text and page 1 the progress panel; setRunning switches between them.
    stkRun->addWidget(lblStatus);
    auto *runPanel = new QWidget(stkRun);
    auto *runRow = new QHBoxLayout(runPanel);
    runRow->setContentsMargins(0, 0, 0, 0);
    lblProgress = new QLabel(runPanel);
    lblProgress->setObjectName(QStringLiteral("lblProgress"));
    pbIndex = new QProgressBar(runPanel);
    pbIndex->setObjectName(QStringLiteral("pbIndex"));
    btnStop = new QPushButton(QStringLiteral("Stop"), runPanel);
    btnStop->setObjectName(QStringLiteral("btnStop"));
    // Stop does not become the default button, so Enter elsewhere does not stop a run.
    btnStop->setAutoDefault(false);
    runRow->addWidget(lblProgress);
    runRow->addWidget(pbIndex, 1);
    runRow->addWidget(btnStop);
    stkRun->addWidget(runPanel);
    layout->addWidget(stkRun);

    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    const auto open = [this] { runGuarded(this, [this] { btnOpenClick(); }); };
    labels_ = labelsModel(this);
    labelsGrid_ = new CollectionGrid("tsLabels", "lblLabels", "tvLabels", labels_, open, tabs);
    tvLabels = labelsGrid_->view();
    tabs->addTab(labelsGrid_, QStringLiteral("&Labels"));

    auto *questions = new QWidget(tabs);
    questions->setObjectName(QStringLiteral("tsQuestions"));
    auto *questionsLayout = new QVBoxLayout(questions);
    questionsLayout->setContentsMargins(0, 0, 0, 0);
    auto *askRow = new QHBoxLayout;
    askRow->setContentsMargins(9, 9, 9, 0);
    cbField = new QComboBox(questions);
    cbField->setObjectName(QStringLiteral("cbField"));
    // Each item carries its QuestionField as data, which btnFindClick reads back.
    for (const QuestionFieldInfo &info : questionFields())
        cbField->addItem(info.title, int(info.field));
    edtQuestion = new QLineEdit(questions);
    edtQuestion->setObjectName(QStringLiteral("edtQuestion"));
    edtQuestion->setPlaceholderText(QStringLiteral("Name with * and ?, part of a path, or words"));
    btnFind = new QPushButton(QStringLiteral("&Find"), questions);
    btnFind->setObjectName(QStringLiteral("btnFind"));
    askRow->addWidget(cbField);
    askRow->addWidget(edtQuestion, 1);
    askRow->addWidget(btnFind);
    questionsLayout->addLayout(askRow);
    answers_ = answersModel(this);
    answersGrid_ = new CollectionGrid("tsAnswers", "lblAnswers", "tvAnswers", answers_, open, questions);
    tvAnswers = answersGrid_->view();
    lblAnswers = answersGrid_->caption();
    questionsLayout->addWidget(answersGrid_, 1);
    tabs->addTab(questions, QStringLiteral("&Where used"));

    findings_ = findingsModel(this);
    findingsGrid_ = new CollectionGrid("tsFindings", "lblFindings", "tvFindings", findings_, open, tabs);
    tvFindings = findingsGrid_->view();
    lblFindings = findingsGrid_->caption();
    tabs->addTab(findingsGrid_, QStringLiteral("F&indings"));
    layout->addWidget(tabs, 1);

    auto *buttons = new QHBoxLayout;
    btnOpen = new QPushButton(QStringLiteral("&Open"), this);
    btnOpen->setObjectName(QStringLiteral("btnOpen"));
    btnOpen->setToolTip(QStringLiteral("Open the label as a page of the main window"));
    btnSaveReport = new QPushButton(QStringLiteral("&Save report…"), this);
    btnSaveReport->setObjectName(QStringLiteral("btnSaveReport"));
    btnSaveReport->setToolTip(QStringLiteral("Save the health check as one HTML page"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOpen);
    buttons->addWidget(btnSaveReport);
    buttons->addStretch(1);
    buttons->addWidget(btnClose);
    layout->addLayout(buttons);

    BrowseFolder = new TBrowseFolder(this);
    BrowseFolder->setFlags(TBrowseInfoFlag::bfFileSysDirsOnly | TBrowseInfoFlag::bfStatusText);
    BrowseFolder->setShowPathInStatusArea(true);

    // Wraps a member slot so it runs inside the error boundary; Stop and Close are connected
    // unwrapped.
    const auto guarded = [this](void (TfrmCollection::*slot)()) {
        return [this, slot] { runGuarded(this, [this, slot] { (this->*slot)(); }); };
    };
    connect(btnIndex, &QPushButton::clicked, this, guarded(&TfrmCollection::btnIndexClick));
    connect(btnStop, &QPushButton::clicked, this, &TfrmCollection::requestStop);
    connect(btnFind, &QPushButton::clicked, this, guarded(&TfrmCollection::btnFindClick));
    connect(edtQuestion, &QLineEdit::returnPressed, this, guarded(&TfrmCollection::btnFindClick));
    connect(btnOpen, &QPushButton::clicked, this, guarded(&TfrmCollection::btnOpenClick));
    connect(btnSaveReport, &QPushButton::clicked, this, guarded(&TfrmCollection::btnSaveReportClick));
    connect(btnClose, &QPushButton::clicked, this, &QWidget::close);

    // Sets the idle enable state first, then starts the first load.
    setRunning(false);
    runGuarded(this, [this] { refresh(); });
}

TfrmCollection::~TfrmCollection()
{
    // The load posts its result to this window; once joined, nothing is left
    // to arrive (a posted result dies with the window).
    if (loader_.joinable())
        loader_.join();
}

// What a load read from the index, for the window's thread to show.
struct TfrmCollection::Loaded {
    int number = 0;
    QStringList folders; // as the list shows them
    std::vector<InventoryRow> rows;
    CollectionHealth health;
    QString error;            // a damaged or foreign index, named
    std::exception_ptr fault; // anything else: to the window's error boundary
};

void TfrmCollection::refresh()
{
    lsbFolders->clear();
    // The grids and the health are cleared before a load, so nothing stale shows while it reads.
    labelsGrid_->showRows(*labels_, labelsCaption, {});
    findingsGrid_->showRows(*findings_, answersCaption, {});
    health_ = {};
    lblFindings->clear();
    if (loader_.joinable())
        loader_.join(); // an earlier load: its result is dropped below
    // Each load takes a new number; a result with any other number is ignored when it arrives.
    const int number = ++loadNumber_;
    // Without an index file no thread is started and the window shows how to begin.
    if (!QFileInfo::exists(setup_.databasePath)) {
        loading_ = false;
        btnSaveReport->setEnabled(!running_);
        lblStatus->setText(QStringLiteral("No label is indexed yet: \"Index\" reads the labels below a folder."));
        return;
    }
    MachineView machine = setup_.machine(); // here: the platform's services belong to this thread
    // Every label read back and checked takes a while on a large collection
    // (half a second at 10,000 labels): a thread reads, this one shows.
    loader_ = std::thread([this, number, path = setup_.databasePath, machine = std::move(machine)] {
        // Shared so the posted call keeps the result alive after the thread has ended.
        auto loaded = std::make_shared<Loaded>();
        loaded->number = number;
        try {
            SqliteStore store(path, SqliteStore::Mode::Read);
            for (const IndexedFolder &folder : store.folders())
                loaded->folders << shownOnOneLine(folderLine(folder));
            const std::vector<IndexedLabel> labels = store.labels();
            loaded->health = checkCollection(store, labels, machine);
            loaded->rows.reserve(labels.size());
            for (const IndexedLabel &label : labels)
                loaded->rows.push_back(inventoryRow(label));
        } catch (const CollectionError &e) {
            loaded->error = e.message();
        } catch (...) {
            loaded->fault = std::current_exception();
        }
        // Queued with the window as context, so showLoaded runs on the window's thread from its
        // event loop.
        QMetaObject::invokeMethod(
            this, [this, loaded] { runGuarded(this, [&] { showLoaded(*loaded); }); }, Qt::QueuedConnection);
    });
    loading_ = true;
    btnSaveReport->setEnabled(false); // the report needs the findings
    lblFindings->setText(QStringLiteral("Reading the index..."));
}

void TfrmCollection::showLoaded(Loaded &loaded)
{
    if (loaded.number != loadNumber_)
        return; // a later refresh() is on its way
    loading_ = false;
    btnSaveReport->setEnabled(!running_);
    lblFindings->clear();
    // Rethrown inside the runGuarded that wraps the posted call, so it is shown like any other
    // click fault.
    if (loaded.fault)
        std::rethrow_exception(loaded.fault);
    if (!loaded.error.isEmpty()) {
        // A damaged or foreign index is named and left alone; the window stays usable.
        lblStatus->setText(loaded.error);
        return;
    }
    lsbFolders->addItems(loaded.folders);
    health_ = std::move(loaded.health);
    // The count is taken before the rows are moved into the grid.
    const std::size_t count = loaded.rows.size();
    labelsGrid_->showRows(*labels_, labelsCaption, std::move(loaded.rows));
    findingsGrid_->showRows(*findings_, answersCaption, health_.findings);
    // The plural follows the label count: "in 1 label." against "in 3 labels.".
    lblFindings->setText(QStringLiteral("%1 in %2 label%3.")
                             .arg(findingCountsText(health_.findings), QString::number(count),
                                  count == 1 ? QString() : QStringLiteral("s")));
}

void TfrmCollection::btnIndexClick()
{
    // A cancelled folder picker indexes nothing.
    if (!BrowseFolder->Execute())
        return;
    indexFolder(BrowseFolder->Directory());
}

void TfrmCollection::indexFolder(const QString &folder)
{
    // A second run while one works is ignored.
    if (running_)
        return;
    setRunning(true);
    // The run sits inside the error boundary, so setRunning(false) and the reload below are
    // reached even when it throws.
    runGuarded(this, [&] {
        IndexSummary summary;
        try {
            SqliteStore store(setup_.databasePath, SqliteStore::Mode::Write);
            IndexHooks hooks;
            // While searching only a found count is known, hence -1 for the total.
            hooks.searching = [this](int found) {
                // After Stop the progress text keeps its "stopping" suffix instead of being
                // overwritten.
                if (!stopRequested_)
                    lblProgress->setText(indexProgressText(found, -1));
                turn();
            };
            hooks.labelStarted = [this](int done, int total, const QString &) {
                // The bar gets its real range only with the first label; until then setRunning
                // left it busy at 0 to 0.
                pbIndex->setRange(0, total);
                pbIndex->setValue(done);
                if (!stopRequested_)
                    lblProgress->setText(indexProgressText(done + 1, total));
                turn();
            };
            hooks.stopRequested = [this] { return stopRequested_; };
            // The store lives on this stack frame for the whole run, which is why closeEvent
            // defers closing until it ends.
            summary = indexFolders(store, {folder}, designerLabelReader(setup_.designer), hooks);
        } catch (const CollectionError &e) {
            lblStatus->setText(e.message());
            // Returns from the lambda only; the window still leaves the running state below.
            return;
        }
        QString text = indexSummaryText(summary, shownOnOneLine).trimmed();
        // A stop appends the "Stopped by the user" line with the labels read out of those to read.
        if (summary.stopped)
            text += u'\n' + stoppedLine(summary.read, summary.toRead);
        lblStatus->setText(text);
    });
    setRunning(false);
    // Reloads the grids from the index just written.
    runGuarded(this, [this] { refresh(); });
    // A close asked for during the run is carried out now.
    if (closeAfterRun_)
        close();
}

// The designer is called on this thread only (on Windows it belongs to the
// thread that made it); the window gets its turn between labels and folders,
// often enough to answer input at once, seldom enough not to slow the run.
void TfrmCollection::turn()
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The event loop runs at most once every 20 ms; setRunning resets lastTurn_ to 0 so the first
    // call of a run always turns.
    if (now - lastTurn_ < 20)
        return;
    lastTurn_ = now;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TfrmCollection::setRunning(bool on)
{
    running_ = on;
    stopRequested_ = false;
    lastTurn_ = 0;
    // Only Stop takes input while a run works: a second run or a question
    // must not reach the store the run is writing.
    for (QWidget *w : std::initializer_list<QWidget *>{btnIndex, tabs, btnOpen, btnClose, lsbFolders})
        w->setEnabled(!on);
    // Save report also stays off while a load is in progress, since the report needs the findings.
    btnSaveReport->setEnabled(!on && !loading_);
    btnStop->setEnabled(on);
    stkRun->setCurrentIndex(on ? 1 : 0);
    if (on) {
        // A 0 to 0 range shows a busy bar until the totals are known.
        pbIndex->setRange(0, 0);
        lblProgress->clear();
        lblStatus->clear();
        btnStop->setFocus();
    }
}

void TfrmCollection::requestStop()
{
    // Only the first Stop of a run counts; later ones and a Stop when idle do nothing.
    if (!running_ || stopRequested_)
        return;
    stopRequested_ = true;
    btnStop->setEnabled(false);
    lblProgress->setText(lblProgress->text() + QStringLiteral(" - stopping after this label"));
}

void TfrmCollection::closeEvent(QCloseEvent *event)
{
    if (running_) {
        // The run's store is on the stack below: stop after the label in hand, then close.
        requestStop();
        closeAfterRun_ = true;
        // Ignoring the close keeps the window, and the store below, alive; indexFolder closes once
        // the run ends.
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void TfrmCollection::btnFindClick()
{
    const auto field = QuestionField(cbField->currentData().toInt());
    std::vector<AnswerRow> rows;
    try {
        SqliteStore store(setup_.databasePath, SqliteStore::Mode::Read);
        // Each question opens the index for reading only, for that question alone.
        rows = answerQuestion(store, field, edtQuestion->text());
    } catch (const CollectionError &e) {
        // The error replaces the answers caption, and the grid keeps its earlier rows.
        lblAnswers->setText(e.message());
        return;
    }
    answersGrid_->showRows(*answers_, answersCaption, std::move(rows));
}

QString TfrmCollection::currentLabel() const
{
    const QTreeView *views[] = {tvLabels, tvAnswers, tvFindings};
    // The tab index is clamped to 0 to 2 in tab order (Labels, Where used, Findings), so -1 with
    // no tab picks the labels grid.
    const QTreeView *view = views[std::clamp(tabs->currentIndex(), 0, 2)];
    const QModelIndex current = view->currentIndex();
    // With no current row the path is empty, and Open then does nothing.
    if (!current.isValid())
        return {};
    const int row = current.row();
    if (view == tvLabels)
        return labels_->rowAt(row).path;
    if (view == tvAnswers)
        return answers_->rowAt(row).path;
    return findings_->rowAt(row).path;
}

void TfrmCollection::btnOpenClick()
{
    const QString path = currentLabel();
    if (path.isEmpty() || !setup_.openLabel)
        return;
    setup_.openLabel(path);
}

void TfrmCollection::btnSaveReportClick()
{
    const QString path = setup_.reportFileName(this);
    if (path.isEmpty())
        return;
    // The report is made from the findings of the last completed load.
    saveCheckReportHtml(path, health_);
    lblStatus->setText(QStringLiteral("Report saved to \"%1\".").arg(shownOnOneLine(path)));
}

} // namespace strovex
