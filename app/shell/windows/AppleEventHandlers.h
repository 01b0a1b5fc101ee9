// Apple events, the window event handler, the splash window and the process body of the
// Apple-event process, least form. No launch or Apple events arise in this program (the command
// line's structure path stands in for the open-document event); a quit event that arrives all
// the same posts the quit message.
#pragma once

#include <kzmac/MacTypes.h>

typedef struct OpaqueWindowPtr* WindowRef;

// The splash window while it is shown (never, headless), else null.
extern WindowRef gSplashWindow;
void CloseSplashWindow();

// The window table installs it on each window it registers: when the system activates the window
// (a window shown in front, or selected, by any code), a document or modal window becomes the
// table's active window, which its form draws by; when the system shows a window and the table
// has no active window, the front one that may be is activated; a window that closes leaves the
// table and, when it was the active one, the front document window follows it. The default
// process follows each of them. The other window events (deactivated, bounds, drawing) are not
// handled here.
void InstallWindowEventHandler(WindowRef window);

// 'aevt'/'quit': posts 'QUIT' with the value 0 to the default process.
OSErr HandleQuitEvent();

// The body of the process the event layer starts for a high-level event: binds a record to its
// fiber, takes the event that started it, closes its record and ends (no Apple event is
// processed yet).
void AppleEventProcessMain();
