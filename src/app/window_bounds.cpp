#include "app/window_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace strovex {
namespace {

// Height of the strip along the top that the title bar takes, or close to it.
constexpr int kTitleBarHeight = 32;

QSize clampedTo(const QSize &size, const QRect &area)
{
    const QSize maximum = area.size().expandedTo(QSize(1, 1));
    return size.expandedTo(kMinimumWindowSize).boundedTo(maximum);
}

// Moves `bounds` the least distance that puts it inside `area`.
QRect movedInto(QRect bounds, const QRect &area)
{
    bounds.moveLeft(std::clamp(bounds.left(), area.left(), std::max(area.left(), area.right() - bounds.width() + 1)));
    bounds.moveTop(std::clamp(bounds.top(), area.top(), std::max(area.top(), area.bottom() - bounds.height() + 1)));
    return bounds;
}

// Scaled and rounded, kept within an int however damaged the stored value.
int scaled(double value, double factor)
{
    const double result = std::round(value * factor);
    return static_cast<int>(std::clamp(result, double(std::numeric_limits<int>::min()),
                                       double(std::numeric_limits<int>::max())));
}

double factorOf(const ScreenScale &screen)
{
    return screen.ratio > 0 ? screen.ratio : 1.0;
}

// The screen holding `corner`, read in the screens' logical areas or in
// their physical ones (origin kept, size times the ratio).
const ScreenScale *screenAt(const QPoint &corner, const QList<ScreenScale> &screens, bool physical)
{
    if (screens.isEmpty())
        return nullptr;
    for (const ScreenScale &screen : screens) {
        QRect area = screen.geometry;
        if (physical)
            area.setSize(QSize(scaled(area.width(), factorOf(screen)), scaled(area.height(), factorOf(screen))));
        if (area.contains(corner))
            return &screen;
    }
    return &screens.front();
}

// The size always scales; the position scales about the screen's origin,
// which Qt keeps the same in both units.
QRect convert(const QRect &bounds, const QList<ScreenScale> &screens, bool toPhysical)
{
    const ScreenScale *screen = screenAt(bounds.topLeft(), screens, !toPhysical);
    if (!screen)
        return bounds;
    const double factor = toPhysical ? factorOf(*screen) : 1.0 / factorOf(*screen);
    const QSize size(scaled(bounds.width(), factor), scaled(bounds.height(), factor));
    if (bounds.left() == -1 || bounds.top() == -1)
        return QRect(bounds.topLeft(), size);
    const QPoint origin = screen->geometry.topLeft();
    const auto moved = [factor](int value, int from) {
        return scaled(std::round((double(value) - from) * factor) + from, 1.0);
    };
    // The far edge must stay within an int too, also while QRect works it
    // out (corner + extent before the - 1).
    const auto fitted = [](int corner, int extent) {
        return int(std::min<long long>(corner, 0LL + std::numeric_limits<int>::max() - std::max(extent, 1)));
    };
    return QRect(QPoint(fitted(moved(bounds.left(), origin.x()), size.width()),
                        fitted(moved(bounds.top(), origin.y()), size.height())),
                 size);
}

} // namespace

QRect toPhysicalBounds(const QRect &logical, const QList<ScreenScale> &screens)
{
    return convert(logical, screens, true);
}

QRect toLogicalBounds(const QRect &physical, const QList<ScreenScale> &screens)
{
    return convert(physical, screens, false);
}

QRect fitWindowBounds(const QRect &stored, const QList<QRect> &screens)
{
    if (screens.isEmpty())
        return stored;
    const bool positioned = stored.left() != -1 && stored.top() != -1;
    if (positioned) {
        // The screen that shows most of the title bar, if any does.
        const QRect titleBar(stored.topLeft(), QSize(std::max(stored.width(), kMinimumWindowSize.width()), kTitleBarHeight));
        const QRect *best = nullptr;
        long long bestArea = 0;
        for (const QRect &screen : screens) {
            const QRect shown = screen.intersected(titleBar);
            const long long area = shown.isEmpty() ? 0 : 1LL * shown.width() * shown.height();
            if (area > bestArea) {
                bestArea = area;
                best = &screen;
            }
        }
        if (best)
            return movedInto(QRect(stored.topLeft(), clampedTo(stored.size(), *best)), *best);
    }
    const QRect &primary = screens.front();
    QRect centred(QPoint(), clampedTo(stored.size(), primary));
    centred.moveCenter(primary.center());
    return movedInto(centred, primary);
}

} // namespace strovex
