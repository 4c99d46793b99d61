/*
 * Keeps one set of services for the whole process and hands out each one from it, making the
 * platform's own at first request when its slot is empty. ScopedServices writes replacements into
 * that same set and, when destroyed, writes back the whole set saved at its start.
 */
#include "platform/services.h"

#include "automation/resolver.h"
#include "platform/directory_lister.h"
#include "platform/launcher.h"
#include "platform/printers.h"
#include "platform/settings_store_file.h"

namespace strovex {
namespace {

Services &current()
{
    static Services services;
    return services;
}

template <class Service>
Service &inUse(std::shared_ptr<Service> &slot, std::shared_ptr<Service> (*createNative)())
{
    // A slot left empty, at start or by a scope, gets the native service made once and kept.
    if (!slot)
        slot = createNative();
    return *slot;
}

} // namespace

Printers &printers()
{
    return inUse(current().printers, createNativePrinters);
}

Launcher &launcher()
{
    return inUse(current().launcher, createNativeLauncher);
}

SettingsStore &settingsStore()
{
    return inUse(current().settingsStore, createNativeSettingsStore);
}

DirectoryLister &directoryLister()
{
    return inUse(current().directoryLister, createNativeDirectoryLister);
}

ProgIdResolver &designerResolver()
{
    // A program that chose no designer finds none.
    static InProcessServerTable none;
    // No native designer resolver is ever made; null falls back to a default-constructed table.
    ProgIdResolver *chosen = current().designerResolver;
    return chosen ? *chosen : none;
}

ScopedServices::ScopedServices(const Services &replacements) : previous_(current())
{
    Services &services = current();
    if (replacements.printers)
        services.printers = replacements.printers;
    if (replacements.launcher)
        services.launcher = replacements.launcher;
    if (replacements.settingsStore)
        services.settingsStore = replacements.settingsStore;
    if (replacements.directoryLister)
        services.directoryLister = replacements.directoryLister;
    if (replacements.designerResolver)
        services.designerResolver = replacements.designerResolver;
}

ScopedServices::~ScopedServices()
{
    // The whole saved set returns, so a native service first made during the scope is dropped and
    // made again later.
    current() = std::move(previous_);
}

} // namespace strovex
