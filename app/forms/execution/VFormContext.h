// Form contexts: the running state of a form in its window. Only the active flag exists yet.
// Windows carry their form context as an untyped object, so every live context is known and
// an object that is none answers as inactive.
#pragma once

#include "toolbox/core/VObject.h"

class VFormContext : public VObject {
public:
    VFormContext();
    ~VFormContext() override;
    VFormContext(const VFormContext&) = delete;
    VFormContext& operator=(const VFormContext&) = delete;

    bool IsActive() const { return fActive; }
    void SetActive(bool active) { fActive = active; }

    // The live context at that address, or null.
    static VFormContext* FromObject(const void* object);

private:
    bool fActive = false;
};

// Lets the shell ask whether a window's form context is active; the removal takes it away.
void InstallFormExecutionShellServices();
void RemoveFormExecutionShellServices();
// kFormContexts of the process-wide table: the two calls above.
void RegisterFormExecutionState();
