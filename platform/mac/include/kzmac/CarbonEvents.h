// Carbon events: event references with typed parameters, their conversion to event records,
// and mouse tracking.
#pragma once

#include <kzmac/AEDataModel.h>
#include <kzmac/CFBase.h>
#include <kzmac/CoreGraphics.h>
#include <kzmac/Events.h>

extern "C" {

typedef struct OpaqueEventRef* EventRef;
typedef struct OpaqueEventHandlerCallRef* EventHandlerCallRef;
// An event handler: noErr when it handled the event, eventNotHandledErr to pass it on.
typedef OSStatus (*EventHandlerProcPtr)(EventHandlerCallRef inHandlerCallRef, EventRef inEvent,
                                        void* inUserData);
typedef double EventTime; // seconds
typedef EventTime EventTimeout;
typedef uint32_t EventAttributes;
typedef OSType EventParamName;
typedef OSType EventParamType;
typedef uint16_t MouseTrackingResult;
typedef struct OpaqueGrafPtr* GrafPtr;

constexpr EventTime kEventDurationForever = -1.0;

enum : OSStatus {
    eventInternalErr = -9868,
    eventParameterNotFoundErr = -9870,
    eventNotHandledErr = -9874,
};

enum : uint32_t {
    kEventClassMouse = 0x6D6F7573,     // 'mous'
    kEventClassKeyboard = 0x6B657962,  // 'keyb'
    kEventClassTextInput = 0x74657874, // 'text'
    kEventClassControl = 0x636E746C,   // 'cntl'
    kEventClassWindow = 0x77696E64,    // 'wind'
};
enum : uint32_t {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    // The wheel turned: its delta, its axis and the mouse location (kEventParamMouseWheel…,
    // kEventParamMouseLocation as typeHIPoint).
    kEventMouseWheelMoved = 10,
    kEventRawKeyDown = 1,
    kEventRawKeyRepeat = 2,
    kEventRawKeyUp = 3,
    kEventTextInputUpdateActiveInputArea = 1,
    kEventTextInputUnicodeForKeyEvent = 2,
    kEventControlDraw = 4,
    kEventWindowActivated = 5,
    kEventWindowDeactivated = 6,
    kEventWindowShown = 24,
    kEventWindowClosed = 73,
};

enum : EventAttributes {
    kEventAttributeNone = 0,
};

enum : EventParamName {
    kEventParamDirectObject = 0x2D2D2D2D,    // '----'
    kEventParamMouseLocation = 0x6D6C6F63,   // 'mloc': typeQDPoint, or typeHIPoint
    kEventParamMouseWheelAxis = 0x6D776178,  // 'mwax': typeMouseWheelAxis
    kEventParamMouseWheelDelta = 0x6D77646C, // 'mwdl': typeSInt32, notches
    kEventParamKeyModifiers = 0x6B6D6F64,    // 'kmod'
    kEventParamKeyMacCharCodes = 0x6B636872, // 'kchr'
    kEventParamKeyCode = 0x6B636F64,         // 'kcod'
    kEventParamKeyUnicodes = 0x6B756E69,     // 'kuni': typeUnicodeText
    // Text input: the raw keyboard event a Unicode-for-key event stands for (typeEventRef), the
    // text to insert (typeUnicodeText) and how many of its bytes are confirmed (typeSInt32;
    // -1: all of them, 0: none, the text is still being composed).
    kEventParamTextInputSendKeyboardEvent = 0x74736B65, // 'tske'
    kEventParamTextInputSendText = 0x74737478,          // 'tstx'
    kEventParamTextInputSendFixLen = 0x74736678,        // 'tsfx'
};
enum : EventParamType {
    typeQDPoint = 0x51447074,        // 'QDpt'
    typeUInt32 = 0x6D61676E,         // 'magn'
    typeChar = 0x54455854,           // 'TEXT'
    typeUnicodeText = 0x75747874,    // 'utxt'
    typeSInt32 = 0x6C6F6E67,         // 'long'
    typeBoolean = 0x626F6F6C,        // 'bool'
    typeEventRef = 0x65767266,       // 'evrf'
    typeControlRef = 0x6374726C,     // 'ctrl'
    typeWindowRef = 0x77696E64,      // 'wind'
    typeHIPoint = 0x68697074,        // 'hipt'
    typeMouseWheelAxis = 0x6D776178, // 'mwax'
};

// A point in floating-point coordinates, global for a mouse event.
typedef CGPoint HIPoint;
typedef uint16_t EventMouseWheelAxis;
enum : EventMouseWheelAxis {
    kEventMouseWheelAxisX = 0,
    kEventMouseWheelAxisY = 1,
};

enum : MouseTrackingResult {
    kMouseTrackingMouseDown = 1,
    kMouseTrackingMouseUp = 2,
    kMouseTrackingMouseExited = 3,
    kMouseTrackingMouseEntered = 4,
    kMouseTrackingMouseDragged = 5,
    kMouseTrackingKeyModifiersChanged = 6,
    kMouseTrackingUserCancelled = 7,
    kMouseTrackingTimedOut = 8,
};
enum : OptionBits {
    kTrackMouseLocationOptionDontConsumeMouseUp = 1 << 0,
};

// A new event with one reference; when 0 means now.
OSStatus CreateEvent(CFAllocatorRef inAllocator, uint32_t inClassID, uint32_t inKind,
                     EventTime inWhen, EventAttributes inAttributes, EventRef* outEvent);
EventRef RetainEvent(EventRef inEvent);
void ReleaseEvent(EventRef inEvent);
ItemCount GetEventRetainCount(EventRef inEvent);
uint32_t GetEventClass(EventRef inEvent);
uint32_t GetEventKind(EventRef inEvent);
EventTime GetEventTime(EventRef inEvent);
OSStatus SetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inType,
                           ByteCount inSize, const void* inDataPtr);
// Copies at most inBufferSize bytes; *outActualSize gets the parameter's whole size.
OSStatus GetEventParameter(EventRef inEvent, EventParamName inName, EventParamType inDesiredType,
                           EventParamType* outActualType, ByteCount inBufferSize,
                           ByteCount* outActualSize, void* outData);
// Mouse-down and -up and raw key events have an event record, and a Unicode-for-key event the
// record of the raw keyboard event it carries; others answer false.
Boolean ConvertEventRefToEventRecord(EventRef inEvent, EventRecord* outEvent);

// Waits for the next mouse-up (or mouse-down) at most inTimeout seconds. The point is in the
// port's local coordinates (the current port's when none is given); paramErr for a port that
// is not live.
OSStatus TrackMouseLocationWithOptions(GrafPtr inPort, OptionBits inOptions, EventTimeout inTimeout,
                                       Point* outPt, uint32_t* outModifiers,
                                       MouseTrackingResult* outResult);

} // extern "C"

// The event loop: receiving events, event targets and handlers.
extern "C" {

typedef struct OpaqueEventTargetRef* EventTargetRef;
typedef struct OpaqueEventHandlerRef* EventHandlerRef;
typedef EventHandlerProcPtr EventHandlerUPP;
typedef struct OpaqueWindowPtr* WindowRef;

struct EventTypeSpec {
    uint32_t eventClass;
    uint32_t eventKind;
};

enum : OSStatus {
    eventLoopTimedOutErr = -9875,
};
constexpr EventTimeout kEventDurationNoWait = 0.0;

// The events that come from the Event Manager's queue, and the update events of windows that
// need drawing, all carry their event record: ConvertEventRefToEventRecord answers it.
enum : uint32_t {
    kEventClassKzClassic = 0x4B7A636C, // 'Kzcl': a queued event of any other kind
};
enum : EventParamName {
    kEventParamKzEventRecord = 0x4B7A6572, // 'Kzer'
};
enum : EventParamType {
    typeKzEventRecord = 0x4B7A6572,
};

// The next event (every kind; the type list is not used), waiting up to inTimeout seconds
// (kEventDurationForever: until one is posted; the virtual clock moves on to it). With no event
// of the queue, the front visible window that needs drawing gives an update event. The caller
// releases the event. eventLoopTimedOutErr when none came.
OSStatus ReceiveNextEvent(ItemCount inNumTypes, const EventTypeSpec* inList, EventTimeout inTimeout,
                          Boolean inPullEvent, EventRef* outEvent);

EventTargetRef GetApplicationEventTarget(void);
// A window's own target: the handlers installed on it see the events sent to it. A window that
// becomes active or inactive gets 'wind' kEventWindowActivated or kEventWindowDeactivated, one
// that is shown kEventWindowShown after its activation, and one being disposed of
// kEventWindowClosed while it is still live, each with the window as the direct object
// (typeWindowRef); HiliteWindow alone sends nothing. Null for a window that is not live; the
// target and its handlers go with the window.
EventTargetRef GetWindowEventTarget(WindowRef inWindow);
// A control's own target: a draw event ('cntl', kEventControlDraw, the control as the direct
// object, typeControlRef) is sent to it each time the control is drawn, and a handler that
// answers anything but eventNotHandledErr draws in its place. Null for a control that is not
// live; the target and its handlers go with the control.
typedef struct OpaqueControlRef* ControlRef;
EventTargetRef GetControlEventTarget(ControlRef inControl);
// Events sent to the dispatcher reach the application target's handlers.
EventTargetRef GetEventDispatcherTarget(void);
// Handlers are called newest first for the class and kind they were installed for; one that
// answers eventNotHandledErr passes the event on.
OSStatus InstallEventHandler(EventTargetRef inTarget, EventHandlerUPP inHandler,
                             ItemCount inNumTypes, const EventTypeSpec* inList, void* inUserData,
                             EventHandlerRef* outRef);
OSStatus RemoveEventHandler(EventHandlerRef inHandlerRef);
OSStatus CallNextEventHandler(EventHandlerCallRef inCallRef, EventRef inEvent);
// eventNotHandledErr when no handler took it.
OSStatus SendEventToEventTarget(EventRef inEvent, EventTargetRef inTarget);

// Removes the queued events of the kinds in whichMask (stopMask is not used).
void FlushEvents(EventMask whichMask, EventMask stopMask);

} // extern "C"
