/*
 * Checks how the main window sizes and places itself from stored bounds, and what it writes back
 * under kMainFormKey. A test seeds the fixture's store with write() before start() builds the
 * window, then reads the results with stored(), which opens a fresh FileSettingsStore over the
 * fixture's file. The bounds reach that file only when the window is destroyed, so every test
 * calls window.reset() before it reads anything back. Values are DWORDs, so coordinates are cast
 * to std::uint32_t on the way in and compared the same way on the way out.
 */
#include "support/memory_store.h"

#include "stored_bounds_fixture.h"

#include "app/window_bounds.h"

#include <QScreen>
#include <QTimer>

using namespace strovex;
using namespace strovex::test;

namespace {

// A copy of the window's own key, so the seeding and the reading both work on exactly the key the
// window uses.
const std::u16string kMainKey = kMainFormKey;

class MainWindowSettingsTest : public StoredBoundsTest {
protected:

    // Seeds values before start(), because the window reads its bounds as it opens; true asks for
    // the key to be created when it does not exist yet.
    void write(const MemoryStore::Values &values)
    {
        auto key = store->openKey(kMainKey, true);
        for (const auto &[name, value] : values)
            key->write(name, value);
    }
    // Reads through a new file store rather than through `store`, so a value counts only once it
    // is in the file; false means no key is created, which gives nullopt on a first run.
    std::optional<StoredValue> stored(const std::u16string &name)
    {
        auto key = FileSettingsStore(file).openKey(kMainKey, false);
        return key ? key->read(name) : std::nullopt;
    }
    // The primary screen's area without what the platform reserves for itself, which is the area
    // the window is fitted into.
    static QRect available() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    // Top-left corner that centres `size`: QRect(QPoint(), size).center() is ((w-1)/2, (h-1)/2),
    // so 441 by 554 subtracts (220, 276) from the centre of the available area.
    static QPoint centredAt(const QSize &size) { return available().center() - QRect(QPoint(), size).center(); }

};

TEST_F(MainWindowSettingsTest, FirstRunOpensCentredAtTheDefaultSizeAndStoresFiveValues)
{
    TfrmMain &w = start();
    EXPECT_EQ(w.frameGeometry(), QRect(centredAt(QSize(441, 554)), QSize(441, 554))) << "the outer size";
    const QPoint at = w.pos();
    EXPECT_FALSE(stored(u"Width")) << "nothing is written before the window goes";
    window.reset();
    EXPECT_EQ(stored(u"Width"), dword(441));
    EXPECT_EQ(stored(u"Height"), dword(554));
    EXPECT_EQ(stored(u"Left"), dword(std::uint32_t(at.x())));
    EXPECT_EQ(stored(u"Top"), dword(std::uint32_t(at.y())));
    EXPECT_EQ(stored(u"IsMaximized"), dword(0));
}

TEST_F(MainWindowSettingsTest, StoredBoundsAreFittedToTheScreenAndWhatWasShownIsStored)
{
    struct Case {
        const char *what;
        int left, top, width, height;
        QRect shown;
    };
    const QRect screen = available();
    const auto centred = [](const QSize &size) { return QRect(centredAt(size), size); };
    // For the second case, the left edge is screen.right() - 150 and the width is 400, so the
    // window is pulled back until its right edge lies on screen.right(), which gives left =
    // screen.right() - 399. A -1 stands for a missing value: a -1 Left alone centres the window,
    // and a -1 Height falls back to the minimum height.
    const Case cases[] = {
        {"on the screen", screen.left() + 30, screen.top() + 20, 400, 300, {screen.left() + 30, screen.top() + 20, 400, 300}},
        {"title bar partly on the screen", screen.right() - 150, screen.top() + 20, 400, 300,
         {screen.right() - 399, screen.top() + 20, 400, 300}},
        {"larger than the screen", screen.left() + 300, screen.top(), 100000, 100000, screen},
        {"negative height", -1, -1, 500, -1, centred({500, kMinimumWindowSize.height()})},
        {"left of every screen", -1700, screen.top() + 20, 400, 300, centred({400, 300})},
        {"above every screen", screen.left() + 30, -1700, 400, 300, centred({400, 300})},
        {"no position stored", -1, -1, 400, 300, centred({400, 300})},
        {"only Top stored", -1, screen.top() + 20, 400, 300, centred({400, 300})},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // All four values are written on every pass, so nothing a previous case stored at its
        // reset leaks into this one.
        write({{u"Width", dword(std::uint32_t(c.width))}, {u"Height", dword(std::uint32_t(c.height))},
               {u"Left", dword(std::uint32_t(c.left))}, {u"Top", dword(std::uint32_t(c.top))}});
        TfrmMain &w = start();
        EXPECT_EQ(w.frameGeometry(), c.shown);
        window.reset();
        // What was shown, after fitting, is stored back, not what was read in.
        EXPECT_EQ(stored(u"Width"), dword(std::uint32_t(c.shown.width())));
        EXPECT_EQ(stored(u"Height"), dword(std::uint32_t(c.shown.height())));
        EXPECT_EQ(stored(u"Left"), dword(std::uint32_t(c.shown.left())));
        EXPECT_EQ(stored(u"Top"), dword(std::uint32_t(c.shown.top())));
    }
}

TEST_F(MainWindowSettingsTest, MaximizedOnExitStoresTheMaximizedSizeAndIsRestored)
{
    TfrmMain &w = start();
    w.showMaximized();
    QApplication::processEvents();
    // processEvents above lets the state change arrive before the checks run.
    ASSERT_TRUE(w.isMaximized());
    const QSize maximized = w.frameGeometry().size();
    // Guards the checks below: if the maximized size equalled the default size, the stored Width
    // and Height would prove nothing.
    ASSERT_NE(maximized, QSize(441, 554));
    window.reset();
    EXPECT_EQ(stored(u"Width"), dword(std::uint32_t(maximized.width())));
    EXPECT_EQ(stored(u"Height"), dword(std::uint32_t(maximized.height())));
    EXPECT_EQ(stored(u"IsMaximized"), dword(1));

    // A new window reads IsMaximized = 1 and opens maximized again.
    EXPECT_TRUE(start().isMaximized());
}

TEST_F(MainWindowSettingsTest, AValueOfTheWrongTypeIsSkippedAndTheWindowStillOpens)
{
    write({{u"Width", text(u"800")}, {u"Height", dword(300)}});
    TfrmMain &w = start();
    EXPECT_TRUE(w.isVisible());
    EXPECT_TRUE(w.connection());
    // The text Width is skipped and falls back to the default 441, while the DWORD Height of 300
    // is still used, so each value is judged on its own.
    EXPECT_EQ(w.frameGeometry().size(), QSize(441, 300));
    window.reset();
    EXPECT_EQ(stored(u"Width"), dword(441)) << "the bad value is replaced at exit";
}

TEST_F(MainWindowSettingsTest, ARunEndedForLackOfADesignerStillStoresTheBounds)
{
    // An empty table: no designer can be created, so the window shows its message and ends the
    // run.
    InProcessServerTable none;
    window = std::make_unique<TfrmMain>(&none);
    window->show();
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, QStringLiteral("Program requires Quillmark 5 or Quillmark 6 to be installed!"));
    // Resized after the message, so the stored size shows the bounds are still written in this
    // state.
    window->resize(333, 222);
    const QSize outer = window->frameGeometry().size();
    window->close();
    window.reset();
    EXPECT_EQ(stored(u"Width"), dword(std::uint32_t(outer.width())));
    EXPECT_EQ(stored(u"Height"), dword(std::uint32_t(outer.height())));
    EXPECT_EQ(stored(u"IsMaximized"), dword(0));
    // The window ended the application's run: every event loop started after
    // it (a modal dialog's, in later cases) would return at once. A run of
    // the application's own loop ends that state.
    QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
    // Returns once the posted exit runs, which leaves the application able to run event loops
    // again.
    QCoreApplication::exec();
}

} // namespace
