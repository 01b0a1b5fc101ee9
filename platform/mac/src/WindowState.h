// The windows and controls that the stand-ins make for themselves. Internal.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/MacWindows.h>

namespace kzplat::windows {

// A visible window in front of the others, with the content rectangle in global coordinates;
// null when no memory is left. Its update region starts pending.
WindowRef NewWindow(const Rect& content);
// Disposes of the window and its controls; a window that is not live is ignored.
void DisposeWindow(WindowRef window);
bool UpdatePending(WindowRef window);
// The controls of the window in creation order.
int CountControls(WindowRef window);
ControlRef ControlAt(WindowRef window, int index);
// The first control whose id number (whatever its signature) is the number, or null.
ControlRef ControlWithNumber(WindowRef window, int32_t number);
// Puts the window right behind `behind`: kFirstWindowOfClass in front of all, null behind all.
void PlaceBehind(WindowRef window, WindowRef behind);
void SetClass(WindowRef window, WindowClass windowClass);
// The window's content needs drawing again.
void Invalidate(WindowRef window);
// Disposes of every window and control.
void Reset();
// The window's group, sheet parent, collapse state, reference constant and update region go
// (WindowExtras.cpp); release false: the memory is being reset as a whole and the region's
// handle is gone already.
void ForgetExtras(WindowRef window, bool release);
void ResetExtras();
// The palette attached to the window (the Palette Manager's; null: none).
void* Palette(WindowRef window);
void SetPalette(WindowRef window, void* palette);
// Detaches a palette that is being disposed of from every window.
void ForgetPalette(void* palette);

} // namespace kzplat::windows
