// The windows and controls that the stand-ins make for themselves. Internal.
#pragma once

#include <kzmac/Controls.h>
#include <kzmac/MacWindows.h>

namespace kzplat::windows {

// A window in front of the others of its group (visible unless asked otherwise), with the
// content rectangle in global coordinates; null when no memory is left. Its update region
// starts pending. It has the stand-ins' chrome until SetChrome.
WindowRef NewWindow(const Rect& content, bool visible = true);
// The window takes the chrome of its class and attributes (procID: its classic definition, -1
// for a window made from a class).
void SetChrome(WindowRef window, WindowAttributes attributes, int16_t procID);
void SetAttributes(WindowRef window, WindowAttributes attributes);
// The structure's widths around the content, and the title bar's (0: none; beside the content
// on the left when side).
struct Chrome {
    int16_t left = 0, top = 0, right = 0, bottom = 0;
    int16_t titleBar = 0;
    bool side = false;
    bool framed = false;
};
Chrome ChromeOf(WindowRef window);
// The box of the part in global coordinates (inGoAway, inCollapseBox, inZoomIn or inZoomOut);
// false when the window has none.
bool BoxOf(WindowRef window, WindowPartCode part, Rect* box);
// Sorts the window list by layer again (after a group or a sheet changed).
void Arrange();
// The window's place among the layers (smaller: nearer the front) and its shown sheet's parent
// (WindowExtras.cpp).
int LayerRank(WindowRef window);
WindowRef ShownSheetParent(WindowRef window);
WindowActivationScope ScopeOf(WindowRef window);
// Icon references go (Icons.cpp).
void ResetIcons();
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
// Into the current port: the picture of a live scroll bar (procedure 386) with these bounds,
// value and range, as such a control draws itself (its frame, the thumb placed by the value; with
// an empty range, nothing to scroll, a gray frame and no thumb).
void DrawScrollBar(const Rect& bounds, int32_t value, int32_t minimum, int32_t maximum);
// The window's group, sheet parent, collapse state, reference constant and update region go
// (WindowExtras.cpp); release false: the memory is being reset as a whole and the region's
// handle is gone already.
void ForgetExtras(WindowRef window, bool release);
// The whole content is pending again: a partial update region is dropped.
void ForgetPartialUpdate(WindowRef window);
void ResetExtras();
// The palette attached to the window (the Palette Manager's; null: none).
void* Palette(WindowRef window);
void SetPalette(WindowRef window, void* palette);
// Detaches a palette that is being disposed of from every window.
void ForgetPalette(void* palette);

} // namespace kzplat::windows
