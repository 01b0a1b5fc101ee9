// The window: the root view of a frame tree over one platform window (WindowRef), made by the
// wrapper itself or by somebody else (foreign). It keeps the window's geometry in the frame's
// members (left/top = the content's global top-left, width/height = the content's size,
// origin (0, 0)), owns the window's painter and shares a focus manager, and is where events
// enter the tree and where the frames' messages end.
//
// Rules:
//  - One list holds the newest wrapper of every WindowRef; older wrappers of the same
//    WindowRef hang behind it (olderWrapper/newerWrapper) and take its place when it goes.
//  - A wrapper of a foreign window never moves, sizes or disposes of it.
//  - Window types 1 to 8 make a platform window; any other type makes none, and the wrapper
//    stays a frame without window (inert).
//  - The painter serves one drawing at a time: GetPainter answers null while it is in use.
//  - The name string is the window's, kept in step with the title: GetName answers it, never
//    a new string.
//  - A window of no size takes no clicks, wheel events or mouse tracking.
#pragma once

#include <kzmac/MacWindows.h>

#include <cstdint>

#include "ui/VView.h"

class VFocusMgr;
class VScreenPainter;
class VWindow;

// The optional owner of a window (forms, dialogs): it receives the messages nobody handled,
// the command look-ups and the notice that the platform window is gone.
class IWindowOwner {
public:
    virtual int32_t OwnerMessage(VFrame* sender, int32_t message, void* param) = 0;
    virtual VCommand* OwnerFindCommand(int32_t commandId) = 0;
    virtual void WindowDisposed(VWindow* window) = 0;

protected:
    ~IWindowOwner() = default;
};

// Window types of the constructor.
enum WindowType : int16_t {
    kWindowTypeNone = 0,
    kWindowTypeMovableAlert = 1,
    kWindowTypeMovableAlertTitled = 2,
    kWindowTypeAlert = 3,
    kWindowTypeMovableAlertPlain = 4,
    kWindowTypeDocument = 5,
    kWindowTypeFloating = 6,
    kWindowTypeHelp = 7,
    kWindowTypeHelpPlain = 8,
};

// Where a new window is made: off screen, 100 x 100.
constexpr int16_t kNewWindowLeft = -500;
constexpr int16_t kNewWindowTop = -500;
constexpr int16_t kNewWindowRight = -400;
constexpr int16_t kNewWindowBottom = -400;
// Zooming leaves this margin around the main screen (below the menu bar), and 20 pixels more
// above a window with a title bar.
constexpr int16_t kZoomMargin = 10;
constexpr int16_t kZoomTitleBarRoom = 20;
// Side of the grow box square drawn for message -973.
constexpr int32_t kGrowBoxSide = 16;
// The host's layer kinds announced before a floating and a help window, and after each window.
constexpr int32_t kHostKindFloating = 2;
constexpr int32_t kHostKindHelp = 8;
constexpr int32_t kHostKindNone = 0;

class VWindow : public VView {
public:
    // A new platform window of the type, hidden, inactive, untitled and off screen.
    VWindow(VFrame* messageTarget, int16_t type, bool grow, bool zoom, bool closeBox);
    // Wraps a window that somebody else made and keeps.
    VWindow(VFrame* messageTarget, WindowRef window);
    ~VWindow() override;

    void SetPosition(int32_t h, int32_t v, bool redraw) override;
    void SetSize(int32_t width, int32_t height, bool redraw) override;
    void UpdateWindowOrigin(bool parentScrolls) override;
    void DrawBackground(VPainter& painter) override;
    void InvalidateRect(int32_t h, int32_t v, int32_t width, int32_t height, int16_t mode) override;
    // Every form keeps the title in step.
    void SetName(const unsigned char* title) override;
    void SetName(const VString& name) override;
    void SetName(const char* text) override;
    // The window's name string, refreshed from the title; the window keeps ownership.
    VString* GetName() override;
    void SetVisible(bool visible) override;
    bool IsWindowActive() override;
    int16_t HandleKey(VKeySwitch& key) override;
    void LoseFocus(VFrame* newFocus) override;
    void GainFocus() override;
    int32_t SendMessage(VFrame* sender, int32_t message, void* param) override;
    VFrame* HitTest(const VPoint& local) override;
    VWindow* GetWindow() override;
    void SetTabStop(bool tabStop) override;
    VFocusMgr* GetFocusManager() override;
    void PrepareToDie() override;
    void IdleTree(bool mouseDown) override;
    bool HandleClick(VClic& click) override;
    void HandleWheel(VClic& click) override;
    VCommand* FindCommand(int32_t commandId) override;
    VPainter* GetPainter() override;
    WindowRef GetWindowRef() override;
    void ReleasePainter() override;
    bool IsWindow() const override;

    virtual void ToggleZoom();
    virtual bool WindowQueryHook();
    // The mouse moved (the click is at the current mouse position, window coordinates).
    virtual void TrackMouseInWindow(VClic& click);
    // Takes a share of the manager, releasing the window's own; the lists of both stay where
    // they are.
    virtual void SetFocusManager(VFocusMgr* manager);

    // The newest wrapper of the window, or null (also for anything that is not a live window).
    static VWindow* FindWindowByRef(WindowRef window);
    // Whether the frame is a live window wrapper or in one's tree, found by address alone.
    static bool AnyWindowHolds(const VFrame* frame);
    bool HasGrowBox() const { return fHasGrowBox != 0; }
    bool HasCloseBox() const { return fHasCloseBox != 0; }
    bool HasZoomBox() const { return fHasZoomBox != 0; }
    bool HasTitleBar() const { return fHasTitleBar != 0; }
    bool IsZoomed() const { return fZoomed != 0; }
    bool IsForeign() const { return fForeignWindow != 0; }
    int16_t GetType() const { return fType; }
    VFrame* GetHoverFrame() const { return fHoverFrame; }
    VWindow* GetNewerWrapper() const { return fNewerWrapper; }
    VWindow* GetOlderWrapper() const { return fOlderWrapper; }
    void SetOwner(IWindowOwner* owner) { fOwner = owner; }
    // The frame that receives the messages nobody in the window handled.
    VFrame* GetMessageTarget() const { return fMessageTarget; }
    void SetMessageTarget(VFrame* target) { fMessageTarget = target; }
    void SetClickChecksFocus(bool check) { fClickChecksFocus = check; }
    // rect in window coordinates, null for the whole port.
    void UpdateWindowArea(WindowRef window, const VRect* rect, bool validate);
    // The frame's bottom-right corner lies within kGrowCornerSlack of this window's, and the
    // window has a grow box.
    bool IsGrowCorner(const VFrame& frame) const;

private:
    void InitCommon(VFrame* messageTarget);
    void CreatePlatformWindow(bool grow, bool zoom, bool closeBox);
    void EnterWrapperList();
    void LeaveWrapperList();
    void ReleaseFocusManager();
    void StoreTitleFromName();
    void DrawGrowBox(VPainter* given);

    VWindow* fNewerWrapper = nullptr;
    VWindow* fOlderWrapper = nullptr;
    IWindowOwner* fOwner = nullptr;
    VFrame* fMessageTarget = nullptr;
    VScreenPainter* fPainter = nullptr;
    int16_t fPainterUses = 0;
    uint8_t fHasCloseBox = 0;
    uint8_t fHasGrowBox = 0;
    uint8_t fHasZoomBox = 0;
    uint8_t fHasTitleBar = 0;
    uint8_t fZoomed = 0;
    uint8_t fClickChecksFocus = 1;
    uint8_t fForeignWindow = 0;
    WindowRef fWindowRef = nullptr;
    RgnHandle fRegion = nullptr;
    int16_t fType = kWindowTypeNone;
    int16_t fUserState[4] = {}; // top, left, bottom, right
    int16_t fBorderLeft = 0;
    int16_t fBorderRight = 0;
    int16_t fBorderTop = 0;
    int16_t fBorderBottom = 0;
    VFrame* fHoverFrame = nullptr;
    int32_t fLastMouseH = 0;
    int32_t fLastMouseV = 0;
    VFocusMgr* fFocusManager = nullptr;
};

// Drops the list of wrappers (the windows stay their owners'); a later window makes it again.
void DisposeWindowList();
bool HasWindowList();
