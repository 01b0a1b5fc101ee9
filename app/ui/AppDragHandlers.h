// The application's Drag Manager handlers, installed for every window by the start-up: the
// tracking handler hands each message of a framework drag to the drag's dragger, and makes a
// receiving dragger for a drag that comes from outside (from its enter-handler message to its
// leave-handler message); the receive handler answers whether a frame took the drop.
#pragma once

#include <kzmac/Drag.h>

#include <cstdint>

OSErr AppDragTrackingHandler(DragTrackingMessage message, WindowRef window, void* refCon,
                             DragRef drag);
// A framework drag: its dragger's ReceiveAnswer. A drag from outside: the answer its receiving
// dragger gave at its drop (-1857 when nothing took it, or when no receiving dragger saw it).
OSErr AppDragReceiveHandler(WindowRef window, void* refCon, DragRef drag);

// Installs both for every window; a second call changes nothing. False when the Drag Manager
// refused one (the other stays installed).
bool InstallAppDragHandlers();
// Removes both and deletes the receiving draggers still there.
void RemoveAppDragHandlers();
// Receiving draggers alive (between message 1 and message 5 of a drag from outside).
int32_t CountReceivingDraggers();
// Whether a drop answer of a drag from outside is kept for its receive handler.
bool HasPendingOutsideAnswer();
