#include "forms/definitions/ProcessWindows.h"

#include <kzmac/MacWindows.h>

#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

WindowRef GetProcessFrontWindow() {
    taskuser* record = gCurrentProcessRecord;
    if (!record) return nullptr;
    if (auto* form = FromRef32As<OpaqueWindowPtr>(record->currentFormWindow)) return form;
    return record->processWindow;
}

WindowRef GetProcessFrontFormWindow() {
    WindowRef window = GetProcessFrontWindow();
    if (!window || GetWindowTypeCode(window) != kFormWindowTypeCode || !IsWindowVisible(window))
        return nullptr;
    return window;
}

WindowRef GetDialogParentWindow(WindowRef window) {
    return window;
}
