/*
 * Checks the pure functions that decide where the main window comes back. fitWindowBounds fits
 * stored bounds to a list of available screen rectangles. toPhysicalBounds and toLogicalBounds
 * convert between logical bounds and a screen's own pixels by that screen's scale. A last test
 * covers stored values near the ends of the int range. Each table-driven test names its case with
 * SCOPED_TRACE, so a failure shows which row broke.
 */
#include "app/window_bounds.h"

#include <gtest/gtest.h>

#include <limits>

using namespace strovex;

namespace {

// Where the fitting falls back to centring, the expectation is built with the same QRect centring
// arithmetic rather than hand-written corners, so it cannot be off by QRect's rounding of the
// centre.
QRect centred(const QSize &size, const QRect &screen)
{
    QRect r(QPoint(), size);
    r.moveCenter(screen.center());
    return r;
}

TEST(WindowBounds, StoredBoundsAreFittedToTheScreens)
{
    const QRect primary(0, 0, 1920, 1040);        // a task bar below
    const QRect right(1920, 0, 1280, 1024);       // a second, smaller screen
    struct Case {
        const char *what;
        QRect stored;
        QRect expected;
    };
    // Traced rows: 1500 + 800 runs past 1920, so the left becomes 1920 − 800 = 1120 and the size
    // stays. 900 + 600 runs past 1040, so the top becomes 1040 − 600 = 440. A left of 3080 on a
    // screen ending at 3200 gives 3200 − 441 = 2759. A width of 100000 is cut to the primary's
    // 1920.
    const Case cases[] = {
        {"on the screen: kept", {100, 50, 800, 600}, {100, 50, 800, 600}},
        {"on the second screen: kept", {2000, 100, 800, 600}, {2000, 100, 800, 600}},
        {"wider than the screen", {-300, 0, 2560, 1400}, {0, 0, 1920, 1040}},
        {"on the screen that shows most of its title bar", {1500, 0, 2560, 1400}, {1920, 0, 1280, 1024}},
        {"partly off the right edge: moved in", {1500, 100, 800, 600}, {1120, 100, 800, 600}},
        {"partly below the screen: moved up", {100, 900, 800, 600}, {100, 440, 800, 600}},
        {"huge and negative", {-1, -1, 100000, -1}, centred({1920, 240}, primary)},
        {"zero size", {-1, -1, 0, 0}, centred(kMinimumWindowSize, primary)},
        {"no position stored", {-1, -1, 441, 554}, centred({441, 554}, primary)},
        {"only Top stored", {-1, 300, 441, 554}, centred({441, 554}, primary)},
        {"left of every screen", {-1700, 20, 441, 554}, centred({441, 554}, primary)},
        {"above every screen", {30, -1700, 441, 554}, centred({441, 554}, primary)},
        {"title bar just on a screen", {1920 + 1280 - 120, 10, 441, 554}, {1920 + 1280 - 441, 10, 441, 554}},
        {"on the second screen, taller than it", {2000, 0, 800, 1400}, {2000, 0, 800, 1024}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The screens are passed as a list with the primary first.
        EXPECT_EQ(fitWindowBounds(c.stored, {primary, right}), c.expected);
    }
}

TEST(WindowBounds, WithoutScreensTheStoredBoundsStay)
{
    // With no screens to fit to, the stored rectangle is returned untouched.
    EXPECT_EQ(fitWindowBounds(QRect(5, 6, 700, 500), {}), QRect(5, 6, 700, 500));
}

// Stored in the screen's own pixels: a 900 × 690 window on a 150 % screen is
// stored as 1350 × 1035, and comes back 900 × 690 at 150 % (or 1350 × 1035
// wherever the screen is no longer scaled).
TEST(WindowBounds, StoredInTheScreensOwnPixels)
{
    // Qt keeps a scaled screen's origin and divides its size.
    const ScreenScale scaledScreen{QRect(0, 0, 1920, 1080), 1.5};
    // 2880 is the scaled screen's 1920 × 1.5, so the plain screen starts where the scaled screen's
    // pixels end. This leaves a logical gap from 1920 to 2880 that the corner check below relies
    // on.
    const ScreenScale plain{QRect(2880, 0, 1280, 1024), 1.0};
    const QList<ScreenScale> screens{scaledScreen, plain};
    struct Case {
        const char *what;
        QRect logical;
        QRect physical;
    };
    const Case cases[] = {
        {"on the scaled screen", {100, 80, 900, 690}, {150, 120, 1350, 1035}},
        {"on the plain screen", {3000, 100, 800, 600}, {3000, 100, 800, 600}},
        {"not positioned: only the size scales", {-1, -1, 900, 690}, {-1, -1, 1350, 1035}},
        {"only Top stored", {-1, 300, 900, 690}, {-1, 300, 1350, 1035}},
        {"odd sizes round to the nearest pixel", {1, 1, 333, 201}, {2, 2, 500, 302}},
    };
    // Each row is checked both ways, so the round trip must give back the logical rectangle
    // exactly. In the odd row, 333 × 1.5 = 499.5 rounds to 500, and 500 / 1.5 = 333.3 rounds back
    // to 333. The −1 of an unplaced window stays −1 and only the size scales.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(toPhysicalBounds(c.logical, screens), c.physical);
        EXPECT_EQ(toLogicalBounds(c.physical, screens), c.logical);
    }
    // Read back at 200 %: the same pixels are a smaller logical window.
    const QList<ScreenScale> doubled{{QRect(0, 0, 1440, 810), 2.0}};
    // 150 / 2 = 75 and 1035 / 2 = 517.5, which rounds to 518.
    EXPECT_EQ(toLogicalBounds(QRect(150, 120, 1350, 1035), doubled), QRect(75, 60, 675, 518));
    // A physical corner beyond the logical area but on the scaled screen's pixels.
    EXPECT_EQ(toLogicalBounds(QRect(2400, 1200, 600, 300), screens), QRect(1600, 800, 400, 200));
    // No screens (or a nonsensical ratio): nothing to convert by.
    EXPECT_EQ(toPhysicalBounds(QRect(5, 6, 700, 500), {}), QRect(5, 6, 700, 500));
    // A ratio of 0 is treated like having no screens.
    EXPECT_EQ(toPhysicalBounds(QRect(5, 6, 700, 500), {{QRect(0, 0, 800, 600), 0.0}}), QRect(5, 6, 700, 500));
}

// Scaling int::max by 1.5 overflows, so the result is held at int::max. For a left of max − 20,
// the expected left max − 15 with width 15 keeps the right edge inside an int.
TEST(WindowBounds, DamagedStoredValuesStayWithinAnInt)
{
    constexpr int max = std::numeric_limits<int>::max();
    const QList<ScreenScale> screens{{QRect(0, 0, 1920, 1080), 1.5}};
    EXPECT_EQ(toPhysicalBounds(QRect(QPoint(0, 0), QSize(10, max)), screens), QRect(QPoint(0, 0), QSize(15, max)));
    EXPECT_EQ(toPhysicalBounds(QRect(QPoint(max - 20, 0), QSize(10, 10)), screens), QRect(max - 15, 0, 15, 15));
    const QRect low = toLogicalBounds(QRect(std::numeric_limits<int>::min(), 0, 100, 100), screens);
    EXPECT_EQ(low.left(), -1431655765); // INT_MIN / 1.5, rounded
}

} // namespace
