#include "forms/execution/FormMouse.h"

#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdint>

#include "forms/execution/FormEvents.h"
#include "forms/execution/FormRunning.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/saisierec.h"
#include "shell/windows/WindowTable.h"

void HandleMouseDown(FormHandlerState&) {}

namespace {

int16_t Width(const Rect& r) {
    return int16_t(std::clamp<int32_t>(r.right - r.left, 0, INT16_MAX));
}
int16_t Height(const Rect& r) {
    return int16_t(std::clamp<int32_t>(r.bottom - r.top, 0, INT16_MAX));
}

bool UpdatesSuspended(WindowRef window) {
    WindowRecord record{};
    return window && GetWindowRecordCopy(window, &record) && record.updateHold > 0;
}

// The view takes the form's area of the window's port; answers whether its size changed.
bool FitViewToWindow(saisierec* context) {
    WindowRef const window = context->window;
    if (!window || ProcessIsWindowless()) return false;
    Rect old;
    context->GetOriginInWindow(&old, false);
    Rect port;
    GetPortBounds(GetWindowPort(window), &port);
    Rect area;
    FormContentRectInWindow(context, &area, port);
    const bool widthChanged = Width(area) != Width(old);
    const bool heightChanged = Height(area) != Height(old);
    if (widthChanged) context->SetViewWidth(Width(area));
    if (heightChanged) context->SetViewHeight(Height(area));
    if (!widthChanged && !heightChanged) return false;
    context->UpdateContentSize(true);
    InvalWindowRect(window, &port);
    return true;
}

} // namespace

int AdaptToWindowSize(saisierec* context, bool sendResizeNow, bool force) {
    if (!context) return 0;
    if (force || (context->methodDepth == 0 && !UpdatesSuspended(context->window)))
        FitViewToWindow(context);
    if (sendResizeNow) {
        context->resizeEventPending = 0;
        RunFormEventMethods(context, kFormEventResized, 0, nullptr, nullptr, false);
    } else {
        context->resizeEventPending = 1;
    }
    return 0;
}
