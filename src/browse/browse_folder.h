#pragma once
// The folder picker of the batch dialogs: a modal tree of file-system folders
// with a status line showing the selected folder's path, shortened.

#include <QFlags>
#include <QObject>
#include <QPointer>
#include <QString>

class QDialog;
class QWidget;

namespace strovex {

enum class TBrowseInfoFlag {
    bfFileSysDirsOnly = 0x1, // only folders with a file-system path can be confirmed
    bfStatusText = 0x4,      // the dialog has a status line
};
using TBrowseInfoFlags = QFlags<TBrowseInfoFlag>;

class TBrowseFolder : public QObject {
    Q_OBJECT
public:
    // `owner` is the dialog that holds the picker; the picker window is its child.
    explicit TBrowseFolder(QWidget *owner);

    // Start folder; after a confirmed pick, the chosen folder in native form,
    // without a trailing separator except for a root.
    QString Directory() const { return FDirectory; }
    void setDirectory(const QString &directory) { FDirectory = directory; }
    TBrowseInfoFlags Flags() const { return FFlags; }
    void setFlags(TBrowseInfoFlags flags) { FFlags = flags; }
    bool ShowPathInStatusArea() const { return FShowPathInStatusArea; }
    void setShowPathInStatusArea(bool on) { FShowPathInStatusArea = on; }

    // Shows the picker modally. True when the user confirmed a folder
    // (Directory then holds it); false on cancel, Directory unchanged.
    bool Execute();

    // The folder selected while the picker is open (empty when the item has no path).
    QString selectedPath() const { return FSelected; }

private:
    QWidget *owner_;
    QString FDirectory;
    TBrowseInfoFlags FFlags;
    bool FShowPathInStatusArea = false;
    QString FSelected;
};

} // namespace strovex

Q_DECLARE_OPERATORS_FOR_FLAGS(strovex::TBrowseInfoFlags)
