// The frame: the base class of every rectangle of the user interface (views, controls, scroll
// bars, panes, grid cells, form frames). A frame is a rectangle inside its parent view; it
// knows its origin in window coordinates, a handful of state flags, an optional name, a cursor
// id and a look. It draws through the painter of its window, invalidates parts of the window,
// answers hit tests, receives mouse, wheel and key events from its view, and talks to its
// ancestors through SendMessage with a negative message number.
//
// Coordinates are 32-bit pixels. Local: origin at the frame's top-left; parent: at the
// parent's top-left; window: at the top-left of the window's content area; screen: global.
//
// Rules that hold for every frame:
//  - A frame is visible when shown is set and concealed is clear; concealed follows the
//    ancestors (hiding a view conceals its subtree).
//  - The frame owns its name string and nothing else: not its parent, not its key-chain
//    successor. A frame's parent always holds it in its child list.
//  - Without a window every operation does nothing visible: invalidation and drawing return at
//    once, GetWindowRef and GetPainter answer null, queries answer 0 or null.
//  - Every GetPainter that answers a painter is balanced by one ReleasePainter. While the
//    window's painter is in use GetPainter answers null and direct drawing falls back to
//    invalidation.
#pragma once

#include <kzmac/MacWindows.h>

#include <cstdint>

#include "drawing/painters/VPainter.h"
#include "toolbox/core/VObject.h"
#include "toolbox/core/VPoint.h"
#include "toolbox/core/VRegion.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VUniString.h"

class DragDropInfo;
class VClic;
class VCommand;
class VDragDropDragger;
class VDragDropProperties;
class VDragger;
class VFocusMgr;
class VKeySwitch;
class VString;
class VView;
class VWindow;

// Message numbers of SendMessage. "Query" messages pass a pointer to the answer; the reply is
// nonzero when the answer was written.
enum FrameMessage : int32_t {
    kMsgGetFocusManager = -2000,   // out: VFocusMgr*
    kMsgMoveFocusLists = -1999,    // sender: a focus manager whose lists move into the receiver
    kMsgShareFocusManager = -1998, // nonzero: one more share, zero: one less
    kMsgGetFocusShares = -1997,    // out: int32_t
    kMsgSetTabStop = -1996,        // bool: join or leave the tab chain
    kMsgWatchFocus = -1995,        // bool: join or leave the focus listeners
    kMsgMakeDefaultFocus = -1994,  // the sender becomes the default focus
    kMsgGetDefaultFocus = -1993,   // out: VFrame*
    kMsgRequestFocus = -1992,      // reply nonzero when the focus was granted
    kMsgGetFocus = -1991,          // out: VFrame*
    kMsgGainedFocus = -1990,       // the sender is now the focus
    kMsgLostFocus = -1989,         // param: the new focus
    kMsgFrameGoing = -999,         // the sender is going away or moving
    kMsgWindowDeactivated = -998,
    kMsgWindowActivated = -997,
    kMsgGetWindowFocusFlag = -995, // reply: the window's active byte
    kMsgGetHoverFrame = -984,      // out: VFrame*
    kMsgScrollHorizontal = -989,   // param: pixel delta
    kMsgScrollVertical = -988,     // param: pixel delta
    kMsgScrollBoth = -987,         // param: horizontal delta high 16 bits, vertical low 16 bits
    kMsgLayOutAgain = -983,        // param: redraw flag
    kMsgDrawGrowBox = -973,        // param: painter or null
    kMsgScrollBurstBegins = -972,
    kMsgScrollBurstEnds = -971,
};
// The range of messages a window hands to its focus manager.
constexpr int32_t kFirstFocusMessage = kMsgGetFocusManager;
constexpr int32_t kLastFocusMessage = kMsgLostFocus;

// Invalidation modes.
enum InvalidateMode : int16_t {
    kInvalNothing = 0,
    kInvalMark = 1, // add to the window's update region
    kInvalDrawNow = 2,
    kInvalThroughParent = 3, // InvalidateChild with the frame itself
};

// The initial look: inherit the parent's (any value below -1 inherits).
constexpr int16_t kLookInherit = -2;
// A wheel event over a frame this high or lower scrolls nothing.
constexpr int32_t kWheelMinHeight = 5;
// Pixels one wheel notch scrolls.
constexpr int32_t kWheelNotchPixels = 48;
// Look colour codes of a frame's default background: line and fill.
constexpr int32_t kFrameLineColor = 10;
constexpr int32_t kFrameFillColor = 0;
// The string list of the frames' default texts.
constexpr int16_t kDefaultTextsList = 9002;
// A frame's corner counts as at the window's grow corner within this many pixels.
constexpr int32_t kGrowCornerSlack = 2;
// Answers of HandleKey.
constexpr int16_t kKeyHandled = 0;
constexpr int16_t kKeyNotHandled = 1;
constexpr int16_t kKeyTabOutForward = 2;
constexpr int16_t kKeyTabOutBackward = 3;

// A message parameter from a value, and back.
inline void* MessageParam(intptr_t value) {
    return reinterpret_cast<void*>(value);
}
inline intptr_t MessageValue(void* param) {
    return reinterpret_cast<intptr_t>(param);
}

class VFrame : public VObject, public IPainterFrame, public IFrameRect {
public:
    // Joins the parent (AddChild) when there is one and takes its origin. Without bounds the
    // frame is at (0, 0) with the parent's size, or 0 x 0 without a parent.
    VFrame(VView* parent, const VRect* bounds);
    ~VFrame() override;
    VFrame(const VFrame&) = delete;
    VFrame& operator=(const VFrame&) = delete;

    virtual void SetPosition(int32_t h, int32_t v, bool redraw);
    virtual void SetSize(int32_t width, int32_t height, bool redraw);
    virtual void UpdateWindowOrigin(bool parentScrolls);
    virtual bool ContainsLocalPoint(const VPoint& point) const;
    // In parent coordinates.
    virtual bool ContainsPoint(const VPoint& point) const;
    virtual OSType GetSignature() const;
    virtual bool IsView() const;
    virtual void DrawBackground(VPainter& painter);
    virtual void Invalidate(int16_t mode);
    virtual void InvalidateRect(int32_t h, int32_t v, int32_t width, int32_t height, int16_t mode);
    virtual void InvalidateChild(VFrame* child);
    virtual int32_t ParentRequest(int32_t request, void* param);
    // Length-byte, VString and NUL-terminated forms; byte texts are in the Mac set and a null
    // pointer gives an empty name.
    virtual void SetName(const unsigned char* title);
    virtual void SetName(const VString& name);
    virtual void SetName(const char* text);
    // The stored name or null; the frame keeps ownership.
    virtual VString* GetName();
    virtual void SetVisible(bool visible);
    virtual bool IsVisible() const;
    virtual void SetTransparent(bool transparent);
    virtual bool IsWindowActive();
    virtual bool MouseDown(VClic& click);
    virtual bool ContextMouseDown(VClic& click);
    virtual void MouseWheel(VClic& click);
    virtual int16_t HandleKey(VKeySwitch& key);
    virtual void KeyHook();
    virtual void LoseFocus(VFrame* newFocus);
    virtual void GainFocus();
    virtual void FocusChanged(VFrame* oldFocus, VFrame* newFocus);
    virtual void WatchFocus(bool watch);
    virtual bool CanLoseFocus(VFrame* newFocus);
    virtual bool CanTakeFocus();
    virtual bool RequestFocus();
    virtual int32_t SendMessage(VFrame* sender, int32_t message, void* param);
    virtual void Idle(bool mouseDown);
    virtual void WindowActivated(bool active);
    virtual void TrackMouse(VClic& click, bool entered);
    virtual void MouseEntered(VClic& click);
    virtual void MouseMoved(VClic& click);
    virtual void MouseLeft();
    virtual int32_t GetCursorAt(VClic& click);
    virtual int32_t GetCursorId() const;
    virtual void SetCursorId(int32_t id);
    virtual void MouseHook();
    virtual VFrame* HitTest(const VPoint& local);
    virtual VFrame* FindDropTarget(VDragger* drag, const VPoint& local);
    // A drag of data tells the frame under the mouse that it entered the frame (state 0), left
    // it (1) or moved within it (2), at the point local to the frame.
    virtual void DragHookA(VDragDropDragger* drag, const VPoint& local, int16_t state,
                           DragDropInfo& info);
    virtual bool CanAcceptDrag(VDragger* drag, const VPoint& local);
    // The drop on the frame, at the point local to it.
    virtual void DragHookB(VDragDropDragger* drag, const VPoint& local, DragDropInfo& info);
    virtual bool WantsTrackingWhileDown();
    virtual void MouseStillDown(VClic& click);
    virtual VFrame* FindTarget(const VPoint& local, bool mustBeClickable);
    virtual VWindow* GetWindow();
    virtual void SetTabStop(bool tabStop);
    virtual VFocusMgr* GetFocusManager();
    virtual void MakeDefaultFocus();
    virtual VFrame* GetDefaultFocus();
    virtual VFrame* GetFocus();
    virtual void PrepareToDie();
    virtual void SetClickable(bool clickable);
    virtual bool IsClickable() const;
    virtual void SetWindowActive(bool active);
    virtual void Draw(VPainter& painter);
    virtual void IdleTree(bool mouseDown);
    virtual bool HandleClick(VClic& click);
    virtual void HandleWheel(VClic& click);
    virtual int32_t QueryCommandTip(int32_t commandId);
    virtual VCommand* FindCommand(int32_t commandId);
    virtual VFrame* Clone(VView* newParent, bool flag);
    virtual void CopyFrom(VView* newParent, const VFrame& source, bool flag);
    virtual int32_t QueryHookA();
    virtual int32_t QueryHookB();
    virtual int32_t QueryHookC();
    virtual void GetDefaultTextA(VString& text);
    virtual void GetDefaultTextB(VString& text);
    virtual bool MouseUp(VClic& click);
    virtual bool ContextMouseUp(VClic& click);
    virtual void ClickHook();
    virtual void StillDown(VClic& click);
    // In window coordinates: the frame's rectangle within its ancestors', less the visible
    // siblings drawn above it. Empty without a window.
    virtual void GetClipRegion(VRegion& region);
    virtual VPainter* GetPainter();
    virtual WindowRef GetWindowRef();
    virtual void SetLook(int16_t look);
    virtual void SetParent(VView* parent);
    virtual void SetParentQuietly(VView* parent);
    virtual void ReleasePainter();
    // Moves the frame's pixels in its window; update receives what must be drawn again, in
    // local coordinates.
    virtual void Scroll(int32_t dh, int32_t dv, VRegion& update);
    virtual void GetLocalMouse(int32_t& h, int32_t& v);
    virtual void SetConcealed(bool concealed);
    virtual bool ScrollsChildren() const;
    virtual bool QueryHookD();
    virtual bool IsWindow() const;
    virtual bool IsDying() const;
    virtual VDragDropProperties* GetDragDropProperties();
    virtual void SetEnabled(bool enabled);
    // rect in window coordinates, null for the whole port.
    virtual void UpdateWindowRect(WindowRef window, const VRect* rect, bool validate);

    // IPainterFrame and IFrameRect.
    void GetWindowOrigin(int32_t* h, int32_t* v) const override;
    void GetScreenOrigin(int32_t* h, int32_t* v) const override;
    int32_t GetFrameWidth() const override { return fWidth; }
    int32_t GetFrameHeight() const override { return fHeight; }
    bool IsScrolledView() const override { return ScrollsChildren(); }
    // Where the frame's children are scrolled to; 0, 0 for a frame that scrolls nothing.
    void GetScrollPosition(int32_t* h, int32_t* v) const override;
    void GetFrameRect(int32_t* left, int32_t* top, int32_t* width, int32_t* height) const override;

    void GetPosition(int32_t& h, int32_t& v) const {
        h = fLeft;
        v = fTop;
    }
    VView* GetParent() const { return fParent; }
    int32_t GetWidth() const { return fWidth; }
    int32_t GetHeight() const { return fHeight; }
    int16_t GetLook() const { return fLook; }
    // Climbs while the look inherits; values outside 1..7 give the default look.
    VLookHandler* GetLookHandler() const;
    // The look the frame draws with: its own, else the nearest ancestor's, else the default.
    int16_t GetEffectiveLook() const;
    // The window has a grow box and the frame's bottom-right corner lies at the window's.
    bool IsAtGrowCorner();
    void DrawLookWidget(VPainter& painter, int32_t kind, int32_t state, const VString* text,
                        const VRect* rect, void* extra);
    void DrawLookWidget(VPainter& painter, int32_t kind, int32_t state, const VRect* rect,
                        void* extra);
    // HandleKey on first, then along the key chain while the answer is "not handled".
    static int16_t PassKeyAlongChain(VFrame* first, VKeySwitch& key);

    bool IsShown() const { return fShown != 0; }
    bool IsEnabled() const { return fEnabled != 0; }
    bool IsConcealed() const { return fConcealed != 0; }
    bool IsTransparent() const { return fTransparent != 0; }
    bool IsTabStop() const { return fTabStop != 0; }
    bool HasFocus() const { return fHasFocus != 0; }
    bool GetRedrawMark() const { return fRedrawMark != 0; }
    void SetRedrawMark(bool mark) { fRedrawMark = mark; }
    int32_t GetUserWord() const { return fUserWord; }
    void SetUserWord(int32_t word) { fUserWord = word; }
    VFrame* GetNextKeyHandler() const { return fNextKeyHandler; }
    void SetNextKeyHandler(VFrame* frame) { fNextKeyHandler = frame; }

protected:
    // Sends a query whose answer is a pointer; null when nobody answered.
    template <typename T> T* QueryPointer(int32_t message) {
        T* answer = nullptr;
        return SendMessage(this, message, &answer) ? answer : nullptr;
    }
    // Stores the name without invalidating.
    void StoreName(const VString& name);
    // Draws the frame at once, buffered, clipped to `clip` (`intersect` as ClipToRegion takes
    // it), its content moved by (h, v) when `offset`; false when no painter can be had.
    bool DrawClippedNow(VRegion& clip, bool intersect, bool offset, int32_t h, int32_t v);

    VView* fParent;
    int32_t fLeft = 0;
    int32_t fTop = 0;
    int32_t fWidth = 0;
    int32_t fHeight = 0;
    int32_t fOriginH = 0;
    int32_t fOriginV = 0;
    uint8_t fShown = 1;
    uint8_t fEnabled = 1;
    uint8_t fConcealed = 0;
    uint8_t fRedrawMark = 0;
    uint8_t fTransparent = 0;
    uint8_t fTabStop = 0;
    uint8_t fHasFocus = 0;
    uint8_t fClickable = 1;
    uint8_t fDying = 0;
    int16_t fLook = kLookInherit;
    int32_t fUserWord = 0;
    int32_t fCursorId = 0;
    VStr<255>* fName = nullptr;
    VFrame* fNextKeyHandler = nullptr;

    friend class VView;
    friend class VWindow;
};
