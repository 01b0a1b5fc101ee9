#include "forms/execution/FormExecutionServices.h"

#include <iterator>
#include <vector>

#include "forms/execution/ArrayValues.h"
#include "forms/execution/FormEventShared.h"
#include "forms/execution/FormObjectContexts.h"
#include "forms/execution/FormRunLoops.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/LanguageFormServices.h"
#include "forms/execution/TextAreaScrolling.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/VFormObjectIterator.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObject.h"
#include "shell/globals/ShellServices.h"
#include "toolbox/core/ProcessWideState.h"

namespace {

// The shell's form services, and the event handler and modal runs that the sub-handlers below
// them reach through IFormDispatch.
class FormExecutionForShell final : public IShellFormExecution, public IFormDispatch {
public:
    bool IsFormContextActive(const void* formContext) override {
        const VFormContext* context = VFormContext::FromObject(formContext);
        return context && context->IsActive();
    }
    int32_t CountClosingForms() override { return CountFormsOpenedDuringStop(); }
    void ClearClosingFormCount() override { ClearFormsOpenedDuringStop(); }
    void HandleFormWindowEvent(WindowRef window, const EventRecord& event) override {
        HandleFormWindowEventForWindow(window, event);
    }
    // The controls of the pages shown in the window go with it: each object of a context the
    // window shows lets go of its own first (a default button's redraw block and world too).
    void ReleaseWindowControls(WindowRef window) override {
        if (!window) return;
        std::vector<VFormContext*> showing;
        for (const VFormContext* live : LiveFormContexts()) {
            auto* context = const_cast<VFormContext*>(live);
            const saisierec* record = AsRecordContext(context);
            if (context->GetWindowRef() == window || (record && record->window == window))
                showing.push_back(context);
        }
        for (VFormContext* context : showing) {
            VFormObjectIterator objects(context->GetFormHeader());
            while (VFormObject* object = objects.NextObject())
                object->DetachFromPageClipped(false);
        }
    }

    void HandleEvent(saisierec* context, EventRecord* event) override {
        ::HandleFormWindowEvent(context, event);
    }
    void HandleEventForWindow(WindowRef window, const EventRecord& event) override {
        HandleFormWindowEventForWindow(window, event);
    }
    void SuspendFormWindow(saisierec* context) override { ::SuspendFormWindow(context); }
    bool RunRecordForm(DataFileContext& db, Handle table, int32_t recordNumber, int16_t tableNumber,
                       bool enterable, bool subrecord, bool withScrollBars) override {
        return ::RunRecordForm(db, table, recordNumber, tableNumber, enterable, subrecord,
                               withScrollBars);
    }
    void ResumeFormWindow(saisierec* context) override { ::ResumeFormWindow(context); }
};

FormExecutionForShell gFormExecutionForShell;

// The entry's state between tests and at shut-down: the form modes, the count of forms
// opened during a stop, the live contexts (one a test left is no longer found), the windows'
// native controls and the keys typed into a list.
void ResetFormContextsState() {
    gFormModeSettings = FormModeSettings{};
    ClearFormsOpenedDuringStop();
    ForgetLiveFormContexts();
    ForgetObjectControlLists();
    SharedTypeAheadBuffer().Clear();
}

bool AreFormContextsAtStart() {
    const FormModeSettings& modes = gFormModeSettings;
    return &ShellFormExecution() == &gFormExecutionForShell &&
           &FormDispatch() == &gFormExecutionForShell && AreLanguageFormServicesInstalled() &&
           LiveFormContexts().empty() && CountFormsOpenedDuringStop() == 0 && modes.modeWord == 0 &&
           !modes.dialogOverride && !modes.entryTransactions && AreTextAreasAtStart() &&
           SharedTypeAheadBuffer().Text()[0] == 0;
}

constexpr ProcessWideEntry kEntries[] = {
    {ProcessWidePlace::kFormContexts, "form contexts",
     [](const ProcessWideStart&) { InstallFormExecutionShellServices(); },
     [] {
         RemoveFormExecutionShellServices();
         ResetFormContextsState();
     },
     ResetFormContextsState, AreFormContextsAtStart},
};

} // namespace

// ---- registration ----

void InstallFormExecutionShellServices() {
    SetShellFormExecution(&gFormExecutionForShell);
    SetFormDispatch(&gFormExecutionForShell);
    InstallFormObjectContexts();
    InstallLanguageFormServices();
}

void RemoveFormExecutionShellServices() {
    SetShellFormExecution(nullptr);
    SetFormDispatch(nullptr);
    RemoveFormObjectContexts();
    RemoveLanguageFormServices();
}

void RegisterFormExecutionState() {
    RegisterProcessWideEntries(kEntries, std::size(kEntries));
}
