// What the window commands ask of the running forms, which are built above them
// (forms/execution): the window of the current form context (the running method's, else the
// process's current one). The form engine installs its answer when it starts; until then, and
// again after its removal, no form context has a window.
#pragma once

typedef struct OpaqueWindowPtr* WindowRef;

class IFormWindows {
public:
    // The current form context's window; null when there is none. Default: null.
    virtual WindowRef CurrentFormWindow();

protected:
    ~IFormWindows() = default;
};

// Null puts the default back; what is installed must outlive its installation.
void SetFormWindows(IFormWindows* windows);
IFormWindows& FormWindows();
