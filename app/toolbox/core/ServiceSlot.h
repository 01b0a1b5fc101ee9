// The place where a lower layer finds a service that a higher layer installs for it.
//
// The lower layer declares the interface with safe answers in its base class (or a default
// class of its own) and keeps one slot in its state; until something is installed, and again
// once it is removed, the slot answers with its own default object. The slot owns only that
// default: what is installed belongs to the layer that installed it, which removes it before
// it goes.
#pragma once

// The default of an interface whose base class gives every answer.
template <class Interface> class DefaultService final : public Interface {};

template <class Interface, class Default = DefaultService<Interface>> class ServiceSlot {
public:
    // What answers now: the installed service, or the default.
    Interface& Get() { return fInstalled ? *fInstalled : fDefault; }
    // Null puts the default back.
    void Install(Interface* service) { fInstalled = service; }
    Interface* Installed() const { return fInstalled; }
    bool IsInstalled() const { return fInstalled != nullptr; }
    Default& DefaultObject() { return fDefault; }

private:
    Default fDefault;
    Interface* fInstalled = nullptr;
};
