#pragma once
// The main window: the designer connection, one page per opened label, the
// menus, the batch tools and the (hidden until used) search pane.

#include "app/settings_main_form.h"
#include "automation/designer_session.h"
#include "tools/collection_window.h"

#include <QLabel>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <optional>

class QAction;
class QFileDialog;
class QSplitter;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace strovex {

class TLabelInfo;
class LabelFileWatcher;
class BatchDialog;

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    // Finds the designer through designerResolver() (platform/services.h).
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    int FindLabelPage(const QString &path) const;
    void OpenLabelFile(const QString &path);
    // Loads the label of page `index` again through the designer; the page
    // keeps its place and the information type it shows. A label that cannot
    // be opened any more takes its page with it, as a failed open does.
    void reloadPage(int index);
    void ReleaseAllLabels();
    // Files to open once the connection is made (the command line).
    void setStartupFiles(const QStringList &paths) { startupFiles_ = paths; }

    const QuillApp &connection() const { return session_.app(); }
    QTabWidget *pages() const { return PageControl1_; }
    TLabelInfo *activeView() const;
    TLabelInfo *viewAt(int index) const;
    // Opens the paths in order; an error that escapes one file ends the loop.
    void FileOpen1Accept(const QStringList &paths);
    // The drop rule: only the first file counts, and only with a .lbl extension.
    void handleDroppedFiles(const QStringList &paths);
    void updateActions();

    // The one-line input box; nothing when cancelled. Tests put their own in;
    // an empty function brings back the real one.
    using TextInput = std::function<std::optional<QString>(QWidget *parent, const QString &caption, const QString &prompt)>;
    void setTextInput(TextInput input);

    void setVisible(bool visible) override;

    // The Collection window while it is open; its index file (the CLI's unless a test sets one).
    TfrmCollection *collectionWindow() const { return collection_; }
    void setCollectionPath(const QString &path) { collectionPath_ = path; }

protected:
    void showEvent(QShowEvent *event) override;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createMenus();
    void FormShow();
    void applyStoredBounds();
    void storeBounds();
    void fitFrame();
    void closePage(int index);
    void showLoadStatus(const QString &step);
    // LoadLabel under the busy cursor, the load status hidden again after it.
    bool loadInto(TLabelInfo &view, const QString &path);
    void actFileCloseExecute();
    void actFileCloseAllExecute();
    void FileOpen1Execute();
    void actHelpAboutExecute();
    void actSearchFindExecute();
    void actReloadExecute();
    void searchResultActivated(const QTreeWidgetItem *item);
    void labelFileChanged(const QString &path);
    void lendOpenLabels(BatchDialog &dialog);
    template<class Dialog> void runBatchTool();
    QFileDialog *ownSaveDialog(QFileDialog *&dialog, const QString &name);
    void actToolsCreateJobFile();
    void actToolsCreateGraph();
    // Shows `text` in the status bar; nothing for an empty text.
    void showStatus(const QString &text);
    void actToolsSetPrinterExecute();
    void actToolsSetPathsExecute();
    void actToolsSetVariableLengthExecute();
    void actToolsGetVBScriptsExecute();
    void actToolsRunsExecute();
    void actCompareWithExecute();
    void actToolsCollectionExecute();

    DesignerSession session_;
    bool shown_ = false;     // the stored bounds are applied
    bool formShown_ = false; // the first showing's work is started
    bool closed_ = false;
    QSize outerSize_; // the stored outer size, until the frame is known
    QStringList startupFiles_;
    QString lastCommandFileName_; // SaveDialog proposes the name last chosen in it
    SettingsPtr<TMainFormSettings> settings_; // loaded at creation, saved at destruction
    TextInput textInput_;
    QString collectionPath_;

    QTabWidget *PageControl1_ = nullptr;
    QSplitter *Splitter1_ = nullptr;
    // A tree widget, whatever the inherited prefix suggests.
    QTreeWidget *vstSearchResults_ = nullptr;
    QFileDialog *SaveDialog_ = nullptr;
    QFileDialog *SaveDialog2_ = nullptr;
    QLabel *loadStatus_ = nullptr; // made on the first long load
    LabelFileWatcher *watcher_ = nullptr;
    QStringList lentPages_; // the pages whose labels a batch run has borrowed

    QAction *FileOpen1_ = nullptr;
    QAction *actFileClose_ = nullptr;
    QAction *actFileCloseAll_ = nullptr;
    QAction *FileExit1_ = nullptr;
    QAction *actSearchFind_ = nullptr;
    QAction *actReload_ = nullptr;
    QAction *actToolsSetPrinter_ = nullptr;
    QAction *actToolsSetPaths_ = nullptr;
    QAction *actToolsSetVariableLength_ = nullptr;
    QAction *actToolsCreateJobFile_ = nullptr;
    QAction *actToolsCreateGraph_ = nullptr;
    QAction *actToolsGetVBScripts_ = nullptr;
    QAction *actToolsRuns_ = nullptr;
    QAction *actCompareWith_ = nullptr;
    QAction *actToolsCollection_ = nullptr;
    QPointer<TfrmCollection> collection_; // one at a time, non-modal
    QAction *actHelpAbout_ = nullptr;
};

} // namespace strovex
