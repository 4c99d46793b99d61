/*
 * Shows one label as a list of information types beside a stack of pages; the list row picked is
 * the index of the page shown. LoadLabel opens the label through the connection and reads its
 * parts into LabelContents. It shows them, partly if a part fails, then draws the preview and
 * records the open time. The preview is exported by the label handle to a temporary bitmap. A
 * resize redraws it through a single-shot timer, and that redraw is skipped while loading_ is set
 * or when the size already drawn matches. A reload bar appears through offerReload and is hidden
 * again after a successful load.
 */
#include "inspect/label_view.h"

#include "automation/designer_session.h"
#include "inspect/grid_pages.h"
#include "inspect/label_info_page.h"
#include "inspect/load_status.h"
#include "output/label_handles.h"
#include "platform/files.h"
#include "platform/platform_info.h"
#include "ui/error_boundary.h"
#include "ui/save_dialog.h"

#include <QBuffer>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMenu>
#include <QPushButton>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QSplitter>
#include <QStackedWidget>
#include <QScrollArea>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace strovex {
namespace {

// Listed in the order the pages are added to tpgcInfo_, so row n of the list shows page n.
const char *const kInfoTypes[] = {"Preview", "Label Info", "Objects", "Variables",
                                  "Databases", "Functions", "Fonts", "Dependant Files"};

// Removes the preview's temporary file on every path out of RefreshPreview.
struct FileRemover {
    QString path;
    // Runs when RefreshPreview returns or throws.
    ~FileRemover() { QFile::remove(path); }
};

// For example, "labels/box.lbl" and "Objects" give "Loading box.lbl: Objects".
QString loadStep(const QString &path, const QString &page)
{
    return QStringLiteral("Loading %1: %2").arg(QFileInfo(path).fileName(), page);
}

// The caption is buddy to the content, and the content takes all spare height.
QWidget *captionedPage(const QString &objectName, const QString &caption, QWidget *content)
{
    auto *page = new QWidget;
    page->setObjectName(objectName);
    auto *layout = new QVBoxLayout(page);
    auto *label = new QLabel(caption, page);
    label->setBuddy(content);
    layout->addWidget(label);
    layout->addWidget(content, 1);
    return page;
}

// A bar, not a box: the user finishes what they were reading first.
QWidget *makeReloadBar(QWidget *parent, QPushButton *&reload)
{
    auto *bar = new QFrame(parent);
    bar->setObjectName(QStringLiteral("barReload"));
    bar->setFrameShape(QFrame::StyledPanel);
    bar->setAutoFillBackground(true);
    bar->setBackgroundRole(QPalette::ToolTipBase);
    bar->setForegroundRole(QPalette::ToolTipText);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(6, 2, 2, 2);
    auto *text = new QLabel(QStringLiteral("The label file has changed on disk."), bar);
    text->setObjectName(QStringLiteral("lblReload"));
    text->setForegroundRole(QPalette::ToolTipText);
    // Handed back through the reference so that the caller connects the button's click.
    reload = new QPushButton(QStringLiteral("Reload"), bar);
    reload->setObjectName(QStringLiteral("btnReload"));
    layout->addWidget(text, 1);
    layout->addWidget(reload);
    // Hidden until offerReload shows it.
    bar->hide();
    return bar;
}

} // namespace

TLabelInfo::TLabelInfo(QWidget *parent) : QWidget(parent)
{
    auto *outer = new QVBoxLayout(this);
    QPushButton *reload = nullptr;
    barReload_ = makeReloadBar(this, reload);
    connect(reload, &QPushButton::clicked, this, &TLabelInfo::reloadRequested);
    outer->addWidget(barReload_);
    // The list beside the pages can be made narrower, giving the pages room
    // on a small screen, or wider; it starts 185 pixels wide.
    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splInfoType"));
    splitter->setChildrenCollapsible(false);
    outer->addWidget(splitter, 1);

    auto *left = new QWidget(splitter);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *infoCaption = new QLabel(QStringLiteral("&Information type:"), left);
    tlsbInfoType_ = new QListWidget(left);
    tlsbInfoType_->setObjectName(QStringLiteral("tlsbInfoType"));
    for (const char *type : kInfoTypes)
        tlsbInfoType_->addItem(QString::fromLatin1(type));
    infoCaption->setBuddy(tlsbInfoType_);
    leftLayout->addWidget(infoCaption);
    leftLayout->addWidget(tlsbInfoType_, 1);
    // The list is never narrower than its longest entry plus its frame.
    left->setMinimumWidth(tlsbInfoType_->sizeHintForColumn(0) + 2 * tlsbInfoType_->frameWidth());
    splitter->addWidget(left);

    tpgcInfo_ = new QStackedWidget(splitter);
    tpgcInfo_->setObjectName(QStringLiteral("tpgcInfo"));
    // Small, so that a label's pages never make the window grow by itself
    // nor leave the search pane no room; what does not fit scrolls.
    tpgcInfo_->setMinimumSize(kMinimumPageSize);
    splitter->addWidget(tpgcInfo_);
    splitter->setStretchFactor(0, 0);
    splitter->setStretchFactor(1, 1);
    // width() may still be small at construction, so the page part gets at least its minimum
    // width.
    splitter->setSizes({kInfoTypeWidth, std::max(kMinimumPageSize.width(), width() - kInfoTypeWidth)});

    // Page 0: the preview picture inside a sunken panel.
    auto *previewPage = new QWidget;
    previewPage->setObjectName(QStringLiteral("tbsPreview"));
    auto *previewLayout = new QVBoxLayout(previewPage);
    pnlPreview_ = new QFrame(previewPage);
    pnlPreview_->setObjectName(QStringLiteral("pnlPreview"));
    pnlPreview_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    auto *panelLayout = new QVBoxLayout(pnlPreview_);
    panelLayout->setContentsMargins(1, 1, 1, 1);
    imgLabelPreview_ = new QLabel(pnlPreview_);
    imgLabelPreview_->setObjectName(QStringLiteral("imgLabelPreview"));
    // With an Ignored policy, the pixmap's size never drives the layout; the label follows the
    // panel instead.
    imgLabelPreview_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    imgLabelPreview_->setAlignment(Qt::AlignCenter);
    panelLayout->addWidget(imgLabelPreview_);
    previewLayout->addWidget(pnlPreview_);
    // The filter sees the label's resizes and restarts the preview timer.
    imgLabelPreview_->installEventFilter(this);
    // Focusable, so that the keyboard reaches its context menu too.
    imgLabelPreview_->setFocusPolicy(Qt::StrongFocus);
    pmPreview_ = new QMenu(this);
    pmPreview_->setObjectName(QStringLiteral("pmPreview"));
    QAction *copyPicture = pmPreview_->addAction(QStringLiteral("Copy picture"));
    copyPicture->setObjectName(QStringLiteral("actCopyPicture"));
    connect(copyPicture, &QAction::triggered, this, &TLabelInfo::copyPicture);
    QAction *savePicture = pmPreview_->addAction(QStringLiteral("Save picture..."));
    savePicture->setObjectName(QStringLiteral("actSavePicture"));
    connect(savePicture, &QAction::triggered, this, [this] { runGuarded(this, [this] { askSavePicture(); }); });
    // Both entries are enabled only while a picture is shown.
    connect(pmPreview_, &QMenu::aboutToShow, this, [this, copyPicture, savePicture] {
        const bool picture = !imgLabelPreview_->pixmap().isNull();
        copyPicture->setEnabled(picture);
        savePicture->setEnabled(picture);
    });
    imgLabelPreview_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(imgLabelPreview_, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { pmPreview_->popup(imgLabelPreview_->mapToGlobal(pos)); });
    tpgcInfo_->addWidget(previewPage);
    previewTimer_ = new QTimer(this);
    previewTimer_->setObjectName(QStringLiteral("tmrPreview"));
    previewTimer_->setSingleShot(true);
    previewTimer_->setInterval(kPreviewResizeDelayMs);
    // Each resize restarts the single-shot timer, so the redraw happens once the resizing has
    // paused for the interval.
    connect(previewTimer_, &QTimer::timeout, this, &TLabelInfo::refreshPreviewAfterResize);

    // Page 1: label information, with the open time hidden until revealed; pages 2 to 5: the grids.
    labelInfoPage_ = new LabelInfoPage;
    objectsPage_ = new ObjectsPage;
    variablesPage_ = new VariablesPage;
    databasesPage_ = new DatabasesPage;
    functionsPage_ = new FunctionsPage;
    // The information page's fields need more room than the smallest window
    // gives: the page scrolls there instead of being squeezed.
    auto *labelInfoScroll = new QScrollArea;
    // The scroll area takes over the page's object name, and the page gets a new one.
    labelInfoScroll->setObjectName(labelInfoPage_->objectName());
    labelInfoPage_->setObjectName(QStringLiteral("pnlLabelInfo"));
    labelInfoScroll->setFrameShape(QFrame::NoFrame);
    labelInfoScroll->setWidgetResizable(true);
    labelInfoScroll->setWidget(labelInfoPage_);
    tpgcInfo_->addWidget(labelInfoScroll);
    for (QWidget *page : std::initializer_list<QWidget *>{objectsPage_, variablesPage_, databasesPage_, functionsPage_})
        tpgcInfo_->addWidget(page);

    // Pages 6 and 7: sorted lists.
    tlsbFonts_ = new QListWidget;
    tlsbFonts_->setObjectName(QStringLiteral("tlsbFonts"));
    tpgcInfo_->addWidget(captionedPage(QStringLiteral("tbsFonts"), QStringLiteral("&Font information:"), tlsbFonts_));
    tlsbFiles_ = new QListWidget;
    tlsbFiles_->setObjectName(QStringLiteral("tlsbFiles"));
    tpgcInfo_->addWidget(captionedPage(QStringLiteral("tbsDependantFiles"), QStringLiteral("&Dependant files:"), tlsbFiles_));

    // showPage ignores rows outside the stack.
    connect(tlsbInfoType_, &QListWidget::currentRowChanged, this, [this](int row) { showPage(row); });
}

TLabelInfo::~TLabelInfo()
{
    // Releases the label handles and stops any pending preview redraw.
    ReleaseLabel();
}

void TLabelInfo::showPage(int index)
{
    if (index >= 0 && index < tpgcInfo_->count())
        tpgcInfo_->setCurrentIndex(index);
}

int TLabelInfo::currentPageIndex() const
{
    return tpgcInfo_->currentIndex();
}

void TLabelInfo::showInfoType(int index)
{
    if (index >= 0 && index < tlsbInfoType_->count())
        tlsbInfoType_->setCurrentRow(index);
}

void TLabelInfo::showGridRow(GridPage *page, int row)
{
    // A page that is not in the stack is ignored.
    const int index = tpgcInfo_->indexOf(page);
    if (index < 0)
        return;
    // Changing the list row emits currentRowChanged, which shows the page.
    showInfoType(index);
    QTreeView *view = page->view();
    view->clearSelection();
    // A row out of range only clears the selection; focus still moves to the view.
    if (row >= 0 && row < view->model()->rowCount()) {
        const QModelIndex at = view->model()->index(row, 0);
        view->selectionModel()->setCurrentIndex(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        view->scrollTo(at);
    }
    view->setFocus();
}

void TLabelInfo::offerReload()
{
    barReload_->show();
}

void TLabelInfo::copyPicture() const
{
    const QPixmap picture = imgLabelPreview_->pixmap();
    if (!picture.isNull())
        QGuiApplication::clipboard()->setPixmap(picture);
}

void TLabelInfo::savePicture(const QString &path) const
{
    const QPixmap picture = imgLabelPreview_->pixmap();
    if (picture.isNull())
        throw FileError(QStringLiteral("Cannot create file \"%1\". There is no picture to save.").arg(path));
    // The PNG is encoded in memory first, so a failed encoding throws before anything is written.
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG"))
        throw FileError(QStringLiteral("Cannot create file \"%1\". The picture cannot be made into PNG.").arg(path));
    // The label files come from the callback when one is set, from the handles and from this
    // view's file name; empty names are removed.
    QStringList labels = openLabelFiles_ ? openLabelFiles_() : QStringList();
    labels << handles_.labelFiles << fileName_;
    labels.removeAll(QString());
    writeBesideLabels(labels, path, png);
}

void TLabelInfo::askSavePicture()
{
    if (imgLabelPreview_->pixmap().isNull())
        return;
    QFileDialog dialog(this, QStringLiteral("Save picture"));
    dialog.setObjectName(QStringLiteral("dlgSavePicture"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PNG picture (*.png)"));
    addSuffixOfSelectedType(dialog, QStringLiteral("png"));
    // The suggested name is the label's base name, so "box.lbl" gives "box.png".
    dialog.selectFile(QFileInfo(fileName_).completeBaseName() + QStringLiteral(".png"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    savePicture(dialog.selectedFiles().constFirst());
}

void TLabelInfo::showContents(LabelContents &&c, std::optional<LabelPart> failed)
{
    // Parts up to and including the failed one are shown, but only those before it are whole. For
    // example, if failed is Variables, the info and objects are shown whole, the variables are
    // shown partly, and databases and functions stay untouched. Fonts are replaced only when
    // whole; dependent files are replaced whenever shown.
    const auto shown = [failed](LabelPart part) { return !failed || part <= *failed; };
    const auto whole = [failed](LabelPart part) { return !failed || part < *failed; };
    if (shown(LabelPart::LabelInfo))
        labelInfoPage_->showTexts(c.info);
    // The file name is taken only from a fully read info part.
    if (whole(LabelPart::LabelInfo))
        fileName_ = c.info.Name;
    if (shown(LabelPart::Objects))
        objectsPage_->showRows(std::move(c.objects), whole(LabelPart::Objects));
    if (shown(LabelPart::Variables))
        variablesPage_->showRows(std::move(c.variables), whole(LabelPart::Variables));
    if (shown(LabelPart::Databases))
        databasesPage_->showRows(std::move(c.databases), whole(LabelPart::Databases));
    if (shown(LabelPart::Functions))
        functionsPage_->showRows(std::move(c.functions), whole(LabelPart::Functions));
    if (whole(LabelPart::Fonts)) {
        tlsbFonts_->clear();
        tlsbFonts_->addItems(c.fonts);
    }
    if (shown(LabelPart::DependentFiles)) {
        tlsbFiles_->clear();
        tlsbFiles_->addItems(c.files);
    }
}

bool TLabelInfo::LoadLabel(const QuillApp &connection, const QString &path)
try {
    // A long load shows which page it fills and lets the window repaint, but
    // takes no input: nothing may close or reload this view half-way.
    loading_ = true;
    // Clears loading_ on every way out, including a throw.
    const struct Loading {
        bool &flag;
        ~Loading() { flag = false; }
    } loading{loading_};
    // Each step reports its text and repaints without taking user input.
    const LoadStatus status([this](const QString &step) {
        emit loadStatusChanged(step);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    showPage(0);
    QElapsedTimer clock;
    clock.start();
    const OpenedLabel opened = openLabel(connection, path);
    // On failure, a message is shown and the handles are left as they were.
    if (!opened) {
        showMessage(this, MessageKind::Plain, opened.failure);
        return false;
    }
    handles_.FLabel = opened.label;
    // handles_ is rebuilt from the opened label.
    handles_ = LabelHandles::fromLabel(handles_.FLabel);

    LabelContents contents;
    std::optional<LabelPart> reading;
    try {
        // reading records the part being read. If reading throws, whatever was read up to that
        // part is shown and the exception goes on to the caller.
        readLabelContents(handles_, contents, [&](LabelPart part) {
            reading = part;
            LoadStatus::step(loadStep(path, labelPartName(part)));
        });
    } catch (...) {
        if (reading)
            showContents(std::move(contents), reading);
        throw;
    }
    showContents(std::move(contents), std::nullopt);

    // t1 is the time to read the contents and t2 includes the preview, both in milliseconds, shown
    // as for example "840 (1210)".
    const qint64 t1 = clock.elapsed();
    LoadStatus::step(loadStep(path, QStringLiteral("Preview")));
    RefreshPreview();
    const qint64 t2 = clock.elapsed();
    labelInfoPage_->setOpenTime(QStringLiteral("%1 (%2)").arg(t1).arg(t2));

    // setCurrentRow emits nothing when row 0 is already current, so showPage(0) is called again
    // explicitly.
    tlsbInfoType_->setCurrentRow(0);
    showPage(0);
    barReload_->hide();
    return true;
} catch (const std::bad_alloc &) {
    // Said as what it is, naming the label; what was read of it is gone again.
    const LabelTooLargeError tooLarge(path);
    // Recorded so that a resize redraw failing with the same text is not reported again.
    previewFailure_ = QString::fromUtf8(tooLarge.what());
    throw tooLarge;
} catch (...) {
    // The caller reports it; a preview drawing in the page's first layout that
    // fails the same way (a designer that stopped) need not report it again.
    previewFailure_ = errorText(std::current_exception());
    // The text is stored here for the same reason before the exception is passed on.
    throw;
}

void TLabelInfo::ReleaseLabel()
{
    handles_.release();
    // Stops a pending redraw that would use the released handle.
    previewTimer_->stop();
    // Cleared so that the next label's first resize is never mistaken for a size already drawn.
    previewDrawnSize_ = QSize();
}

void TLabelInfo::RefreshPreview()
{
    // Without a label, the current picture stays.
    if (!handles_.FLabel)
        return;
    const FileRemover temp{uniqueTempFileName(QStringLiteral("Img"), QStringLiteral(".bmp"))};
    // In device pixels, so that a scaled screen shows the designer's own pixels.
    const qreal ratio = imgLabelPreview_->devicePixelRatioF();
    const QSize size = previewPixelSize();
    // The designer writes the bitmap at the device-pixel size.
    handles_.FLabel.ExportPreview(temp.path, size.width(), size.height());
    // If no file was written, this returns quietly and the last picture stays.
    if (!QFileInfo::exists(temp.path))
        return;
    QPixmap picture;
    if (!picture.load(temp.path, "BMP"))
        throw std::runtime_error("The preview picture cannot be read as a bitmap.");
    // Without the ratio, a scaled screen would show the picture enlarged by that ratio.
    picture.setDevicePixelRatio(ratio);
    imgLabelPreview_->setPixmap(picture);
    // Later resizes to this same size skip the redraw.
    previewDrawnSize_ = size;
    previewFailure_.clear();
}

QSize TLabelInfo::previewPixelSize() const
{
    // For example, a 400×300 label at ratio 1.5 gives 600×450.
    return imgLabelPreview_->size() * imgLabelPreview_->devicePixelRatioF();
}

void TLabelInfo::refreshPreviewAfterResize()
{
    // Skipped without a label, during a load, or when the size already drawn matches.
    if (!handles_.FLabel || loading_ || previewPixelSize() == previewDrawnSize_)
        return;
    // The failure is reported once while the drawing keeps failing the same
    // way; the last picture drawn stays.
    try {
        RefreshPreview();
    } catch (...) {
        const QString text = errorText(std::current_exception());
        // A new or different failure is reported after the current event; a repeat of the same
        // text is not.
        if (text != previewFailure_) {
            previewFailure_ = text;
            showMessageAfterEvent(this, MessageKind::Error, text);
        }
    }
}

void TLabelInfo::RevealOpenTime()
{
    labelInfoPage_->revealOpenTime();
}

bool TLabelInfo::eventFilter(QObject *watched, QEvent *event)
{
    // During a load the preview is drawn once, at its end.
    if (watched == imgLabelPreview_ && event->type() == QEvent::Resize && handles_.FLabel && !loading_)
        previewTimer_->start();
    // The event is always passed on; the filter only watches it.
    return QWidget::eventFilter(watched, event);
}

} // namespace strovex
