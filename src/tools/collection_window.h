#pragma once
// Tools > "Collection...": the index the CLI keeps, in a window. The indexed
// folders, "Index" with the folder picker, progress and Stop; the labels, the
// where-used and full-text questions and the health check's findings, each a
// sortable grid; "Open" hands a label to the main window. What is asked and
// shown comes from the collection core; only indexing calls the designer.

#include "automation/designer.h"
#include "collection/collection_answers.h"
#include "collection/questions.h"
#include "inspect/grid_model.h"

#include <QWidget>

#include <functional>
#include <thread>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QProgressBar;
class QStackedWidget;
class QPushButton;
class QTabWidget;
class QTreeView;

namespace strovex {

class TBrowseFolder;
class CollectionGrid;

class TfrmCollection : public QWidget {
    Q_OBJECT
public:
    struct Setup {
        QString databasePath;                    // the index file (the CLI's by default)
        std::function<const QuillApp &()> designer; // asked for the first label that needs reading
        std::function<void(const QString &path)> openLabel;
        std::function<MachineView()> machine;    // what the health check knows of this machine
        // The report's file name; empty when cancelled. Empty: a save dialog.
        std::function<QString(QWidget *parent)> reportFileName;
    };
    TfrmCollection(QWidget *parent, Setup setup);
    ~TfrmCollection() override;

    TBrowseFolder *browseFolder() const { return BrowseFolder; }
    bool running() const { return running_; }

    // Indexes `folder` (what "Index..." does once a folder is picked), then shows the index again.
    void indexFolder(const QString &folder);
    // Reads the index again into the folders, labels and findings, on a thread
    // of its own: the window answers meanwhile. loading() until they show.
    void refresh();
    bool loading() const { return loading_; }
    void requestStop();
    // The path of the current row of the visible grid; empty without one.
    QString currentLabel() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void btnIndexClick();
    void btnFindClick();
    void btnOpenClick();
    void btnSaveReportClick();
    void setRunning(bool on);
    void turn();
    struct Loaded;
    void showLoaded(Loaded &loaded);

    Setup setup_;
    CollectionHealth health_;
    bool running_ = false;
    bool stopRequested_ = false;
    bool closeAfterRun_ = false;
    qint64 lastTurn_ = 0;
    bool loading_ = false;
    int loadNumber_ = 0;   // the latest refresh(); an older load's result is dropped
    std::thread loader_;   // touches only the index file; joined before the next load and on closing

    QListWidget *lsbFolders = nullptr;
    QPushButton *btnIndex = nullptr;
    QProgressBar *pbIndex = nullptr;
    QLabel *lblProgress = nullptr;
    QPushButton *btnStop = nullptr;
    QLabel *lblStatus = nullptr;
    QStackedWidget *stkRun = nullptr;
    QTabWidget *tabs = nullptr;
    QTreeView *tvLabels = nullptr;
    QComboBox *cbField = nullptr;
    QLineEdit *edtQuestion = nullptr;
    QPushButton *btnFind = nullptr;
    QLabel *lblAnswers = nullptr; // how many matches, or why there is no answer
    QTreeView *tvAnswers = nullptr;
    QLabel *lblFindings = nullptr;
    QTreeView *tvFindings = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnSaveReport = nullptr;
    QPushButton *btnClose = nullptr;
    CollectionGrid *labelsGrid_ = nullptr;
    CollectionGrid *answersGrid_ = nullptr;
    CollectionGrid *findingsGrid_ = nullptr;
    RowGridModel<InventoryRow> *labels_ = nullptr;
    RowGridModel<AnswerRow> *answers_ = nullptr;
    RowGridModel<Finding> *findings_ = nullptr;
    TBrowseFolder *BrowseFolder = nullptr;
};

} // namespace strovex
