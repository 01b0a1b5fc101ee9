// Drag Manager: drags of typed data between windows of the process, with the tracking and
// receive handlers of the windows under the mouse.
//
// A drag carries items, each under a reference number its sender chooses; an item carries
// flavours of data keyed by type, in the order they were added. TrackDrag follows the mouse
// from the mouse-down it is given to the next mouse-up: the handlers of the windows the mouse
// passes see messages 1 to 5 in order (enter handler, enter window, in window, leave window,
// leave handler), and at the mouse-up the receive handlers of the window under the mouse are
// asked, in the order they were installed, until one takes the drop.
#pragma once

#include <kzmac/AEDataModel.h>
#include <kzmac/Events.h>
#include <kzmac/MacTypes.h>
#include <kzmac/MacWindows.h>

extern "C" {

typedef struct OpaqueDragRef* DragRef;
typedef uint32_t DragItemRef;
typedef OSType FlavorType;
typedef uint32_t FlavorFlags;
typedef uint32_t DragAttributes;
typedef uint32_t DragActions;
typedef int16_t DragTrackingMessage;

enum : DragTrackingMessage {
    kDragTrackingEnterHandler = 1,
    kDragTrackingEnterWindow = 2,
    kDragTrackingInWindow = 3,
    kDragTrackingLeaveWindow = 4,
    kDragTrackingLeaveHandler = 5,
};

enum : FlavorFlags {
    flavorSenderOnly = 0x00000001,
    flavorSenderTranslated = 0x00000002,
    flavorNotSaved = 0x00000004,
    flavorSystemTranslated = 0x00000100,
};

enum : DragAttributes {
    kDragHasLeftSenderWindow = 0x00000001,
    kDragInsideSenderApplication = 0x00000002,
    kDragInsideSenderWindow = 0x00000004,
};

enum : DragActions {
    kDragActionNothing = 0,
    kDragActionCopy = 1,
    kDragActionAlias = 1u << 1,
    kDragActionGeneric = 1u << 2,
    kDragActionPrivate = 1u << 3,
    kDragActionMove = 1u << 4,
    kDragActionDelete = 1u << 5,
    kDragActionAll = 0xFFFFFFFFu,
};

enum : OSErr {
    badDragRefErr = -1850,
    badDragItemErr = -1851,
    badDragFlavorErr = -1852,
    duplicateFlavorErr = -1853,
    cantGetFlavorErr = -1854,
    duplicateHandlerErr = -1855,
    handlerNotFoundErr = -1856,
    dragNotAcceptedErr = -1857,
};

// theWindow is the window under the mouse; handlerRefCon the value given at installation.
typedef OSErr (*DragTrackingHandlerProcPtr)(DragTrackingMessage message, WindowRef theWindow,
                                            void* handlerRefCon, DragRef theDrag);
typedef OSErr (*DragReceiveHandlerProcPtr)(WindowRef theWindow, void* handlerRefCon,
                                           DragRef theDrag);
// Called at every step of TrackDrag with the global mouse and the modifiers, which it may
// change; an error ends the drag without a drop and is TrackDrag's answer.
typedef OSErr (*DragInputProcPtr)(Point* mouse, int16_t* modifiers, void* dragInputRefCon,
                                  DragRef theDrag);
typedef DragTrackingHandlerProcPtr DragTrackingHandlerUPP;
typedef DragReceiveHandlerProcPtr DragReceiveHandlerUPP;
typedef DragInputProcPtr DragInputUPP;

// A new drag with no items; its drop action is kDragActionAll.
OSErr NewDrag(DragRef* theDrag);
// badDragRefErr for a reference that is not a live drag.
OSErr DisposeDrag(DragRef theDrag);

// Adds a flavour to the item, creating the item on its first flavour. duplicateFlavorErr when
// the item has the type already; paramErr for a type 0, a negative size or no data for a
// size above 0.
OSErr AddDragItemFlavor(DragRef theDrag, DragItemRef theItemRef, FlavorType theType,
                        const void* dataPtr, Size dataSize, FlavorFlags theFlags);
// The item's rectangle in global coordinates; badDragItemErr for an item the drag lacks.
OSErr SetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, const Rect* itemBounds);
OSErr GetDragItemBounds(DragRef theDrag, DragItemRef theItemRef, Rect* itemBounds);
// A null procedure removes it.
OSErr SetDragInputProc(DragRef theDrag, DragInputUPP inputProc, void* dragInputRefCon);

OSErr CountDragItems(DragRef theDrag, uint16_t* numItems);
// index from 1, in the order the items were made; badDragItemErr outside 1..count.
OSErr GetDragItemReferenceNumber(DragRef theDrag, uint16_t index, DragItemRef* theItemRef);
OSErr CountDragItemFlavors(DragRef theDrag, DragItemRef theItemRef, uint16_t* numFlavors);
// index from 1, in the order the flavours were added; badDragFlavorErr outside 1..count.
OSErr GetFlavorType(DragRef theDrag, DragItemRef theItemRef, uint16_t index, FlavorType* theType);
// badDragFlavorErr when the item has no flavour of the type.
OSErr GetFlavorFlags(DragRef theDrag, DragItemRef theItemRef, FlavorType theType,
                     FlavorFlags* theFlags);
OSErr GetFlavorDataSize(DragRef theDrag, DragItemRef theItemRef, FlavorType theType,
                        Size* dataSize);
// *dataSize is the room at dataPtr on entry and the bytes copied, from dataOffset on, on
// return; cantGetFlavorErr for an offset past the data's end.
OSErr GetFlavorData(DragRef theDrag, DragItemRef theItemRef, FlavorType theType, void* dataPtr,
                    Size* dataSize, uint32_t dataOffset);

// The mouse, global, as the last step of the drag saw it; both points are the same since no
// window pins the mouse.
OSErr GetDragMouse(DragRef theDrag, Point* mouse, Point* globalPinnedMouse);
// The modifiers now, at the mouse-down that began the drag and at the mouse-up that ended it.
OSErr GetDragModifiers(DragRef theDrag, int16_t* modifiers, int16_t* mouseDownModifiers,
                       int16_t* mouseUpModifiers);
OSErr GetDragAttributes(DragRef theDrag, DragAttributes* flags);
// Where the drop landed outside the process: nothing outside it takes drops, so always a
// descriptor of typeNull.
OSErr GetDropLocation(DragRef theDrag, AEDesc* dropLocation);
OSErr SetDragDropAction(DragRef theDrag, DragActions inAction);
OSErr GetDragDropAction(DragRef theDrag, DragActions* outAction);

// Follows the mouse script from theEvent (a mouse-down, global) to the mouse-up and answers
// the taking receive handler's noErr, the last receive handler's error, or dragNotAcceptedErr
// when the window under the mouse-up has no receive handler. theRegion is the outline in
// global coordinates (null: none).
OSErr TrackDrag(DragRef theDrag, const EventRecord* theEvent, RgnHandle theRegion);

// A null window installs for every window. duplicateHandlerErr when the same procedure is
// installed for the window already (the reference value is not compared).
OSErr InstallTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow,
                             void* handlerRefCon);
OSErr InstallReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow,
                            void* handlerRefCon);
// handlerNotFoundErr when the procedure is not installed for that window.
OSErr RemoveTrackingHandler(DragTrackingHandlerUPP trackingHandler, WindowRef theWindow);
OSErr RemoveReceiveHandler(DragReceiveHandlerUPP receiveHandler, WindowRef theWindow);

// Inverts a ring three pixels wide around the region (inside it when inside is true) in the
// current port; HideDragHilite inverts the same ring in the same port again, so the port's
// pixels come back. Showing again hides the shown ring first.
OSErr ShowDragHilite(DragRef theDrag, RgnHandle hiliteFrame, Boolean inside);
OSErr HideDragHilite(DragRef theDrag);

// True as soon as the mouse is more than three pixels away (horizontally or vertically) from
// initialGlobalMouse with the button down; false when the button comes up first (the end of
// the mouse script counts as the button coming up).
Boolean WaitMouseMoved(Point initialGlobalMouse);

} // extern "C"
