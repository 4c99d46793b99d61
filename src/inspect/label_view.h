#pragma once
// One page of the main window: a label opened through the designer, its
// information pages and its preview. The view holds the label's handles from
// a successful LoadLabel until ReleaseLabel or its destruction; its pages show
// what readLabelContents read, nothing else.

#include "automation/designer.h"
#include "inspect/label_contents.h"

#include <QSize>

#include <functional>
#include <optional>
#include <QStringList>
#include <QWidget>

class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QStackedWidget;
class QFrame;
class QTimer;

namespace strovex {

class LabelInfoPage;
class ObjectsPage;
class VariablesPage;
class DatabasesPage;
class FunctionsPage;
class GridPage;

class TLabelInfo : public QWidget {
    Q_OBJECT
public:
    explicit TLabelInfo(QWidget *parent = nullptr);
    ~TLabelInfo() override;

    // The page stack's smallest size; the pages scroll below their own.
    static constexpr QSize kMinimumPageSize{200, 160};
    // The "Information type" list's width when the view opens.
    static constexpr int kInfoTypeWidth = 185;

    // Opens `path` through `connection` and fills every page. False (after the
    // failure message was shown) when the designer returned no label; a failed
    // designer call while reading throws, and the pages read so far are shown.
    bool LoadLabel(const QuillApp &connection, const QString &path);
    void ReleaseLabel();
    void RefreshPreview();
    // A resize draws the preview once the size has held this long, and only
    // when it differs from the picture's: dragging a window's edge asks the
    // designer once, for the size it ends at.
    static constexpr int kPreviewResizeDelayMs = 150;
    // Ctrl+T: shows "Opened in:" with the open time for this page only.
    void RevealOpenTime();

    // The opened label, for the generators; empty after ReleaseLabel.
    const LabelHandles &handles() const { return handles_; }
    const IQuillmark &FLabel() const { return handles_.FLabel; }
    const QString &FFileName() const { return fileName_; }

    int currentPageIndex() const;
    // Selects the information type `index` ("Preview" 0 ... "Dependant Files" 7).
    void showInfoType(int index);
    // Shows `page` (the Objects or Variables page) with row `row` of its
    // display order selected, current and in sight; no row when -1.
    void showGridRow(GridPage *page, int row);

    // The bar over the page that offers to load the label again once its
    // file changed on disk; hidden until offerReload, hidden again by a load.
    QWidget *reloadBar() const { return barReload_; }
    void offerReload();

    // The preview's context menu: "Copy picture" and "Save picture...".
    QMenu *previewMenu() const { return pmPreview_; }
    // Puts the picture shown on the clipboard; nothing without one.
    void copyPicture() const;
    // Writes the picture shown to `path` as PNG, in one go; throws FileError
    // when `path` is one of the open labels or cannot be written, and when no
    // picture is shown.
    void savePicture(const QString &path) const;
    // The label files open in the window, which no picture may replace; the
    // view's own label when unset.
    void setOpenLabelFiles(std::function<QStringList()> files) { openLabelFiles_ = std::move(files); }

    // The information pages, for what reads their rows (search, export).
    ObjectsPage *objectsPage() const { return objectsPage_; }
    VariablesPage *variablesPage() const { return variablesPage_; }

signals:
    // A load that lasts more than a moment: which page it is filling now
    // ("Loading box.lbl: Objects"). The window repaints after each.
    void loadStatusChanged(const QString &step);
    // "Reload" on the reload bar.
    void reloadRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The parts read in whole, and the one whose reading failed (`failed`)
    // with what was read of it; the parts after it are left as they were.
    void showContents(LabelContents &&contents, std::optional<LabelPart> failed);
    void showPage(int index);
    void refreshPreviewAfterResize();
    QSize previewPixelSize() const;
    void askSavePicture();

    LabelHandles handles_;
    QString fileName_;
    // The preview failure last reported, until a picture is drawn again.
    QString previewFailure_;
    // The size in device pixels of the picture shown; empty when none is.
    QSize previewDrawnSize_;
    QTimer *previewTimer_ = nullptr;
    bool loading_ = false;

    QListWidget *tlsbInfoType_ = nullptr;
    QStackedWidget *tpgcInfo_ = nullptr;
    QFrame *pnlPreview_ = nullptr;
    QLabel *imgLabelPreview_ = nullptr;
    QMenu *pmPreview_ = nullptr;
    QWidget *barReload_ = nullptr;
    std::function<QStringList()> openLabelFiles_;
    QListWidget *tlsbFonts_ = nullptr;
    QListWidget *tlsbFiles_ = nullptr;
    LabelInfoPage *labelInfoPage_ = nullptr;
    ObjectsPage *objectsPage_ = nullptr;
    VariablesPage *variablesPage_ = nullptr;
    DatabasesPage *databasesPage_ = nullptr;
    FunctionsPage *functionsPage_ = nullptr;
};

} // namespace strovex
