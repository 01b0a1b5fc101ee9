// Window Manager. A window's content is kept in global coordinates; each window owns a port,
// made and disposed of with it, whose local (0, 0) is the content's top-left corner and which
// holds the content alone (the chrome is drawn only into the screen composite).
//
// Chrome. A window made by the stand-ins themselves (the file dialogs, kzplat::NewTestWindow)
// has a title bar of kWindowTitleBarHeight pixels above its content and no frame. A window
// made by CreateNewWindow or NewCWindow has a frame of kWindowFrameWidth pixels on every side
// and, by class, a title bar: kWindowTitleBarHeight for document, movable modal and movable
// alert windows, kFloatingTitleBarHeight for floating and utility windows (on the left side
// with kWindowSideTitlebarAttribute), none for the others. Its title bar holds, from the
// left, the close, collapse and zoom boxes that its attributes ask for; a resizable window's
// grow box is the kGrowBoxSize square at the content's bottom right.
//
// Layers. The window list runs front to back in the order of the window groups (help,
// utility, alerts, modals, floating, tool bar, document, plain, ...); a window is brought to
// the front of its own group only, and a shown sheet lies right in front of its parent. The
// stand-ins' own windows stack among the documents, whatever their class.
// Activation: a window whose activation scope is kWindowActivationScopeAll becomes the one
// active (hilited) window of that scope when selected or shown in front, the one before it
// being deactivated first; a window of the independent scope is hilited on its own. Uncovering
// part of a window (hiding, moving, sizing or disposing of the window above it, or bringing it
// forward) adds that part to its update region, once.
#pragma once

#include <kzmac/CFString.h>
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
    inProxyIcon = 12,
};

enum : WindowRegionCode {
    kWindowStructureRgn = 32,
    kWindowContentRgn = 33,
};

constexpr int16_t kWindowTitleBarHeight = 22;
constexpr int16_t kFloatingTitleBarHeight = 16;
constexpr int16_t kWindowFrameWidth = 1;
constexpr int16_t kGrowBoxSize = 15;
constexpr int16_t kMenuBarHeight = 22;
// The zoom box of a 22-pixel title bar: a square at this distance from the structure's left
// edge and top; the close box lies at kCloseBoxLeft and the collapse box at kCollapseBoxLeft.
// A 16-pixel title bar has kSmallBoxSize squares at kSmallBoxTop, at the small lefts (a side
// title bar has them at those distances from the structure's top, kSmallBoxTop from its left).
constexpr int16_t kZoomBoxLeft = 48;
constexpr int16_t kZoomBoxTop = 4;
constexpr int16_t kZoomBoxSize = 14;
constexpr int16_t kCloseBoxLeft = 8;
constexpr int16_t kCollapseBoxLeft = 28;
constexpr int16_t kSmallBoxTop = 2;
constexpr int16_t kSmallBoxSize = 11;
constexpr int16_t kSmallCloseBoxLeft = 5;
constexpr int16_t kSmallCollapseBoxLeft = 20;
constexpr int16_t kSmallZoomBoxLeft = 35;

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
// (NewCWindow's windows start with kApplicationWindowKind as well.)
enum : int16_t {
    kDialogWindowKind = 2,
    kApplicationWindowKind = 8,
};

// The frontmost visible window whose structure holds the point (global), and the part hit:
// inContent, inGrow (a resizable window's grow box), inDrag (title bar and frame), inGoAway,
// inCollapseBox, inZoomOut or, for a window in its standard state, inZoomIn (the boxes its
// attributes give it). In the menu bar (over any window) inMenuBar, outside every window
// inDesk; *window is null then.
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
// Follows the mouse until the button is released; true when it is released inside the box of
// the part (inGoAway, inCollapseBox, inZoomIn or inZoomOut; a stand-in window has only its
// zoom box, at the structure's top-left + (kZoomBoxLeft, kZoomBoxTop), kZoomBoxSize square).
// thePt is the click's; a window that is not live, or that lacks the box, answers false.
Boolean TrackBox(WindowRef window, Point thePt, WindowPartCode partCode);
Boolean TrackGoAway(WindowRef window, Point thePt);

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

// A new invisible window of the class, in front of the others, with the content rectangle in
// global coordinates. paramErr for a missing rectangle or output, memFullErr without memory.
OSStatus CreateNewWindow(WindowClass windowClass, WindowAttributes attributes,
                         const Rect* contentBounds, WindowRef* outWindow);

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

// Attributes, classic windows, kinds and variants, activation, layering by groups, zooming and
// growing, the screen, titles, the window's look, its properties, proxy icon and root control.
extern "C" {

enum : WindowAttributes {
    kWindowNoAttributes = 0,
    kWindowCloseBoxAttribute = 1u << 0,
    kWindowHorizontalZoomAttribute = 1u << 1,
    kWindowVerticalZoomAttribute = 1u << 2,
    kWindowFullZoomAttribute = kWindowHorizontalZoomAttribute | kWindowVerticalZoomAttribute,
    kWindowCollapseBoxAttribute = 1u << 3,
    kWindowResizableAttribute = 1u << 4,
    kWindowSideTitlebarAttribute = 1u << 5,
    kWindowNoUpdatesAttribute = 1u << 16,
    kWindowNoActivatesAttribute = 1u << 17,
    kWindowLiveResizeAttribute = 1u << 28,
    kWindowStandardDocumentAttributes = kWindowCloseBoxAttribute | kWindowFullZoomAttribute |
                                        kWindowCollapseBoxAttribute | kWindowResizableAttribute,
    kWindowStandardFloatingAttributes = kWindowCloseBoxAttribute | kWindowCollapseBoxAttribute,
};

enum : OSStatus {
    errInvalidWindowRef = -5600,
    errWindowPropertyNotFound = -5604,
    errWindowRegionCodeInvalid = -5609,
    errWindowDoesNotFitOnscreen = -5613,
    errInvalidWindowGroupRef = -5616,
};

// Classic window definitions (NewCWindow's procID). A procID is the definition × 16 plus the
// variant (the low 4 bits). The floating definitions kFloatingWindowDefinition + n take the
// variant's value 2 as resizable, 4 as full zoom and 8 as a side title bar.
enum : int16_t {
    documentProc = 0,
    dBoxProc = 1,
    plainDBox = 2,
    altDBoxProc = 3,
    noGrowDocProc = 4,
    movableDBoxProc = 5,
    zoomDocProc = 8,
    zoomNoGrow = 12,
    rDocProc = 16,
    kFloatingWindowDefinition = 1056,
};

// A classic window: its class follows the definition (0, 4, 8, 12 and 16 document, 1 modal,
// 2 and 3 plain, 5 movable modal, kFloatingWindowDefinition..+15 floating, others document),
// its attributes the variant and goAwayFlag (the close box). behind: kFirstWindowOfClass in
// front of its group, null at the back, else behind that window. storage is not used. Null
// when no memory is left.
WindowRef NewCWindow(void* storage, const Rect* boundsRect, ConstStr255Param title, Boolean visible,
                     int16_t procID, WindowRef behind, Boolean goAwayFlag, int32_t refCon);
// The variant: a classic window's procID & 15; for a window of a class the same values from
// its attributes (2 resizable, 4 zoom, 8 side title bar). 0 for a window that is not live.
int16_t GetWVariant(WindowRef window);

OSStatus GetWindowAttributes(WindowRef window, WindowAttributes* outAttributes);
OSStatus ChangeWindowAttributes(WindowRef window, WindowAttributes setTheseAttributes,
                                WindowAttributes clearTheseAttributes);

// Activation. Hiliting is the window's active look; HiliteWindow sets it as asked, the
// selection rules above set it on their own.
void HiliteWindow(WindowRef window, Boolean fHilite);
Boolean IsWindowHilited(WindowRef window);
Boolean IsWindowActive(WindowRef window);
typedef uint32_t WindowActivationScope;
enum : WindowActivationScope {
    kWindowActivationScopeNone = 0,
    kWindowActivationScopeIndependent = 1,
    kWindowActivationScopeAll = 2,
};
// Floating, utility, tool bar and help windows start independent, the others all.
OSStatus SetWindowActivationScope(WindowRef inWindow, WindowActivationScope inScope);
OSStatus GetWindowActivationScope(WindowRef inWindow, WindowActivationScope* outScope);

// Puts the window right behind the other (null: at the back), within its own layer.
void SendBehind(WindowRef window, WindowRef behindWindow);
// The front visible window of a layer below the floating ones, or null.
WindowRef FrontNonFloatingWindow(void);
// The next window of the class after the window (null: from the front), visible ones only
// when asked; null when none.
WindowRef GetNextWindowOfClass(WindowRef inWindow, WindowClass inWindowClass,
                               Boolean mustBeVisible);
WindowRef GetFrontWindowOfClass(WindowClass inWindowClass, Boolean mustBeVisible);
Boolean IsValidWindowClass(WindowClass inClass);

// Window groups. A new group lies behind every group until it is sent behind another;
// SendWindowGroupBehind(group, behind) puts the group right behind `behind`, so sending a
// group behind a new one puts the new one right in front of it.
typedef uint32_t WindowGroupAttributes;
enum : WindowGroupAttributes {
    kWindowGroupAttrSelectAsLayer = 1u << 0,
    kWindowGroupAttrMoveTogether = 1u << 1,
    kWindowGroupAttrLayerTogether = 1u << 2,
    kWindowGroupAttrSharedActivation = 1u << 3,
    kWindowGroupAttrHideOnCollapse = 1u << 4,
};
OSStatus CreateWindowGroup(WindowGroupAttributes inAttributes, WindowGroupRef* outGroup);
OSStatus GetWindowGroupAttributes(WindowGroupRef inGroup, WindowGroupAttributes* outAttributes);
OSStatus SetWindowGroupParent(WindowGroupRef inGroup, WindowGroupRef inNewGroup);
WindowGroupRef GetWindowGroupParent(WindowGroupRef inGroup);
// The parent of every standard group.
WindowGroupRef GetRootWindowGroup(void);
OSStatus SendWindowGroupBehind(WindowGroupRef inGroup, WindowGroupRef behindGroup);
Boolean IsValidWindowGroup(WindowGroupRef inGroup);

// Sizes. GrowWindow follows the mouse from the click and answers the new content size as
// (height << 16) | width, each clamped into sizeRect (left, top: the smallest width and height;
// right, bottom: the largest), or 0 when it does not change; it resizes nothing.
// ResizeWindow does the same and resizes (null constraints: 1 to 32767), answering whether the
// size changed and the new content rectangle.
int32_t GrowWindow(WindowRef window, Point startPt, const Rect* sizeRect);
Boolean ResizeWindow(WindowRef inWindow, Point inStartPoint, const Rect* inSizeConstraints,
                     Rect* outNewContentRect);

// Zooming. The user state is the content rectangle a window had before its last zoom out; the
// standard state the one a zoom out gives (by default the available positioning bounds of the
// device holding most of the window, less the structure widths). ZoomWindow goes to the
// standard state for inZoomOut and back to the user state for inZoomIn; ZoomWindowIdeal's
// standard state keeps the content's top-left and takes the ideal size, limited by those
// bounds and moved onto them. A window is in its standard state while its content is that
// rectangle.
OSStatus ZoomWindowIdeal(WindowRef inWindow, WindowPartCode inPartCode, Point* ioIdealSize);
void ZoomWindow(WindowRef window, WindowPartCode partCode, Boolean front);
Boolean IsWindowInStandardState(WindowRef inWindow, Point* ioIdealSize,
                                Rect* outIdealStandardState);
OSStatus SetWindowStandardState(WindowRef inWindow, const Rect* inRect);
OSStatus GetWindowStandardState(WindowRef inWindow, Rect* outRect);
OSStatus SetWindowUserState(WindowRef inWindow, const Rect* inRect);
OSStatus GetWindowUserState(WindowRef inWindow, Rect* outRect);

// The screen. The available positioning bounds are the device's rectangle less the menu bar
// on the main device. ConstrainWindowToScreen keeps the structure inside the bounds (screenRect,
// or those of the device holding most of the window): moved only when it fits, or always with
// kWindowConstrainMoveRegardlessOfFit (its top-left wins); shrunk first with
// kWindowConstrainMayResize; computed only with kWindowConstrainCalcOnly. outStructure may be
// null.
typedef uint32_t WindowConstrainOptions;
enum : WindowConstrainOptions {
    kWindowConstrainMayResize = 1u << 0,
    kWindowConstrainMoveRegardlessOfFit = 1u << 1,
    kWindowConstrainAllowPartial = 1u << 2,
    kWindowConstrainCalcOnly = 1u << 3,
    kWindowConstrainStandardOptions = kWindowConstrainMoveRegardlessOfFit,
};
OSStatus GetAvailableWindowPositioningBounds(GDHandle inDevice, Rect* outAvailableRect);
OSStatus GetWindowGreatestAreaDevice(WindowRef inWindow, WindowRegionCode inRegion,
                                     GDHandle* outGreatestDevice, Rect* outGreatestDeviceRect);
OSStatus ConstrainWindowToScreen(WindowRef inWindowRef, WindowRegionCode inRegionCode,
                                 WindowConstrainOptions inOptions, const Rect* inScreenRect,
                                 Rect* outStructure);

// Titles as strings: set from the string's Mac Roman form (paramErr when it has none).
OSStatus SetWindowTitleWithCFString(WindowRef inWindow, CFStringRef inString);
OSStatus CopyWindowTitleAsCFString(WindowRef inWindow, CFStringRef* outString);

// The window's look: the theme brush its background is painted with (0: white) and its
// alpha (1 opaque), both used by the screen composite.
OSStatus SetThemeWindowBackground(WindowRef inWindow, int16_t inBrush, Boolean inUpdate);
int16_t GetWindowThemeBackground(WindowRef inWindow);
OSStatus SetWindowAlpha(WindowRef inWindow, float inAlpha);
OSStatus GetWindowAlpha(WindowRef inWindow, float* outAlpha);

// Properties: bytes kept under (creator, tag) until removed or the window goes.
typedef uint32_t PropertyCreator;
typedef uint32_t PropertyTag;
OSStatus SetWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                           PropertyTag propertyTag, uint32_t propertySize,
                           const void* propertyBuffer);
// Copies at most bufferSize bytes; the property's size goes to actualSize (may be null).
OSStatus GetWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                           PropertyTag propertyTag, uint32_t bufferSize, uint32_t* actualSize,
                           void* propertyBuffer);
OSStatus GetWindowPropertySize(WindowRef window, PropertyCreator creator, PropertyTag tag,
                               uint32_t* size);
OSStatus RemoveWindowProperty(WindowRef window, PropertyCreator propertyCreator,
                              PropertyTag propertyTag);

// The proxy icon (kzmac/Icons.h); the window holds a reference to it.
typedef struct OpaqueIconRef* IconRef;
OSStatus SetWindowProxyIcon(WindowRef window, IconRef icon);
OSStatus GetWindowProxyIcon(WindowRef window, IconRef* outIcon);
OSStatus RemoveWindowProxy(WindowRef window);

// The update region less the rectangle (local coordinates).
void ValidWindowRect(WindowRef window, const Rect* bounds);
void ValidWindowRgn(WindowRef window, RgnHandle region);

} // extern "C"
