// The slot of a service that a higher layer installs for a lower one (the model is
// VEngineServices.h): the lower layer declares the interface with its safe default answers and
// keeps one slot, the higher layer installs its object at start-up and removes it when it stops.
// The slot points at the installed object and never owns it; until something is installed, and
// once null is installed again, the slot answers with its own default object.
//
// A slot is part of its layer's state: the layer's entry of ProcessWideState.h installs into it
// and removes from it, so that the tests' reset brings it back with the rest.
#pragma once

// Default: the class whose object answers while nothing is installed; it derives from Service
// (Service itself when that can be made).
template <class Service, class Default = Service> class ServiceSlot {
public:
    // Null puts the default back.
    void Install(Service* service) { fInstalled = service; }
    Service& Get() { return fInstalled ? *fInstalled : fDefault; }
    // Whether nothing is installed, so that the default answers.
    bool AtDefault() const { return fInstalled == nullptr; }

private:
    Default fDefault{};
    Service* fInstalled = nullptr;
};
