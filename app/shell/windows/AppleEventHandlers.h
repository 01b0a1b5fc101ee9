// Apple events, the splash window and the process body of the Apple-event process, least form.
// No launch or Apple events arise in this program (the command line's structure path stands in
// for the open-document event); a quit event that arrives all the same posts the quit message.
#pragma once

#include <kzmac/MacTypes.h>

typedef struct OpaqueWindowPtr* WindowRef;

// The splash window while it is shown (never, headless), else null.
extern WindowRef gSplashWindow;
void CloseSplashWindow();

// 'aevt'/'quit': posts 'QUIT' with the value 0 to the default process.
OSErr HandleQuitEvent();

// The body of the process the event layer starts for a high-level event: binds a record to its
// fiber, takes the event that started it, closes its record and ends (no Apple event is
// processed yet).
void AppleEventProcessMain();
