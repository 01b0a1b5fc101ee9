/*
 * Answers the window commands with the current form context's window through one static object,
 * whose address serves to install it and to test for it.
 */
#include "forms/execution/WindowReferenceServices.h"

#include "commands/FormWindows.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"

namespace {

// The current form context: the running method's, else the process's current one.
class FormWindowsOfContexts final : public IFormWindows {
public:
    WindowRef CurrentFormWindow() override {
        const VFormContext* context = CurrentFormContextOr(nullptr);
        return context ? context->GetWindowRef() : nullptr;
    }
};

FormWindowsOfContexts gFormWindows;

} // namespace

void InstallWindowReferenceServices() {
    SetFormWindows(&gFormWindows);
}

void RemoveWindowReferenceServices() {
    SetFormWindows(nullptr);
}

bool AreWindowReferenceServicesInstalled() {
    // Compares addresses, so this turns false as soon as another object is set.
    return &FormWindows() == &gFormWindows;
}
