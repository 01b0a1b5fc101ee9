#include "forms/execution/FormMouse.h"

#include "forms/execution/FormEvents.h"
#include "forms/execution/FormWindowEvents.h"
#include "forms/execution/saisierec.h"

void HandleMouseDown(FormHandlerState&) {}

int AdaptToWindowSize(saisierec* context, bool sendResizeNow, bool) {
    if (!context) return 0;
    if (sendResizeNow) {
        context->resizeEventPending = 0;
        RunFormEventMethods(context, kFormEventResized, 0, nullptr, nullptr, false);
    } else {
        context->resizeEventPending = 1;
    }
    return 0;
}
