// Control Manager: push buttons placed in a window, found by id or under the mouse, and
// tracked. Bounds are in the window's local coordinates (content top-left is 0, 0).
#pragma once

#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>

extern "C" {

typedef struct OpaqueControlRef* ControlRef;
typedef int16_t ControlPartCode;
typedef void (*ControlActionProcPtr)(ControlRef theControl, ControlPartCode partCode);
typedef ControlActionProcPtr ControlActionUPP;

struct ControlID {
    OSType signature;
    int32_t id;
};

enum : int16_t {
    pushButProc = 0,
    kControlPushButtonProc = 368,
    kControlScrollBarLiveProc = 386,
};

enum : ControlPartCode {
    kControlNoPart = 0,
    kControlButtonPart = 10,
    kControlUpButtonPart = 20,
    kControlDownButtonPart = 21,
    kControlPageUpPart = 22,
    kControlPageDownPart = 23,
    kControlIndicatorPart = 129,
};

enum : OSStatus {
    errUnknownControl = -30584,
    controlHandleInvalidErr = -30599,
    errRootAlreadyExists = -30853,
    errNoRootControl = -30854,
    controlPropertyNotFoundErr = -5604,
    errDataSizeMismatch = -30591,
};

// Button height, and the margin the best rectangle keeps on each side of the title.
constexpr int16_t kPushButtonHeight = 20;
constexpr int16_t kPushButtonTitleMargin = 14;
constexpr int16_t kPushButtonMinWidth = 69;

// Push buttons (0, 368) and live scroll bars (386). A scroll bar runs along its longer side: a
// square arrow part at each end (20 up or left, 21 down or right), a square thumb (129) placed
// by the value within the range, and the page parts either side of it (22 before, 23 after);
// it is drawn as its frame with the thumb filled. Dimmed (255), or with nothing to scroll (a
// maximum not above the minimum), it is drawn as a gray frame without a thumb.
// Null for a window that is not live, another procedure, or no memory.
ControlRef NewControl(WindowRef owningWindow, const Rect* boundsRect, ConstStr255Param controlTitle,
                      Boolean initiallyVisible, int16_t initialValue, int16_t minimumValue,
                      int16_t maximumValue, int16_t procID, long controlReference);
void DisposeControl(ControlRef theControl);
Boolean IsValidControlHandle(ControlRef theControl);
WindowRef GetControlOwner(ControlRef control);
// The title's width (7 pixels a character) plus the margins, at least the minimum width,
// from the control's top-left; the base line sits 5 pixels above the bottom.
OSStatus GetBestControlRect(ControlRef inControl, Rect* outRect, int16_t* outBaseLineOffset);
void SetControlBounds(ControlRef theControl, const Rect* bounds);
// Null (and nothing written) for a control that is not live.
Rect* GetControlBounds(ControlRef theControl, Rect* bounds);
// Moves the top-left corner to (h, v), keeping the size.
void MoveControl(ControlRef theControl, int16_t h, int16_t v);
OSStatus SetControlID(ControlRef inControl, const ControlID* inID);
OSStatus GetControlID(ControlRef inControl, ControlID* outID);
// The first control of the window, in creation order, with the signature and id.
OSStatus GetControlByID(WindowRef inWindow, const ControlID* inID, ControlRef* outControl);
// The topmost visible control whose bounds hold the local point; *outPart its part there.
ControlRef FindControlUnderMouse(Point inWhere, WindowRef inWindow, ControlPartCode* outPart);
// Tracks a click at the local point to its release; the stand-in releases where it pressed,
// so the part answered is the one under the point (0 outside the control or when hidden). The
// action procedure, when given, is called once with that part while the press lasts.
ControlPartCode HandleControlClick(ControlRef inControl, Point inWhere, EventModifiers inModifiers,
                                   ControlActionUPP inAction);
// The action procedure kept with the control (null: none), and the procedure it was made with
// (-1 for a control that is not live).
void SetControlAction(ControlRef theControl, ControlActionUPP actionProc);
ControlActionUPP GetControlAction(ControlRef theControl);
int16_t GetControlProcID(ControlRef theControl);

// The window's root control: one per window, covering its port, never found under the mouse,
// disposed of with the window. errRootAlreadyExists for a second one, errInvalidWindowRef for a
// window that is not live, memFullErr without memory.
OSStatus CreateRootControl(WindowRef inWindow, ControlRef* outControl);
// The control's title; empty for a control that is not live.
void GetControlTitle(ControlRef theControl, Str255 title);
// Replaces the title (null: empty) and draws a visible control again; nothing for a control
// that is not live.
void SetControlTitle(ControlRef theControl, ConstStr255Param title);

// The font, size and face a control's text uses: each member counts only when its bit is set
// in flags (font 0x0001, face 0x0002, size 0x0004); the other members are kept as given. A new
// control has none (flags 0).
enum : int16_t {
    kControlUseFontMask = 0x0001,
    kControlUseFaceMask = 0x0002,
    kControlUseSizeMask = 0x0004,
};
struct ControlFontStyleRec {
    int16_t flags;
    int16_t font;
    int16_t size;
    int16_t style;
    int16_t mode;
    int16_t just;
    RGBColor foreColor;
    RGBColor backColor;
};
// errUnknownControl for a control that is not live, paramErr for a null record.
OSStatus SetControlFontStyle(ControlRef inControl, const ControlFontStyleRec* inStyle);
OSStatus GetControlFontStyle(ControlRef inControl, ControlFontStyleRec* outStyle);
OSStatus GetRootControl(WindowRef inWindow, ControlRef* outControl);

Boolean IsControlVisible(ControlRef inControl);
OSStatus SetControlVisibility(ControlRef inControl, Boolean inIsVisible, Boolean inDoDraw);
// A visible push button is drawn as a white rectangle with a black frame and its title
// centred; the root control draws the window's visible controls in creation order. Nothing for
// a control that is not live or is hidden.
// Draw1Control draws into the port of the control's window; DrawControlInCurrentPort into the
// current port, at the same local coordinates.
void Draw1Control(ControlRef theControl);
void DrawControlInCurrentPort(ControlRef inControl);

// The control's reference (the long given at creation).
long GetControlReference(ControlRef theControl);
void SetControlReference(ControlRef theControl, long data);
// The value and its range; a value is kept within the range. 0 for a control that is not live.
int32_t GetControl32BitValue(ControlRef theControl);
void SetControl32BitValue(ControlRef theControl, int32_t newValue);
int32_t GetControl32BitMinimum(ControlRef theControl);
void SetControl32BitMinimum(ControlRef theControl, int32_t newMinimum);
int32_t GetControl32BitMaximum(ControlRef theControl);
void SetControl32BitMaximum(ControlRef theControl, int32_t newMaximum);
int16_t GetControlValue(ControlRef theControl);
void SetControlValue(ControlRef theControl, int16_t newValue);
// Width and height from the top-left corner.
void SizeControl(ControlRef theControl, int16_t w, int16_t h);
// The view size of a scroll bar (the part of the range one page shows); 0 at the start.
void SetControlViewSize(ControlRef theControl, int32_t newViewSize);
int32_t GetControlViewSize(ControlRef theControl);
// The highlight: 0 none, a part code shown pressed, 255 dimmed (inactive). 0 for a control that
// is not live.
void HiliteControl(ControlRef theControl, ControlPartCode hiliteState);
ControlPartCode GetControlHilite(ControlRef theControl);
constexpr ControlPartCode kControlInactivePart = 255;
// Tracks a press at the local point until the button is released, following the mouse script.
// A dimmed or hidden control, or a point outside every part, answers 0 at once. On an arrow or a
// page part the action procedure (the argument, else the control's own) is called at the press
// and again at each repeat while the mouse stays in the part: after 8 ticks, then every 4. On
// the thumb of a live scroll bar (386) each move of the mouse sets the value the thumb's place
// gives and calls the action with part 129. Answers the part under the release (129 for the
// thumb), 0 outside.
ControlPartCode TrackControl(ControlRef theControl, Point startPoint, ControlActionUPP actionProc);
// Enabled state: a new control is enabled.
OSStatus EnableControl(ControlRef inControl);
OSStatus DisableControl(ControlRef inControl);
Boolean IsControlEnabled(ControlRef inControl);

// Properties: bytes kept under (creator, tag) until removed or the control goes.
// errUnknownControl for a control that is not live, paramErr for a size without bytes,
// memFullErr without memory, controlPropertyNotFoundErr for a property the control lacks.
OSStatus SetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag,
                            uint32_t propertySize, const void* propertyData);
// Copies the property when bufferSize is its size exactly (errDataSizeMismatch otherwise);
// its size goes to actualSize (may be null).
OSStatus GetControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag,
                            uint32_t bufferSize, uint32_t* actualSize, void* propertyBuffer);
OSStatus GetControlPropertySize(ControlRef control, OSType propertyCreator, OSType propertyTag,
                                uint32_t* size);
OSStatus RemoveControlProperty(ControlRef control, OSType propertyCreator, OSType propertyTag);

// The window's default button (null: none); a disposed control stops being it.
OSStatus SetWindowDefaultButton(WindowRef inWindow, ControlRef inControl);
OSStatus GetWindowDefaultButton(WindowRef inWindow, ControlRef* outControl);

} // extern "C"
