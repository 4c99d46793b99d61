/*
 * A dialog shell for batch tools that run over a list of label files: the constructor builds the
 * file list with its "+" and "++" buttons, an empty parameter area that addParameterRow and
 * addPathRow fill, a hidden run panel and the Run and Close buttons. runWithProgress drives one
 * run: it asks readyToRun, shuts the other controls through setRunning, calls runClicked, then
 * writes the summary, closes the journal and reopens lent labels in that order. The hooks from
 * runHooks, or from changingRunHooks for tools that save labels, carry the label counter, the
 * tally and the Stop flag into the run and give the event loop a turn between labels. offerJournal
 * adds the journal box whose journal lets undoLastRun restore the last run's labels.
 */
#include "tools/batch_dialog.h"

#include "browse/browse_folder.h"
#include "inspect/display_text.h"
#include "journal/run_journal.h"
#include "journal/undo.h"
#include "tools/find_files.h"
#include "tools/run_log.h"
#include "ui/error_boundary.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace strovex {
namespace {

// A panel of one line: a text that takes the room there is, and a button.
QWidget *textAndButtonRow(QWidget *parent, const QString &name, QLabel *text, QPushButton *button)
{
    auto *panel = new QWidget(parent);
    panel->setObjectName(name);
    auto *row = new QHBoxLayout(panel);
    row->setContentsMargins(0, 0, 0, 0);
    // Text and button may be made without a parent; they are reparented here into the panel.
    text->setParent(panel);
    button->setParent(panel);
    // Not auto-default, so Enter still goes to the dialog's default Run button.
    button->setAutoDefault(false);
    row->addWidget(text, 1);
    row->addWidget(button);
    return panel;
}

// The "++" search's window: shown once a search lasts more than a moment,
// with the folders read and the files found so far, and Stop. Modal, so the
// dialog behind it takes no input while the search gets the event loop's turns.
class SearchProgress {
public:
    explicit SearchProgress(QWidget *parent) : parent_(parent) { clock_.start(); }

    // Returns whether the search may go on: true while no window is shown, else true until Stop is
    // pressed.
    bool update(int folders, int found)
    {
        // A quick search never shows the window: a call at 100 ms returns true and does nothing
        // else.
        if (clock_.elapsed() < kShowAfterMs)
            return true;
        if (!window_) {
            window_ = std::make_unique<QProgressDialog>(parent_);
            window_->setObjectName(QStringLiteral("dlgSearchProgress"));
            window_->setWindowTitle(QStringLiteral("Searching for labels"));
            window_->setCancelButtonText(QStringLiteral("Stop"));
            // A range of 0 to 0 shows a busy indicator instead of a percentage, since the number
            // of folders is not known ahead.
            window_->setRange(0, 0);
            window_->setMinimumDuration(0);
            window_->setWindowModality(Qt::WindowModal);
            // Neither closes nor resets by itself; the window goes away only when this object is
            // destroyed.
            window_->setAutoClose(false);
            window_->setAutoReset(false);
            window_->show();
            sinceTurn_.start();
        } else if (sinceTurn_.elapsed() < kTurnEveryMs) {
            return !window_->wasCanceled();
        }
        window_->setLabelText(QStringLiteral("Folders searched: %1\nLabels found: %2").arg(folders).arg(found));
        // This turn is what lets a click on Stop reach the window during the search.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        sinceTurn_.restart();
        return !window_->wasCanceled();
    }

private:
    static constexpr qint64 kShowAfterMs = 400;
    static constexpr qint64 kTurnEveryMs = 30;
    QWidget *parent_;
    QElapsedTimer clock_;
    QElapsedTimer sinceTurn_;
    std::unique_ptr<QProgressDialog> window_;
};

} // namespace

BatchDialog::BatchDialog(QWidget *parent, const QuillApp &connection, const BatchDialogSetup &setup)
    : QDialog(parent), connection_(connection), summaryShown_(setup.summary)
{
    setWindowTitle(setup.caption);
    setMinimumSize(setup.minimumSize);
    resize(setup.minimumSize);

    auto *layout = new QVBoxLayout(this);
    // Stays empty here; the tool's own rows are added later through addParameterRow and
    // addPathRow.
    parameters_ = new QVBoxLayout;
    layout->addLayout(parameters_);

    lsbFiles = new RunLog(this);
    lsbFiles->setObjectName(QStringLiteral("lsbFiles"));
    auto *labelsCaption = new QLabel(QStringLiteral("&Labels:"), this);
    labelsCaption->setBuddy(lsbFiles);
    layout->addWidget(labelsCaption);

    auto *listRow = new QHBoxLayout;
    listRow->addWidget(lsbFiles, 1);
    auto *addButtons = new QVBoxLayout;
    sbAddFiles = new QToolButton(this);
    sbAddFiles->setObjectName(QStringLiteral("sbAddFiles"));
    sbAddFiles->setText(QStringLiteral("+"));
    sbAddFiles->setToolTip(setup.addFilesHint);
    sbAddFilesFromFolders = new QToolButton(this);
    sbAddFilesFromFolders->setObjectName(QStringLiteral("sbAddFilesFromFolders"));
    sbAddFilesFromFolders->setText(QStringLiteral("++"));
    sbAddFilesFromFolders->setToolTip(setup.addFilesFromFoldersHint);
    addButtons->addWidget(sbAddFiles);
    addButtons->addWidget(sbAddFilesFromFolders);
    addButtons->addStretch(1);
    listRow->addLayout(addButtons);
    layout->addLayout(listRow, 1);
    // Under the report, while a run works: which label of how many, and Stop.
    // After it, in the same place: how its labels ended, and how long it took.
    summaryLine_ = new QLabel;
    // Selectable so that the summary of a finished run can be copied.
    summaryLine_->setObjectName(QStringLiteral("lblProgress"));
    summaryLine_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    stopButton_ = new QPushButton(QStringLiteral("Stop"));
    stopButton_->setObjectName(QStringLiteral("btnStop"));
    runPanel_ = textAndButtonRow(this, QStringLiteral("pnlRun"), summaryLine_, stopButton_);
    runPanel_->hide();
    layout->addWidget(runPanel_);

    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    layout->addWidget(line);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    // For the tools that change labels: whether the last run can be undone,
    // and its Undo (placed by offerJournal()).
    journalLine_ = new QLabel;
    journalLine_->setObjectName(QStringLiteral("lblJournal"));
    journalLine_->setWordWrap(true);
    undoButton_ = new QPushButton(QStringLiteral("Undo this run"));
    undoButton_->setObjectName(QStringLiteral("btnUndoRun"));
    undoButton_->setEnabled(false);
    // Created hidden and outside the layout: only offerJournal puts it, and the journal box, in
    // place.
    journalPanel_ = textAndButtonRow(this, QStringLiteral("pnlJournal"), journalLine_, undoButton_);
    journalPanel_->hide();
    runButton_ = new QPushButton(setup.runButtonText, this);
    runButton_->setObjectName(setup.runButtonName);
    // Run is the default button but starts disabled; applyRunButtonRule enables it once the list
    // has files.
    runButton_->setDefault(true);
    runButton_->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Close"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    buttons->addWidget(runButton_);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);

    // The file dialog is made on first use and then kept, so it is reused by later clicks; a
    // cancelled dialog gives nullopt, which leaves the list unchanged.
    chooser_ = [this](QWidget *) -> std::optional<QStringList> {
        if (!odFiles) {
            odFiles = new QFileDialog(this);
            odFiles->setObjectName(QStringLiteral("odFiles"));
            odFiles->setNameFilter(QStringLiteral("Label files (*.lbl)"));
            odFiles->setDefaultSuffix(QStringLiteral("lbl"));
            odFiles->setFileMode(QFileDialog::ExistingFiles);
            odFiles->setAcceptMode(QFileDialog::AcceptOpen);
            odFiles->setSizeGripEnabled(true);
        }
        if (odFiles->exec() != QDialog::Accepted)
            return std::nullopt;
        QStringList selected;
        for (const QString &file : odFiles->selectedFiles())
            selected << QDir::toNativeSeparators(file);
        return selected;
    };

    BrowseFolder = new TBrowseFolder(this);
    BrowseFolder->setFlags(TBrowseInfoFlag::bfFileSysDirsOnly | TBrowseInfoFlag::bfStatusText);
    BrowseFolder->setShowPathInStatusArea(true);

    connect(sbAddFiles, &QToolButton::clicked, this, &BatchDialog::sbAddFilesClick);
    connect(sbAddFilesFromFolders, &QToolButton::clicked, this, &BatchDialog::sbAddFilesFromFoldersClick);
    connect(runButton_, &QPushButton::clicked, this, &BatchDialog::runWithProgress);
    connect(stopButton_, &QPushButton::clicked, this, &BatchDialog::requestStop);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(undoButton_, &QPushButton::clicked, this, &BatchDialog::undoLastRun);
    // offerJournal inserts relative to the end of this layout, so the last two items must stay the
    // line and the button row.
    layoutForJournal_ = layout;
}

BatchDialog::~BatchDialog() = default;

void BatchDialog::runWithProgress()
{
    // A click delivered during a run's event turns must not start a second run inside the first.
    if (running_)
        return;
    bool ready = false;
    runGuarded(this, [this, &ready] { ready = readyToRun(); });
    if (!ready)
        return;
    // Saved now because setRunning(true) clears the summary line.
    const QString lastSummary = summaryLine_->text();
    setRunning(true);
    lastRunId_.clear();
    undoButton_->setEnabled(false);
    journalLine_->clear();
    runStarted_ = false;
    tally_ = RunTally{};
    // The count of listed labels, read by runSummary; runClicked may set it again through its
    // hooks' tally.
    tally_.listed = int(files_.size());
    QElapsedTimer clock;
    clock.start();
    runGuarded(this, [this] { runClicked(); });
    // A click that started no run (a parameter refused) keeps the last summary.
    if (!runStarted_)
        summaryLine_->setText(lastSummary);
    else if (summaryShown_)
        summaryLine_->setText(runSummary(tally_, clock.elapsed()));
    else
        summaryLine_->clear();
    // The journal is closed before lastRunId_ is read below, since endJournal is what sets it for
    // a run that saved labels.
    runGuarded(this, [this] { endJournal(); });
    // Reopens any labels lent by changingRunHooks, after the run is done with them.
    runGuarded(this, [this] { takeBackOpenLabels(); });
    // Comes after the summary is written, since leaving the running state shows the run panel only
    // when the summary line has text.
    setRunning(false);
    undoButton_->setEnabled(!lastRunId_.isEmpty());
    // Set by reject when asked to close mid-run; the close happens only here, once the run has
    // ended.
    if (closeAfterRun_) {
        closeAfterRun_ = false;
        QDialog::reject();
    }
}

void BatchDialog::setRunning(bool on)
{
    running_ = on;
    // Cleared on both edges, so a Stop from one run never carries over into the next.
    stopRequested_ = false;
    if (on) {
        // Everything but Stop is shut while the event loop gets its turns
        // between labels: a second run, a new file list or a changed
        // parameter must not reach the run in hand.
        disabledForRun_.clear();
        // Only controls enabled now are recorded, so restoring them later leaves ones a tool had
        // disabled still disabled; runPanel_ is skipped because it holds Stop.
        for (QWidget *child : findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child != runPanel_ && child->isEnabled()) {
                child->setEnabled(false);
                disabledForRun_.push_back(child);
            }
        }
        lsbFiles->setRunning(true);
        summaryLine_->clear();
        stopButton_->setEnabled(true);
        stopButton_->show();
        runPanel_->show();
        stopButton_->setFocus();
    } else {
        for (QWidget *child : disabledForRun_)
            child->setEnabled(true);
        disabledForRun_.clear();
        stopButton_->hide();
        // The panel stays in view only when a summary was written for the run.
        runPanel_->setVisible(!summaryLine_->text().isEmpty());
        lsbFiles->setRunning(false);
        // A one-shot request: it applies to the run just ended and is then forgotten.
        if (runButtonOffAfterRun_)
            runButton_->setEnabled(false);
        runButtonOffAfterRun_ = false;
    }
}

ReportSink &BatchDialog::report()
{
    return lsbFiles->report();
}

void BatchDialog::keepRunButtonOffAfterRun()
{
    // Consumed by setRunning(false) at the end of the next run, which then leaves Run disabled.
    runButtonOffAfterRun_ = true;
}

void BatchDialog::offerJournal()
{
    // Meant to be called once after construction: with the constructor's six layout items, the box
    // goes in at index 4 and the panel at 5, both just above the line and the button row.
    journalBox_ = new QCheckBox(QStringLiteral("&Keep a journal (undo)"), this);
    journalBox_->setObjectName(QStringLiteral("chkJournal"));
    journalBox_->setChecked(true);
    journalBox_->setToolTip(QStringLiteral("Copy each label before it is saved, so that the run can be undone"));
    // Below the file list, above the line over the buttons; the line on the
    // run's journal in a row of its own, where the whole of it is read.
    layoutForJournal_->insertWidget(layoutForJournal_->count() - 2, journalBox_);
    layoutForJournal_->insertWidget(layoutForJournal_->count() - 2, journalPanel_);
    journalPanel_->show();
}

RunHooks BatchDialog::changingRunHooks(const QString &command, const QStringList &arguments)
{
    changingRun_ = true;
    lendOpenLabels(files_);
    if (!journalBox_ || !journalBox_->isChecked())
        return runHooks();
    journal_ = std::make_unique<RunJournal>(journalFolder(), command, arguments);
    return journalled(runHooks(), *journal_);
}

void BatchDialog::endJournal()
{
    // Both fields are taken and reset first, so every early return below still leaves no journal
    // behind for the next run.
    const bool changing = std::exchange(changingRun_, false);
    const std::unique_ptr<RunJournal> journal = std::move(journal_);
    if (!changing)
        return;
    // A changing run with the journal box unchecked, or with no box offered, ends here with no
    // undo.
    if (!journal) {
        journalLine_->setText(QStringLiteral("No journal was kept: this run cannot be undone."));
        return;
    }
    journal->finish();
    if (journal->manifest().labels.empty()) {
        journalLine_->setText(QStringLiteral("No label was saved: nothing to undo."));
        return;
    }
    // Only a run that saved at least one label becomes undoable; its files are kept so the undo
    // can lend them.
    lastRunId_ = journal->id();
    lastRunFiles_.clear();
    for (const JournalEntry &label : journal->manifest().labels)
        lastRunFiles_ << label.path;
    journalLine_->setText(QStringLiteral("Journal: run %1").arg(lastRunId_));
}

void BatchDialog::undoLastRun()
{
    runGuarded(this, [this] {
        BusyCursor busy;
        // The id is taken and Undo disabled first, so one run is never undone twice.
        const QString id = std::exchange(lastRunId_, QString());
        undoButton_->setEnabled(false);
        lendOpenLabels(lastRunFiles_);
        // Its destructor reopens the lent labels however the lambda is left.
        const struct TakeBack {
            BatchDialog *dialog;
            ~TakeBack() { runGuarded(dialog, [this] { dialog->takeBackOpenLabels(); }); }
        } takeBack{this};
        const UndoResult result = undoRun(journalFolder(), id, {});
        for (const QString &line : result.lines)
            report().append(line);
        const QString summary = restoredLine(result);
        report().append(summary);
        journalLine_->setText(summary);
    });
}

void BatchDialog::lendOpenLabels(const QStringList &files)
{
    // Only one lending at a time: while labels are lent, a later call lends nothing; without a
    // release callback nothing is lent or recorded.
    if (lent_ || !openLabels_.release)
        return;
    lent_ = files;
    openLabels_.release(files);
}

void BatchDialog::takeBackOpenLabels()
{
    // lent_ is reset before reopening, so a second call does nothing.
    const std::optional<QStringList> lent = std::exchange(lent_, std::nullopt);
    if (lent && openLabels_.reopen)
        openLabels_.reopen(*lent);
}

void BatchDialog::requestStop()
{
    if (!running_)
        return;
    // Read by the run through the stopRequested hook, which takes effect between labels.
    stopRequested_ = true;
    stopButton_->setEnabled(false);
    // fileStarted leaves the summary alone once Stop is asked for, so this suffix stays until the
    // run ends.
    summaryLine_->setText(summaryLine_->text() + QStringLiteral(" - stopping after this label"));
}

RunHooks BatchDialog::runHooks()
{
    RunHooks hooks;
    // index is zero-based: index 0 of 12 shows "Label 1 of 12".
    hooks.fileStarted = [this](int index, int total, const QString &) {
        runStarted_ = true;
        if (!stopRequested_)
            summaryLine_->setText(QStringLiteral("Label %1 of %2").arg(index + 1).arg(total));
        // The designer calls stay on this thread (the connection's); the
        // window gets its turn between labels, never inside one.
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    };
    // Labels are counted into tally_ as each one ends, for the summary that runWithProgress
    // writes.
    hooks.stopRequested = [this] { return stopRequested_; };
    hooks.labelDone = [this](LabelOutcome outcome) { tally_.count(outcome); };
    return hooks;
}

void BatchDialog::reject()
{
    if (!running_) {
        QDialog::reject();
        return;
    }
    // Closing mid-run would leave a label half done: stop first, then close.
    const auto answer = QMessageBox::question(this, windowTitle(),
                                              QStringLiteral("A run is working. Stop it after the current label and close?"),
                                              QMessageBox::Yes | QMessageBox::No, QMessageBox::No);
    // Close is disabled during a run by setRunning, so a close mid-run comes here from Escape or
    // the window's close box.
    if (answer == QMessageBox::Yes && running_) {
        requestStop();
        closeAfterRun_ = true;
    }
}

void BatchDialog::addParameterRow(const QString &caption, QWidget *box)
{
    // A caption with an ampersand gives a key that moves focus to its box.
    auto *label = new QLabel(caption, this);
    label->setBuddy(box);
    parameters_->addWidget(label);
    parameters_->addWidget(box);
}

QLineEdit *BatchDialog::addPathRow(const QString &caption, const QString &editName, const QString &browseName)
{
    auto *row = new QWidget(this);
    auto *rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    auto *box = new QLineEdit(row);
    box->setObjectName(editName);
    auto *browse = new QToolButton(row);
    browse->setObjectName(browseName);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(QStringLiteral("Browse for path"));
    rowLayout->addWidget(box, 1);
    rowLayout->addWidget(browse);
    auto *label = new QLabel(caption, this);
    label->setBuddy(box);
    parameters_->addWidget(label);
    parameters_->addWidget(row);
    // The browse button fills its own line edit with the folder chosen.
    connect(browse, &QToolButton::clicked, this, [this, box] { runGuarded(this, [this, box] { browseForPath(box); }); });
    return box;
}

void BatchDialog::showFileList()
{
    lsbFiles->clear();
    lsbFiles->addItems(files_);
}

void BatchDialog::applyRunButtonRule()
{
    // Called after each add click, even a cancelled one, so Run follows the list as shown.
    runButton_->setEnabled(lsbFiles->count() > 0);
}

void BatchDialog::sbAddFilesClick()
{
    runGuarded(this, [this] {
        if (const std::optional<QStringList> selected = chooser_(this)) {
            // The selection replaces the list rather than adding to it.
            files_ = *selected;
            showFileList();
        }
    });
    applyRunButtonRule();
}

void BatchDialog::sbAddFilesFromFoldersClick()
{
    runGuarded(this, [this] {
        if (!BrowseFolder->Execute())
            return;
        BusyCursor busy;
        SearchProgress progress(this);
        FindFilesOptions options;
        // The search stops as soon as the progress window reports Stop.
        options.progress = [&progress](int folders, int found) { return progress.update(folders, found); };
        QStringList skipped;
        // Folders that could not be read are collected and shown in one message once the list is
        // shown.
        options.skipped = [&skipped](const QString &path) { skipped << skippedNameLine(path); };
        if (FindFiles(QStringLiteral("*.lbl"), BrowseFolder->Directory(), options, files_) < 0)
            return; // stopped: the list stays as it was
        showFileList();
        if (!skipped.isEmpty())
            showMessage(this, MessageKind::Error, skipped.join(u'\n'));
    });
    applyRunButtonRule();
}

void BatchDialog::browseForPath(QLineEdit *box)
{
    // An empty box leaves the folder browser where it was; otherwise it starts at the typed path.
    if (!box->text().isEmpty())
        BrowseFolder->setDirectory(box->text());
    if (BrowseFolder->Execute())
        box->setText(BrowseFolder->Directory());
}

} // namespace strovex
