/*
 * Shows a run's report in the list widget itself. ListBoxReport writes each report entry as one
 * row and keeps the designer's reason in that row's tooltip. viewportEvent then shows that reason
 * under the whole line. RunLog puts copy, copy-all and save actions in a context menu whose
 * entries are enabled only when there is something to act on. Saving goes through a replaceable
 * chooser and writes the lines as logFileBytes gives them. setRunning switches between one row
 * size for all rows during a run and per-row widths after it.
 */
#include "tools/run_log.h"

#include "inspect/display_text.h"
#include "platform/files.h"
#include "tools/run_summary.h"
#include "ui/error_boundary.h"

#include <QAction>
#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHelpEvent>
#include <QMenu>
#include <QTextDocument>
#include <QToolTip>

#include <algorithm>

namespace strovex {
namespace {

// The report goes straight into the list box that shows the files.
class ListBoxReport : public ReportSink {
public:
    explicit ListBoxReport(QListWidget *box) : box_(box) {}
    void reset(const QStringList &lines) override
    {
        box_->clear();
        // No row is the latest after a reset. A reason arriving before the next line finds no item
        // at -1 and is dropped.
        last_ = -1;
        for (const QString &line : lines)
            box_->addItem(oneRow(line));
    }
    // One entry is one row: a designer's text may hold line breaks.
    void setLine(int index, const QString &text) override
    {
        box_->item(index)->setText(oneRow(text));
        // A rewritten row becomes the one a following reason attaches to.
        last_ = index;
    }
    void append(const QString &text) override
    {
        box_->addItem(oneRow(text));
        last_ = box_->count() - 1;
        box_->scrollToBottom(); // the newest line in sight, also once the run is over
    }
    // The designer's reason is kept with the line, where its line breaks may stay.
    void reason(const QString &, const QString &text) override
    {
        if (QListWidgetItem *item = box_->item(last_))
            item->setToolTip(QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
    }

private:
    static QString oneRow(const QString &text) { return replaceLineBreaks(text, QStringLiteral(" ")); }
    QListWidget *box_;
    int last_ = -1;
};

} // namespace

// The sink keeps a plain pointer to this widget. Owning the sink through report_ makes it live
// exactly as long as the widget.
RunLog::RunLog(QWidget *parent) : QListWidget(parent), report_(std::make_unique<ListBoxReport>(this))
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // No elision and no word wrap, together with the sideways scroll bar, keep every line whole on
    // one row.
    setTextElideMode(Qt::ElideNone);
    setWordWrap(false);

    copyAction_ = new QAction(QStringLiteral("Copy"), this);
    copyAction_->setObjectName(QStringLiteral("actLogCopy"));
    copyAction_->setShortcut(QKeySequence::Copy);
    // With a widget context, Ctrl+C copies log lines only while the log has the focus, and does
    // not take Copy from the dialog's other fields.
    copyAction_->setShortcutContext(Qt::WidgetShortcut);
    connect(copyAction_, &QAction::triggered, this, [this] { copyLines(selectedLines()); });
    copyAllAction_ = new QAction(QStringLiteral("Copy all"), this);
    copyAllAction_->setObjectName(QStringLiteral("actLogCopyAll"));
    connect(copyAllAction_, &QAction::triggered, this, [this] { copyLines(lines()); });
    saveAction_ = new QAction(QStringLiteral("Save log…"), this);
    saveAction_->setObjectName(QStringLiteral("actLogSave"));
    // Saving writes a file, so it runs under runGuarded; copying does not.
    connect(saveAction_, &QAction::triggered, this, [this] { runGuarded(this, [this] { saveLog(); }); });
    // Only Copy is added to the widget, which is what makes its shortcut work. Copy all and Save
    // are reached through the menu.
    addAction(copyAction_);

    contextMenu_ = new QMenu(this);
    contextMenu_->addAction(copyAction_);
    contextMenu_->addAction(copyAllAction_);
    contextMenu_->addSeparator();
    contextMenu_->addAction(saveAction_);
    // A custom menu lets the lambda below set each action's enabled state at the moment the menu
    // opens.
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        copyAction_->setEnabled(!selectedItems().isEmpty());
        copyAllAction_->setEnabled(count() > 0);
        saveAction_->setEnabled(count() > 0);
        // The position arrives in viewport coordinates, so it is mapped from the viewport, not
        // from the widget.
        contextMenu_->popup(viewport()->mapToGlobal(pos));
    });

    // The default chooser, replaced by setSaveChooser. Names typed without a suffix get ".txt". A
    // cancel or an empty selection gives an empty path, which saveLog takes as nothing to write.
    saveChooser_ = [](QWidget *parent) {
        QFileDialog dialog(parent);
        dialog.setObjectName(QStringLiteral("SaveLogDialog"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
        dialog.setDefaultSuffix(QStringLiteral("txt"));
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    };
}

RunLog::~RunLog() = default;

QStringList RunLog::lines() const
{
    QStringList texts;
    for (int i = 0; i < count(); ++i)
        texts << item(i)->text();
    return texts;
}

QStringList RunLog::selectedLines() const
{
    QList<int> rows;
    for (const QModelIndex &index : selectionModel()->selectedIndexes())
        rows << index.row();
    // Indexes come in selection order. Sorting makes rows clicked as 5 and then 2 copy as 2, 5.
    std::sort(rows.begin(), rows.end());
    QStringList texts;
    for (int row : rows)
        texts << item(row)->text();
    return texts;
}

void RunLog::setRunning(bool on)
{
    // With uniform sizes the view measures only one row. Turning them off and laying the items out
    // again measures every row, so the sideways scroll reaches the end of the longest.
    setUniformItemSizes(on);
    if (!on)
        doItemsLayout();
}

bool RunLog::viewportEvent(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QListWidget::viewportEvent(event);
    const auto *help = static_cast<QHelpEvent *>(event);
    const QListWidgetItem *line = itemAt(help->pos());
    // Over empty space or an empty line, any tooltip left from another line is hidden. The event
    // is accepted so the base class does not show a row's reason on its own.
    if (!line || line->text().isEmpty()) {
        QToolTip::hideText();
        return true;
    }
    // The whole line on one row, then the designer's reason as it gave it.
    QString tip = QStringLiteral("<p style='white-space:pre'>%1</p>").arg(line->text().toHtmlEscaped());
    if (const QString reason = line->toolTip(); !reason.isEmpty())
        tip += Qt::convertFromPlainText(reason, Qt::WhiteSpaceNormal);
    // Passing the row's rectangle makes the tip go when the mouse leaves that row, so the next
    // line gets its own tip.
    QToolTip::showText(help->globalPos(), tip, viewport(), visualItemRect(line));
    return true;
}

void RunLog::copyLines(const QStringList &texts)
{
    // An empty list leaves the clipboard as it was. Lines are joined with LF and get no trailing
    // break.
    if (!texts.isEmpty())
        QGuiApplication::clipboard()->setText(texts.join(u'\n'));
}

void RunLog::saveLog()
{
    const QString path = saveChooser_(this);
    if (path.isEmpty())
        return;
    // The log is written as UTF-8, with each line ended by CR LF.
    writeFileAtomically(path, logFileBytes(lines()));
}

} // namespace strovex
