// A service that a higher layer installs for a lower one: the installed object, or the lower
// layer's default while none is installed. The slot owns the default; the installed object
// belongs to its installer, which keeps it alive until it installs null (or another one).
#pragma once

// The default of an interface whose own methods are its safe answers.
template <class Interface> class PlainServices final : public Interface {};

template <class Interface, class Default = PlainServices<Interface>> class ServiceSlot {
public:
    void Install(Interface* services) { fInstalled = services; }
    // The installed object; null while the default answers.
    Interface* Installed() const { return fInstalled; }
    bool IsInstalled() const { return fInstalled != nullptr; }
    Interface& Get() { return fInstalled ? *fInstalled : fDefault; }
    Default& DefaultServices() { return fDefault; }

private:
    Default fDefault;
    Interface* fInstalled = nullptr;
};
