#include "ui/AppDragHandlers.h"

#include "ui/VDragDropDragger.h"

namespace {

// A dragger for a drag from outside, on the handlers' list while the drag is over the
// application's windows.
class ReceivingDragger : public VDragDropDragger {
public:
    explicit ReceivingDragger(DragRef drag) : VDragDropDragger(drag) {}
    ReceivingDragger* fNext = nullptr;
};

struct DragHandlersState {
    ReceivingDragger* receiving = nullptr;
    // The last drop answer of a drag from outside, kept for the receive handler that the Drag
    // Manager calls after the leave-handler message.
    DragRef answeredDrag = nullptr;
    OSErr answer = dragNotAcceptedErr;
};

DragHandlersState gDragHandlers;

ReceivingDragger* FindReceiving(DragRef drag) {
    for (ReceivingDragger* r = gDragHandlers.receiving; r; r = r->fNext)
        if (r->GetDragRef() == drag) return r;
    return nullptr;
}

void DeleteReceiving(ReceivingDragger* dragger) {
    for (ReceivingDragger** link = &gDragHandlers.receiving; *link; link = &(*link)->fNext) {
        if (*link != dragger) continue;
        *link = dragger->fNext;
        delete dragger;
        return;
    }
}

} // namespace

OSErr AppDragTrackingHandler(DragTrackingMessage message, WindowRef, void*, DragRef drag) {
    // A drag already taken as one from outside stays one, whatever its flavours name.
    ReceivingDragger* receiving = FindReceiving(drag);
    if (!receiving) {
        if (VDragger* own = VDragger::FromDrag(drag)) {
            own->HandleTrackingMessage(message, drag);
            return noErr;
        }
    }
    if (message == kDragTrackingEnterHandler) {
        // One drag at a time: an answer no receive handler asked for is gone.
        gDragHandlers.answeredDrag = nullptr;
        if (receiving) return noErr;
        receiving = new ReceivingDragger(drag);
        if (!receiving) return memFullErr;
        receiving->SetDropLocator(new VDropFrameLocator);
        receiving->fNext = gDragHandlers.receiving;
        gDragHandlers.receiving = receiving;
        return noErr;
    }
    if (!receiving) return noErr;
    receiving->HandleTrackingMessage(message, drag);
    if (message == kDragTrackingLeaveHandler) {
        gDragHandlers.answeredDrag = drag;
        gDragHandlers.answer = receiving->ReceiveAnswer();
        DeleteReceiving(receiving);
    }
    return noErr;
}

OSErr AppDragReceiveHandler(WindowRef, void*, DragRef drag) {
    if (drag && gDragHandlers.answeredDrag == drag) {
        gDragHandlers.answeredDrag = nullptr;
        return gDragHandlers.answer;
    }
    if (VDragger* own = VDragger::FromDrag(drag)) return own->ReceiveAnswer();
    return dragNotAcceptedErr;
}

bool InstallAppDragHandlers() {
    const OSErr tracking = InstallTrackingHandler(AppDragTrackingHandler, nullptr, nullptr);
    const OSErr receive = InstallReceiveHandler(AppDragReceiveHandler, nullptr, nullptr);
    return (tracking == noErr || tracking == duplicateHandlerErr) &&
           (receive == noErr || receive == duplicateHandlerErr);
}

void RemoveAppDragHandlers() {
    RemoveTrackingHandler(AppDragTrackingHandler, nullptr);
    RemoveReceiveHandler(AppDragReceiveHandler, nullptr);
    while (gDragHandlers.receiving)
        DeleteReceiving(gDragHandlers.receiving);
    gDragHandlers = DragHandlersState{};
}

int32_t CountReceivingDraggers() {
    int32_t count = 0;
    for (const ReceivingDragger* r = gDragHandlers.receiving; r; r = r->fNext)
        ++count;
    return count;
}

bool HasPendingOutsideAnswer() {
    return gDragHandlers.answeredDrag != nullptr;
}
