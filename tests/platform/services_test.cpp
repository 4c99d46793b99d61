/*
 * Checks that ScopedServices installs only the services named in its argument and that its end
 * restores the ones in place before it, nested scopes included, by comparing the addresses that
 * printers() and launcher() return with objects made here.
 */
#include "platform/services.h"

#include "platform/launcher.h"
#include "platform/printers.h"

#include <gtest/gtest.h>

namespace strovex {
namespace {

class NoPrinters : public Printers {
public:
    // Empty answers everywhere; only the object's address matters to the test.
    QStringList installed() override { return {}; }
    QString defaultPrinter() override { return {}; }
    QString driverName(const QString &) noexcept override { return {}; }
};

class NoLauncher : public Launcher {
public:
    bool openInTextEditor(const QString &) override { return false; }
    bool openWithAssociatedProgram(const QString &) override { return false; }
};

// A scope replaces only what it is given, and its end puts back exactly what
// was in place before it, the platform's own included.
TEST(ScopedServices, ReplaceOnlyWhatTheyAreGivenAndPutBackWhatWasThere)
{
    Printers *const native = &printers();
    Launcher *const nativeLauncher = &launcher();
    // Held by shared_ptr so that the use count at the end shows whether a finished scope still
    // keeps a reference.
    const auto outer = std::make_shared<NoPrinters>();
    const auto inner = std::make_shared<NoLauncher>();
    {
        const ScopedServices printersOnly({.printers = outer});
        EXPECT_EQ(&printers(), outer.get());
        EXPECT_EQ(&launcher(), nativeLauncher);
        {
            // Given only a launcher, the inner scope must leave the outer scope's printers in
            // place.
            const ScopedServices launcherOnly({.launcher = inner});
            EXPECT_EQ(&printers(), outer.get());
            EXPECT_EQ(&launcher(), inner.get());
        }
        EXPECT_EQ(&printers(), outer.get());
        EXPECT_EQ(&launcher(), nativeLauncher);
    }
    EXPECT_EQ(&printers(), native);
    EXPECT_EQ(&launcher(), nativeLauncher);
    EXPECT_EQ(outer.use_count(), 1) << "the ended scope still holds its printers";
}

} // namespace
} // namespace strovex
