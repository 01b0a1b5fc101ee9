// Window Manager: the least of it that modal system dialogs need. Windows are made by the
// stand-ins that show them (the file dialogs); a window's content is kept in global
// coordinates below a title bar of kWindowTitleBarHeight pixels. Each window owns a port,
// made and disposed of with it, whose local (0, 0) is the content's top-left corner.
#pragma once

#include <kzmac/MacTypes.h>
#include <kzmac/QDPorts.h>

extern "C" {

typedef struct OpaqueWindowPtr* WindowRef;
typedef int16_t WindowPartCode;
typedef uint16_t WindowRegionCode;

enum : WindowPartCode {
    inDesk = 0,
    inNoWindow = 0,
    inMenuBar = 1,
    inContent = 3,
    inDrag = 4,
    inGrow = 5,
    inGoAway = 6,
    inZoomIn = 7,
    inZoomOut = 8,
    inProxyIcon = 11,
};

enum : WindowRegionCode {
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
};

constexpr int16_t kWindowTitleBarHeight = 22;
constexpr int16_t kMenuBarHeight = 22;
// The zoom box: a square in the title bar, at this distance from the structure's left edge
// and top.
constexpr int16_t kZoomBoxLeft = 48;
constexpr int16_t kZoomBoxTop = 4;
constexpr int16_t kZoomBoxSize = 14;

typedef uint32_t WindowClass;
enum : WindowClass {
    kAlertWindowClass = 1,
    kMovableAlertWindowClass = 2,
    kModalWindowClass = 3,
    kMovableModalWindowClass = 4,
    kFloatingWindowClass = 5,
    kDocumentWindowClass = 6,
    kUtilityWindowClass = 8,
    kHelpWindowClass = 10,
    kSheetWindowClass = 11,
    kToolbarWindowClass = 12,
    kPlainWindowClass = 13,
    kOverlayWindowClass = 14,
    kSheetAlertWindowClass = 15,
    kAltPlainWindowClass = 16,
    kDrawerWindowClass = 20,
    kAllWindowClasses = 0xFFFFFFFF,
};

// Window kinds: the Dialog Manager's, and the first of the application's own.
enum : int16_t {
    kDialogWindowKind = 2,
    kApplicationWindowKind = 8,
};

// The frontmost window whose structure holds the point (global), and the part hit. In the menu
// bar (over any window) inMenuBar, outside every window inDesk; *window is null then.
WindowPartCode FindWindow(Point thePoint, WindowRef* window);
Boolean IsValidWindowPtr(WindowRef window);
// The window's port; null for a window that is not live.
CGrafPtr GetWindowPort(WindowRef window);
// Draws the grow box, 15 × 15 at the bottom right of the window port's bounds, black on white,
// through the port's clip.
void DrawGrowIcon(WindowRef window);
// The live window that owns the port, or null.
WindowRef GetWindowFromPort(CGrafPtr port);
// The window's content or structure rectangle in global coordinates; -5600 for a window that
// is not live, -50 for another region or a null rectangle.
OSStatus GetWindowBounds(WindowRef window, WindowRegionCode regionCode, Rect* globalBounds);
// The front window, visible or not (null: none).
WindowRef FrontWindow(void);
// The window behind this one in the list, visible or not (null after the last, or for a window
// that is not live).
WindowRef GetNextWindow(WindowRef window);
// The window's title (at most 255 bytes; empty for a new window). Calls on a window that is not
// live are ignored, and GetWTitle gives the empty title then.
void SetWTitle(WindowRef window, ConstStr255Param title);
void GetWTitle(WindowRef window, Str255 title);
// Disposes of the window, its controls and its port; anything that is not a live window is
// ignored.
void DisposeWindow(WindowRef window);
// A hidden window is neither drawn nor found; showing and hiding keep the window's place in
// the list. Calls on a window that is not live are ignored (false for the tests).
void ShowWindow(WindowRef window);
void HideWindow(WindowRef window);
Boolean IsWindowVisible(WindowRef window);
// Moves the content's top-left corner to (h, v) in global coordinates, keeping its size; with
// front the window also comes to the front.
void MoveWindow(WindowRef window, int16_t hGlobal, int16_t vGlobal, Boolean front);
// Gives the content the width and height, its top-left kept; the port's bounds follow, and its
// pixels are made again (white) when their size changes. A negative size, or a window that is
// not live, is ignored; fUpdate asks for nothing more here.
void SizeWindow(WindowRef window, int16_t width, int16_t height, Boolean fUpdate);
// Brings the window in front of the others.
void SelectWindow(WindowRef window);
void BringToFront(WindowRef window);
// The window's class: a document window unless the maker said otherwise (dialogs from their
// template's procID, alerts kAlertWindowClass). errInvalidWindowRef (-5600) for a window that
// is not live, paramErr for a null output.
OSStatus GetWindowClass(WindowRef window, WindowClass* outClass);
int16_t GetWindowKind(WindowRef window);
void SetWindowKind(WindowRef window, int16_t kind);
// Follows the mouse until the button is released; true when it is released inside the window's
// zoom box (global: the structure's top-left + (kZoomBoxLeft, kZoomBoxTop), kZoomBoxSize
// square). thePt and partCode are the click's; a window that is not live answers false.
Boolean TrackBox(WindowRef window, Point thePt, WindowPartCode partCode);

// The update region between the two calls is the window's pending one; EndUpdate leaves it
// empty. Calls on a window that is not live are ignored.
void BeginUpdate(WindowRef window);
void EndUpdate(WindowRef window);

} // extern "C"

// The window that stands for "in front of every window" where a call takes a window to put
// another behind.
inline WindowRef const kFirstWindowOfClass = reinterpret_cast<WindowRef>(static_cast<intptr_t>(-1));

// Window groups, sheets, collapsing, reference constants, the update region, the user focus,
// window creation by class and the drags.
extern "C" {

typedef struct OpaqueWindowGroupRef* WindowGroupRef;
typedef uint32_t WindowAttributes;
typedef int32_t (*DragGrayRgnProcPtr)(void);
typedef DragGrayRgnProcPtr DragGrayRgnUPP;

enum : WindowRegionCode {
    kWindowUpdateRgn = 34,
};
enum : WindowPartCode {
    inCollapseBox = 11,
};
enum : int16_t {
    noConstraint = 0,
    hAxisOnly = 1,
    vAxisOnly = 2,
};
// DragGrayRgn's answer when the mouse was released outside the slop rectangle.
constexpr int32_t kDragGrayRgnOutside = static_cast<int32_t>(0x80008000);

typedef uint32_t WindowActivationScope;
enum : WindowActivationScope {
    kWindowActivationScopeNone = 0,
    kWindowActivationScopeIndependent = 1,
    kWindowActivationScopeAll = 2,
};
enum : WindowAttributes {
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowSideTitlebarAttribute = 1u << 5,
};

// A new invisible window of the class, in front of the others, with the content rectangle in
// global coordinates. paramErr for a missing rectangle or output, memFullErr without memory.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect* contentBounds, WindowRef* outWindow);

// The attributes the window was made with (0 for a window made otherwise); -5600 for a window
// that is not live, paramErr for a null output.
OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
// The variant from the attributes: 2 resizable, 4 zoom, 8 side title bar; 0 for a window that
// is not live.
int16_t GetWVariant(WindowRef window);
// Hiliting is the window's active look; a window starts unhilited.
void HiliteWindow(WindowRef window, Boolean fHilite);
Boolean IsWindowHilited(WindowRef window);
OSStatus SetWindowActivationScope(WindowRef inWindow, WindowActivationScope inScope);
OSStatus GetWindowActivationScope(WindowRef inWindow, WindowActivationScope* outScope);

// Each standard class has its group; a window is in its class's group unless it was put into
// another one. Null for a class that has none.
WindowGroupRef GetWindowGroupOfClass(WindowClass windowClass);
WindowGroupRef GetWindowGroup(WindowRef inWindow);
OSStatus SetWindowGroup(WindowRef inWindow, WindowGroupRef inNewGroup);
Boolean IsWindowContainedInGroup(WindowRef inWindow, WindowGroupRef inGroup);

// The window that takes the keyboard (null: none).
OSStatus SetUserFocusWindow(WindowRef inWindow);
WindowRef GetUserFocusWindow(void);

// A sheet is shown over its parent until it is hidden.
OSStatus ShowSheetWindow(WindowRef inSheet, WindowRef inParentWindow);
OSStatus HideSheetWindow(WindowRef inSheet);
OSStatus GetSheetWindowParent(WindowRef inSheet, WindowRef* outParentWindow);

Boolean IsWindowCollapsed(WindowRef window);
OSStatus CollapseWindow(WindowRef window, Boolean collapse);

int32_t GetWRefCon(WindowRef window);
void SetWRefCon(WindowRef window, int32_t data);

// The update region, kept in the window's local coordinates and answered in global ones by
// GetWindowRegion; BeginUpdate empties it. A window that is shown or new needs its whole
// content drawn.
void InvalWindowRgn(WindowRef window, RgnHandle region);
void InvalWindowRect(WindowRef window, const Rect* bounds);
// Takes the rectangle (local) out of the pending update region; calls on a window that is not
// live, or without a rectangle, are ignored.
void ValidWindowRect(WindowRef window, const Rect* bounds);
// The content, structure or update region in global coordinates.
OSStatus GetWindowRegion(WindowRef window, WindowRegionCode inRegionCode, RgnHandle ioWinRgn);
// The window port's bounds (local: (0, 0) at the content's top-left).
Rect* GetWindowPortBounds(WindowRef window, Rect* bounds);

// Follow the mouse until the button is released: DragWindow moves the window by the distance
// dragged (kept inside the bounds), DragGrayRgn answers it as (dv << 16) | (dh & 0xFFFF), or
// kDragGrayRgnOutside when released outside the slop rectangle.
void DragWindow(WindowRef window, Point startPt, const Rect* boundsRect);
int32_t DragGrayRgn(RgnHandle theRgn, Point startPt, const Rect* limitRect, const Rect* slopRect,
                    int16_t axis, DragGrayRgnUPP actionProc);

// Counts a beep (kzplat::Beeps).
void SysBeep(int16_t duration);

} // extern "C"
