#pragma once
// The list box of the batch dialogs that shows the file list and, during and
// after a run, the run's report. A line is never cut without a way to read it:
// the box scrolls sideways and every line's tooltip holds the whole line (and
// the designer's reason where one was given). Lines can be selected several at
// a time; Ctrl+C and the context menu copy them, "Save log…" writes them.

#include "tools/report_sink.h"

#include <QListWidget>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QMenu;

namespace strovex {

class RunLog : public QListWidget {
    Q_OBJECT
public:
    explicit RunLog(QWidget *parent = nullptr);
    ~RunLog() override;

    // Where a run writes its report: these lines.
    ReportSink &report() { return *report_; }

    QStringList lines() const;
    QStringList selectedLines() const; // top to bottom

    // A growing log is laid out again in every turn of the event loop;
    // measuring each line made that quadratic in the run's length. During a
    // run one size serves every line; after it each line gets its own width
    // again, so that the sideways scroll reaches the end of the longest.
    void setRunning(bool on);

    // What "Save log…" asks: the file to write, or empty when cancelled. The
    // default shows a save dialog; tests put a chooser of their own.
    using SaveChooser = std::function<QString(QWidget *parent)>;
    void setSaveChooser(SaveChooser chooser) { saveChooser_ = std::move(chooser); }

    QAction *copyAction() const { return copyAction_; }
    QAction *copyAllAction() const { return copyAllAction_; }
    QAction *saveAction() const { return saveAction_; }
    QMenu *contextMenu() const { return contextMenu_; }

protected:
    bool viewportEvent(QEvent *event) override;

private:
    void copyLines(const QStringList &texts);
    void saveLog();

    std::unique_ptr<ReportSink> report_;
    SaveChooser saveChooser_;
    QAction *copyAction_ = nullptr;
    QAction *copyAllAction_ = nullptr;
    QAction *saveAction_ = nullptr;
    QMenu *contextMenu_ = nullptr;
};

} // namespace strovex
