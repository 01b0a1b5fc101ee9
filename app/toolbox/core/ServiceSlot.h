// The slot of a service that a higher layer installs for a lower one (the model is
// VEngineServices.h): the lower layer declares the interface with its safe default answers and
// keeps one slot, the higher layer installs its object at start-up and removes it when it stops.
// The slot points at the installed object and never owns it; until something is installed, and
// after it is removed, the slot answers with its own default object.
//
// A slot is a field of its layer's state (the entry of ProcessWideState.h that makes and resets
// that state), so that the tests' reset brings it back to the default with the rest.
#pragma once

// Default: the class whose object answers while nothing is installed; it derives from Service
// (Service itself when that can be made).
template <class Service, class Default = Service> class ServiceSlot {
public:
    // Null puts the default back.
    void Install(Service* service) { fInstalled = service; }
    // Takes service away only while it is the one installed: an object installed after it stays.
    void Remove(const Service* service) {
        if (fInstalled == service) fInstalled = nullptr;
    }
    Service& Get() { return fInstalled ? *fInstalled : fDefault; }
    bool Holds(const Service* service) const { return fInstalled == service; }
    // Whether nothing is installed, so that the default answers.
    bool AtDefault() const { return fInstalled == nullptr; }

private:
    Default fDefault{};
    Service* fInstalled = nullptr;
};
