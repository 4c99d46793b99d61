#pragma once
// What the program asks of the system, in one place: the printers, the way to
// start other programs, the settings store, folder listings and the way to the
// designer. Each is the platform's own, made at first use, unless a
// ScopedServices has put another in its place.

#include <memory>

namespace strovex {

class DirectoryLister;
class Launcher;
class Printers;
class ProgIdResolver;
class SettingsStore;

// A set of services; an empty member stands for the platform's own.
struct Services {
    std::shared_ptr<Printers> printers = nullptr;
    std::shared_ptr<Launcher> launcher = nullptr;
    std::shared_ptr<SettingsStore> settingsStore = nullptr;
    std::shared_ptr<DirectoryLister> directoryLister = nullptr;
    // Not owned: it must outlive the scope that puts it in place. The
    // platform's own finds no designer; each main chooses one (COM on
    // Windows, the simulated designer's table elsewhere).
    ProgIdResolver *designerResolver = nullptr;
};

// The services in use.
Printers &printers();
Launcher &launcher();
SettingsStore &settingsStore();
DirectoryLister &directoryLister();
ProgIdResolver &designerResolver();

// Puts the non-empty members of `replacements` in place for its lifetime and
// then puts back what was there before. Scopes nest and end in the reverse
// order they began, on the thread that uses the services.
class ScopedServices {
public:
    explicit ScopedServices(const Services &replacements);
    ~ScopedServices();
    ScopedServices(const ScopedServices &) = delete;
    ScopedServices &operator=(const ScopedServices &) = delete;

private:
    Services previous_;
};

} // namespace strovex
