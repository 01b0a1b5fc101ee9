// The event layer's values that the scheduler, the windows and the other parts of the shell read
// and set: process-wide (none is saved per process), made and reset with the shell's entry of the
// state table, reached through EventGlobals() (defined with the event layer, ProcessEvents.cpp).
#pragma once

#include <kzmac/Events.h>

#include <cstdint>

// The typed-key buffer keeps this many characters.
constexpr int32_t kTypedKeyBufferLength = 20;

struct EventLayerGlobals {
    // The event-call process (the process that runs the installed event-call method), the
    // Apple-event process and the default process (the one whose menu bar is shown); slots, 0
    // none.
    int16_t eventCallProcess = 0;
    int16_t appleEventProcess = 0;
    int16_t defaultProcess = 0;
    // Set when the event-call process was cancelled (Command, Control and Shift with the key of
    // code 8 or 40).
    bool eventCallCancelled = false;
    // The record of the high-level event that started the Apple-event process, for it to take.
    EventRecord pendingAppleEvent = {};
    // The typed-key buffer (a length-byte string).
    unsigned char typedKeys[kTypedKeyBufferLength + 1] = {0};
    // Set when the hidden main window was dragged.
    bool mainWindowMoved = false;
};
EventLayerGlobals& EventGlobals();
