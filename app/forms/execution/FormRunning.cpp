#include "forms/execution/FormRunning.h"

#include <kzmac/Appearance.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <algorithm>

#include "forms/execution/saisierec.h"
#include "shell/processes/FormStack.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/WindowHelpers.h"
#include "shell/windows/WindowTable.h"
#include "toolbox/core/Ref32.h"

namespace {

int16_t Clamp16(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, -32768, 32767));
}

int32_t BarWidth(saisierec* context) {
    if (!context->showScrollBars) return 0;
    int32_t width = 0;
    if (GetThemeMetric(kThemeMetricScrollBarWidth, &width) != noErr || width <= 0) return 16;
    return width;
}

FormHeaderRecord* HeaderOf(saisierec* context) {
    FormRecordHandle header = context ? context->GetFormHeader() : nullptr;
    return header && *header ? RecordAs<FormHeaderRecord>(header) : nullptr;
}

void MakePortCurrent(WindowRef window) {
    if (window) SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
}

bool Limits(saisierec* context, bool width, int16_t* min, int16_t* max) {
    bool resizable = true;
    int16_t low = 0, high = kUnlimitedFormSize;
    if (context && context->UsesFormSizeSettings()) {
        const FormHeaderRecord* h = HeaderOf(context);
        low = width ? h->minimumWidth : h->minimumHeight;
        high = width ? h->maximumWidth : h->maximumHeight;
        resizable = (width ? h->fixedWidth : h->fixedHeight) == 0;
    }
    if (min) *min = low;
    if (max) *max = high;
    return resizable;
}

} // namespace

WindowRef ChooseFormWindow() {
    taskuser* process = gCurrentProcessRecord;
    if (!process || process->noUserInterface) return gCurrentFormWindow;
    WindowRef window = WindowOfRef32(process->formStackTop);
    if (!window) window = WindowOfRef32(process->formStackReturnWindow);
    if (!window) window = gCurrentFormWindow;
    if (!window) return nullptr;
    MoveParkedWindowBack(window);
    if (!IsWindowVisible(window)) ShowWindow(window);
    return window;
}

void PopFormContextsTo(int16_t level) {
    taskuser* process = gCurrentProcessRecord;
    if (!process || !process->formStackTop || process->formStackLockLevel > 0) return;
    // The stack is walked down to level but never past its last entry, whatever the level.
    for (int32_t n = process->formStackCount; n >= level && process->formStackCount > 0; --n) {
        WindowRef closing = PopFormStackWindow(process);
        if (process->formStackCount == 0) {
            gCurrentFormWindow = WindowOfRef32(process->formStackReturnWindow);
        } else {
            gCurrentFormWindow = WindowOfRef32(process->formStackTop);
        }
        if (closing) HideAndDisposeWindow(closing);
        MakePortCurrent(gCurrentFormWindow);
    }
}

bool GetFormWidthLimits(saisierec* context, int16_t* min, int16_t* max) {
    return Limits(context, true, min, max);
}

bool GetFormHeightLimits(saisierec* context, int16_t* min, int16_t* max) {
    return Limits(context, false, min, max);
}

void SetFormWidthResizable(saisierec* context, bool resizable) {
    if (FormHeaderRecord* h = HeaderOf(context)) h->fixedWidth = resizable ? 0 : 1;
}

void SetFormHeightResizable(saisierec* context, bool resizable) {
    if (FormHeaderRecord* h = HeaderOf(context)) h->fixedHeight = resizable ? 0 : 1;
}

void SetFormWidthLimits(saisierec* context, int16_t min, int16_t max) {
    if (FormHeaderRecord* h = HeaderOf(context)) {
        h->minimumWidth = min;
        h->maximumWidth = max;
    }
}

void SetFormHeightLimits(saisierec* context, int16_t min, int16_t max) {
    if (FormHeaderRecord* h = HeaderOf(context)) {
        h->minimumHeight = min;
        h->maximumHeight = max;
    }
}

void GetFormWindowLimits(saisierec* context, int16_t* minW, int16_t* maxW, int16_t* minH,
                         int16_t* maxH) {
    int16_t lowW = 0, highW = 0, lowH = 0, highH = 0;
    const bool resizableW = GetFormWidthLimits(context, &lowW, &highW);
    const bool resizableH = GetFormHeightLimits(context, &lowH, &highH);
    if (context) {
        const int32_t b = BarWidth(context);
        const int32_t baseW = context->GetOriginH() + b;
        if (!resizableW)
            lowW = highW = Clamp16(baseW + context->GetStoredViewWidth());
        else if (context->MustFitWidth())
            lowW = Clamp16(std::max<int32_t>(lowW, baseW + context->GetContentWidth()));
        else
            lowW = Clamp16(std::max<int32_t>(lowW, context->GetOriginH()));
        const int32_t baseH = context->GetOriginV() + b;
        if (!resizableH)
            lowH = highH = Clamp16(baseH + context->GetStoredViewHeight());
        else if (context->MustFitHeight())
            lowH = Clamp16(std::max<int32_t>(lowH, baseH + context->GetContentHeight()));
        else
            lowH = Clamp16(std::max<int32_t>(lowH, context->GetOriginV()));
    }
    if (minW) *minW = lowW;
    if (maxW) *maxW = highW;
    if (minH) *minH = lowH;
    if (maxH) *maxH = highH;
}

void FormContentRectInWindow(saisierec* context, Rect* out, const Rect& in) {
    if (!out) return;
    *out = in;
    if (!context) return;
    OffsetRect(out, context->GetOriginH(), context->GetOriginV());
    const int32_t b = BarWidth(context);
    out->right = Clamp16(out->right - b);
    out->bottom = Clamp16(out->bottom - b);
}
