// The per-process form state of the record forms: the current form window (the shell's saved
// field), the current form context and the in-handler flag, and the form context that commands
// act on.
#include "forms/execution/saisierec.h"

#include <iterator>

#include "language/MethodContext.h"
#include "language/ProcessLanguageGlobals.h"
#include "shell/processes/ProcessSavedGlobals.h"
#include "toolbox/core/ProcessWideState.h"

WindowRef gCurrentFormWindow = nullptr;
VFormContext* gCurrentFormContext = nullptr;
uint8_t gInFormEventHandler = 0;

namespace {

// Between tests: registered as made, no form context current and no event being handled.
void ResetRecordFormProcessGlobals() {
    RegisterRecordFormProcessGlobals();
    gCurrentFormContext = nullptr;
    gInFormEventHandler = 0;
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormProcessGlobals, "record form process globals",
     [](const ProcessWideStart&) { RegisterRecordFormProcessGlobals(); },
     UnregisterRecordFormProcessGlobals, ResetRecordFormProcessGlobals},
};

} // namespace

VFormContext* CurrentFormContextOr(VFormContext* context) {
    if (context) return context;
    if (const MethodContext* method = CurrentMethodContext()) {
        if (VFormContext* running = VFormContext::FromObject(method->formContext)) return running;
    }
    return VFormContext::FromObject(gCurrentFormContext);
}

void RegisterRecordFormProcessGlobals() {
    // The window the field held until now (its home's, or ours when bound already) stays.
    const auto current = GetSavedGlobalPointer<OpaqueWindowPtr>(SavedGlobal::kCurrentFormWindow);
    RegisterSavedGlobal(SavedGlobal::kCurrentFormWindow, &gCurrentFormWindow,
                        sizeof gCurrentFormWindow);
    gCurrentFormWindow = current;
    RegisterProcessGlobal(&gCurrentFormContext, sizeof gCurrentFormContext);
    RegisterProcessGlobal(&gInFormEventHandler, sizeof gInFormEventHandler);
}

void UnregisterRecordFormProcessGlobals() {
    RegisterSavedGlobal(SavedGlobal::kCurrentFormWindow, nullptr, 0);
    UnregisterProcessGlobal(&gCurrentFormContext);
    UnregisterProcessGlobal(&gInFormEventHandler);
    gCurrentFormWindow = nullptr;
    gCurrentFormContext = nullptr;
    gInFormEventHandler = 0;
}

void RegisterRecordFormState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
