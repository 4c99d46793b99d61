#pragma once
// Where the main window opens, from the bounds stored at the last exit and the
// screens there are now. Stored values may come from another screen layout or
// be damaged; the window must still open usable and fully reachable.

#include <QList>
#include <QRect>
#include <QSize>

namespace strovex {

// The smallest outer size the window opens with: menus and a page stay usable.
inline constexpr QSize kMinimumWindowSize{320, 240};

// `stored` is the outer bounds as saved (left and top -1 when none is stored);
// `screens` the available area of each screen, the primary one first. The size
// is clamped between kMinimumWindowSize and the screen the window lands on.
// A stored position whose title bar still meets a screen is kept, moved just
// enough to bring the whole window onto that screen; otherwise the window is
// centred on the primary screen. Without screens the stored bounds come back.
QRect fitWindowBounds(const QRect &stored, const QList<QRect> &screens);

// A screen as Qt reports it: its area in device-independent pixels and how
// many of the screen's own pixels each of those is.
struct ScreenScale {
    QRect geometry;
    qreal ratio = 1.0;
};

// Bounds are stored in the screen's own pixels, so that a change of scaling
// between runs leaves the window the size it was on that screen. Qt works in
// device-independent pixels: these convert, by the screen the window's
// corner is on (the first screen when it is on none). Left and top -1 (not
// positioned) stay -1; only the size is converted then.
QRect toPhysicalBounds(const QRect &logical, const QList<ScreenScale> &screens);
QRect toLogicalBounds(const QRect &physical, const QList<ScreenScale> &screens);

} // namespace strovex
