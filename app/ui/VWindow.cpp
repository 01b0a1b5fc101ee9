/*
 * Wraps a platform window as the root of a frame tree, either creating it or adopting one that
 * exists. Both constructors enter the wrapper into a module-wide list searched by WindowRef, and
 * the destructor takes it out again. Clicks, keys, wheel and mouse moves come in here and go on to
 * a child frame or the focus manager. Messages travel the other way and end in SendMessage, which
 * passes on what it does not handle. Drawing borrows one painter between GetPainter and
 * ReleasePainter.
 */
#include "ui/VWindow.h"

#include <kzmac/Events.h>
#include <kzmac/QDDevices.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstring>

#include "drawing/painters/ScreenPainters.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/system/SystemVersion.h"
#include "ui/VClic.h"
#include "ui/VEngine.h"
#include "ui/VFocusMgr.h"

namespace {

// The newest wrapper of every WindowRef; made on first use.
VChainListPtrOf<VObject*>* gWindowList = nullptr;

VChainListPtrOf<VObject*>* WindowList() {
    if (!gWindowList) gWindowList = new VChainListPtrOf<VObject*>;
    return gWindowList;
}

// The list stores each pointer as raw bytes, so the value is copied out as the VObject* that went
// in and only then cast down. The cast relies on the list holding nothing but VWindow wrappers.
VWindow* WindowOf(const VChainNode* node) {
    VObject* item = nullptr;
    std::memcpy(static_cast<void*>(&item), node->Item(), sizeof item);
    return static_cast<VWindow*>(item);
}

// Systems before 10.0 have no help class; their help windows are plain.
constexpr int32_t kFirstHelpClassSystemVersion = 0x1000;

bool HasHelpClass() {
    return GetSystemVersion() >= kFirstHelpClassSystemVersion;
}

} // namespace

// Wrappers that are still alive keep their links to each other but can no longer be found: lookups
// answer null until a new window makes a fresh list, which starts without them.
void DisposeWindowList() {
    delete gWindowList;
    gWindowList = nullptr;
}

bool HasWindowList() {
    return gWindowList != nullptr;
}

void VWindow::InitCommon(VFrame* messageTarget) {
    fHasFocus = 0;
    fShown = 0;
    fFocusManager = new VFocusMgr(this);
    fClickChecksFocus = 1;
    fMessageTarget = messageTarget;
}

VWindow::VWindow(VFrame* messageTarget, int16_t type, bool grow, bool zoom, bool closeBox)
    : VView(nullptr), fType(type) {
    InitCommon(messageTarget);
    fRegion = NewRgn();
    CreatePlatformWindow(grow, zoom, closeBox);
    if (fWindowRef) {
        SetWTitle(fWindowRef, reinterpret_cast<const unsigned char*>(""));
        SetWRefCon(fWindowRef, static_cast<int32_t>(ToRef32(this)));
        if (gEngine) {
            gEngine->RegisterWindow(GetWindowRef(), fTabStop != 0);
            gEngine->AnnounceWindowKind(kHostKindNone);
        }
        UpdateWindowOrigin(false);
        HideWindow(fWindowRef);
        fShown = 0;
        CGrafPtr port = GetWindowPort(fWindowRef);
        // ClipRect works on the current port, so the new window's port has to be made current
        // first. It stays current afterwards.
        SetPort(port);
        Rect bounds{};
        GetPortBounds(port, &bounds);
        ClipRect(&bounds);
    }
    EnterWrapperList();
}

VWindow::VWindow(VFrame* messageTarget, WindowRef window) : VView(nullptr) {
    InitCommon(messageTarget);
    fForeignWindow = 1;
    fWindowRef = IsValidWindowPtr(window) ? window : nullptr;
    if (fWindowRef) {
        UpdateWindowOrigin(false);
        switch (GetWindowKind(fWindowRef)) {
        case 1:
            fType = kWindowTypeMovableAlert;
            break;
        case 2:
            fType = kWindowTypeAlert;
            break;
        case 3:
            fType = kWindowTypeMovableAlertPlain;
            break;
        case 5:
            fType = kWindowTypeMovableAlertTitled;
            break;
        case 0:
        case 4:
        case 8:
        case 12:
            fType = kWindowTypeDocument;
            break;
        default:
            fType = kWindowTypeNone;
            break;
        }
        fHasTitleBar = fType != kWindowTypeMovableAlert && fType != kWindowTypeAlert &&
                       fType != kWindowTypeMovableAlertPlain;
        WindowAttributes attributes = 0;
        GetWindowAttributes(fWindowRef, &attributes);
        fHasCloseBox = (attributes & kWindowCloseBoxAttribute) != 0;
        fHasZoomBox = (attributes & kWindowFullZoomAttribute) != 0;
        fHasGrowBox = (GetWVariant(fWindowRef) & 2) != 0;
        Str255 title{};
        GetWTitle(fWindowRef, title);
        if (!fName) fName = new VStr<255>;
        if (fName) fName->FromMacPString(title);
    }
    EnterWrapperList();
}

void VWindow::CreatePlatformWindow(bool grow, bool zoom, bool closeBox) {
    WindowClass windowClass = 0;
    WindowAttributes attributes = 0;
    const WindowAttributes none = 0;
    const WindowAttributes asked = (closeBox ? kWindowCloseBoxAttribute : none) |
                                   (grow ? kWindowResizableAttribute : none) |
                                   (zoom ? kWindowFullZoomAttribute : none);
    auto takeAsked = [&] {
        fHasCloseBox = closeBox;
        fHasGrowBox = grow;
        fHasZoomBox = zoom;
        fHasTitleBar = 1;
    };
    switch (fType) {
    case kWindowTypeMovableAlert:
    case kWindowTypeMovableAlertPlain:
        windowClass = kMovableAlertWindowClass;
        break;
    case kWindowTypeMovableAlertTitled:
        windowClass = kMovableAlertWindowClass;
        attributes = closeBox ? kWindowCloseBoxAttribute : none;
        fHasCloseBox = closeBox;
        fHasTitleBar = 1;
        break;
    case kWindowTypeAlert:
        windowClass = kAlertWindowClass;
        break;
    case kWindowTypeDocument:
        windowClass = kDocumentWindowClass;
        attributes = asked | kWindowCollapseBoxAttribute;
        takeAsked();
        break;
    case kWindowTypeFloating:
        windowClass = kFloatingWindowClass;
        attributes = asked;
        takeAsked();
        if (gEngine) gEngine->AnnounceWindowKind(kHostKindFloating);
        break;
    case kWindowTypeHelp:
    case kWindowTypeHelpPlain:
        windowClass = HasHelpClass() ? kHelpWindowClass : kPlainWindowClass;
        if (gEngine) gEngine->AnnounceWindowKind(kHostKindHelp);
        break;
    default:
        return; // no class: no window
    }
    const Rect bounds{kNewWindowTop, kNewWindowLeft, kNewWindowBottom, kNewWindowRight};
    WindowRef window = nullptr;
    if (CreateNewWindow(windowClass, attributes, &bounds, &window) != noErr || !window) return;
    fWindowRef = window;
    // Done for both help types even when HasHelpClass chose the plain class: the group puts such a
    // window in the help layer, and the independent scope keeps its activation apart from that of
    // other windows.
    if (fType == kWindowTypeHelp || fType == kWindowTypeHelpPlain) {
        SetWindowGroup(fWindowRef, GetWindowGroupOfClass(kHelpWindowClass));
        SetWindowActivationScope(fWindowRef, kWindowActivationScopeIndependent);
    }
}

// The order matters. The painter goes before the window whose port it draws in, and the wrapper
// leaves the list before DisposeWindow, so no lookup can find a dead reference. The owner is told
// after disposal, while this object still exists. A foreign window is left alone, and the owner is
// not told.
VWindow::~VWindow() {
    VWindow::PrepareToDie();
    delete fPainter;
    fPainter = nullptr;
    ReleaseFocusManager();
    LeaveWrapperList();
    if (!fForeignWindow) {
        if (fWindowRef) DisposeWindow(fWindowRef);
        if (fOwner) fOwner->WindowDisposed(this);
        if (fRegion) DisposeRgn(fRegion);
    }
    fWindowRef = nullptr;
    fRegion = nullptr;
}

// Makes this the listed wrapper of its window. An earlier wrapper is looked up before Add, since
// afterwards the search could meet this one; it leaves the list and hangs behind as fOlderWrapper.
// Inert wrappers are listed too, without any pairing.
void VWindow::EnterWrapperList() {
    VChainListPtrOf<VObject*>* list = WindowList();
    if (!list) return;
    if (fWindowRef) {
        if (VWindow* older = FindWindowByRef(fWindowRef)) {
            list->DeleteItemByValue(older, true);
            fOlderWrapper = older;
            older->fNewerWrapper = this;
        }
    }
    list->Add(this);
}

void VWindow::LeaveWrapperList() {
    VChainListPtrOf<VObject*>* list = gWindowList;
    // A newer wrapper exists, so this one is not the listed one and only its neighbours are
    // joined: with C over B over A, removing B links C to A.
    if (fNewerWrapper) {
        fNewerWrapper->fOlderWrapper = fOlderWrapper;
        if (fOlderWrapper) fOlderWrapper->fNewerWrapper = fNewerWrapper;
    } else if (fOlderWrapper) {
        fOlderWrapper->fNewerWrapper = nullptr;
        // The older wrapper is inserted next to this one before this one is removed, so it
        // inherits the place in the list.
        if (list) list->InsertAfter(fOlderWrapper, this);
    }
    fNewerWrapper = fOlderWrapper = nullptr;
    if (list) list->DeleteItemByValue(this, true);
}

VWindow* VWindow::FindWindowByRef(WindowRef window) {
    // A null reference must stop here, or it would match the first inert wrapper, whose own
    // reference is null.
    if (!gWindowList || !window) return nullptr;
    for (const VChainNode* node = gWindowList->Nodes().FirstNode(); node; node = node->next) {
        VWindow* wrapper = WindowOf(node);
        if (wrapper->GetWindowRef() == window) return wrapper;
    }
    return nullptr;
}

bool VWindow::AnyWindowHolds(const VFrame* frame) {
    if (!gWindowList || !frame) return false;
    for (const VChainNode* node = gWindowList->Nodes().FirstNode(); node; node = node->next) {
        const VWindow* wrapper = WindowOf(node);
        if (wrapper == frame || wrapper->TreeHolds(frame)) return true;
    }
    return false;
}

// Gives up this window's share. The member is cleared first, so anything that asks during the
// release sees no manager. With two windows sharing, the first finds 2 shares and only sends the
// message; the last finds 1 and deletes the manager.
void VWindow::ReleaseFocusManager() {
    VFocusMgr* manager = fFocusManager;
    fFocusManager = nullptr;
    if (!manager) return;
    int32_t shares = 0;
    manager->HandleMessage(this, kMsgGetFocusShares, &shares);
    if (shares <= 1)
        delete manager;
    else
        manager->HandleMessage(this, kMsgShareFocusManager, MessageParam(0));
}

void VWindow::SetFocusManager(VFocusMgr* manager) {
    // Taking the same manager again must do nothing: releasing it first could delete the object
    // about to be stored.
    if (manager == fFocusManager) return;
    // Each manager keeps its own chain and listeners: moving the new manager's lists into
    // itself would empty them, and the opener's tab chain would be lost.
    ReleaseFocusManager();
    fFocusManager = manager;
    if (fFocusManager) fFocusManager->HandleMessage(this, kMsgShareFocusManager, MessageParam(1));
}

void VWindow::SetPosition(int32_t h, int32_t v, bool redraw) {
    if (fForeignWindow || !fWindowRef) {
        UpdateWindowOrigin(false);
        return;
    }
    MoveWindow(fWindowRef, ClampToQDCoord(h), ClampToQDCoord(v), false);
    VFrame::SetPosition(h, v, redraw);
}

void VWindow::SetSize(int32_t width, int32_t height, bool redraw) {
    if (fForeignWindow || !fWindowRef) {
        UpdateWindowOrigin(false);
        return;
    }
    SizeWindow(fWindowRef, ClampToQDCoord(width), ClampToQDCoord(height), false);
    if (CountChildren() > 1) {
        VView::SetSize(width, height, redraw);
        return;
    }
    VFrame::SetSize(width, height, redraw);
    if (VFrame* only = GetChild(1)) {
        only->SetPosition(0, 0, true);
        only->SetSize(width, height, true);
    }
}

// Takes the geometry from the platform; the parameter has no effect. Borders are the gaps between
// structure and content: content top 122 and structure top 100 give fBorderTop 22. Without a
// window only the origin is reset and the other members keep their values.
void VWindow::UpdateWindowOrigin(bool) {
    fOriginH = fOriginV = 0;
    if (!fWindowRef) return;
    Rect content{}, structure{};
    GetWindowBounds(fWindowRef, kWindowContentRgn, &content);
    GetWindowBounds(fWindowRef, kWindowStructureRgn, &structure);
    fLeft = content.left;
    fTop = content.top;
    fWidth = content.right - content.left;
    fHeight = content.bottom - content.top;
    fBorderLeft = static_cast<int16_t>(content.left - structure.left);
    fBorderRight = static_cast<int16_t>(structure.right - content.right);
    fBorderTop = static_cast<int16_t>(content.top - structure.top);
    fBorderBottom = static_cast<int16_t>(structure.bottom - content.bottom);
    fShown = IsWindowVisible(fWindowRef) ? 1 : 0;
}

void VWindow::DrawBackground(VPainter&) {}

void VWindow::InvalidateRect(int32_t, int32_t, int32_t, int32_t, int16_t) {}

void VWindow::StoreTitleFromName() {
    if (!fWindowRef || !fName) return;
    Str255 title{};
    fName->ToPString(title, 255, kCharSetMac);
    SetWTitle(fWindowRef, title);
}

void VWindow::SetName(const unsigned char* title) {
    VFrame::SetName(title);
    StoreTitleFromName();
}

void VWindow::SetName(const VString& name) {
    VFrame::SetName(name);
    StoreTitleFromName();
}

void VWindow::SetName(const char* text) {
    VFrame::SetName(text);
    StoreTitleFromName();
}

VString* VWindow::GetName() {
    if (fWindowRef) {
        // The title may have been set around the wrapper.
        if (!fName) fName = new VStr<255>;
        if (fName) {
            Str255 title{};
            GetWTitle(fWindowRef, title);
            fName->FromMacPString(title);
        }
    }
    return fName;
}

void VWindow::SetVisible(bool visible) {
    if ((fShown != 0) == visible) return;
    if (!visible && fHasFocus) LoseFocus(nullptr); // deactivated before it is hidden
    VFrame::SetVisible(visible);
    if (!fWindowRef) return;
    if (visible) {
        ShowWindow(fWindowRef);
        GainFocus();
    } else {
        HideWindow(fWindowRef);
    }
}

bool VWindow::IsWindowActive() {
    return fWindowRef && IsWindowHilited(fWindowRef);
}

int16_t VWindow::HandleKey(VKeySwitch& key) {
    return fFocusManager ? fFocusManager->HandleKey(key, true) : kKeyNotHandled;
}

// fHasFocus is cleared last, so a frame sending kMsgGetWindowFocusFlag while the manager
// deactivates still gets 1. GainFocus sets it first, which makes a nested GainFocus return at
// once.
void VWindow::LoseFocus(VFrame*) {
    if (!fHasFocus) return;
    SetWindowActive(false);
    if (fFocusManager) fFocusManager->Deactivate();
    fHasFocus = 0;
}

void VWindow::GainFocus() {
    if (fHasFocus) return;
    fHasFocus = 1;
    if (fFocusManager) fFocusManager->Activate();
    SetWindowActive(true);
}

// The focus range goes to the manager and is answered 1 or 0, and the window's own messages are
// dealt with in the switch. The rest go to the message target, and to the owner only when there is
// no target.
int32_t VWindow::SendMessage(VFrame* sender, int32_t message, void* param) {
    if (message >= kFirstFocusMessage && message <= kLastFocusMessage)
        return fFocusManager && fFocusManager->HandleMessage(sender, message, param) ? 1 : 0;
    switch (message) {
    case kMsgFrameGoing:
        // A frame that is going must not stay the hover frame, or the next mouse move could call
        // MouseLeft on a dead pointer.
        if (fHoverFrame == sender) fHoverFrame = nullptr;
        return fFocusManager && fFocusManager->HandleMessage(sender, message, param) ? 1 : 0;
    case kMsgWindowDeactivated:
        LoseFocus(nullptr);
        SetWindowActive(false);
        Invalidate(kInvalDrawNow);
        return 0;
    case kMsgWindowActivated:
        SetWindowActive(true);
        GainFocus();
        Invalidate(kInvalDrawNow);
        return 0;
    case kMsgGetWindowFocusFlag:
        return fHasFocus;
    case kMsgGetHoverFrame:
        if (param) *static_cast<VFrame**>(param) = fHoverFrame;
        return 1;
    case kMsgDrawGrowBox:
        DrawGrowBox(static_cast<VPainter*>(param));
        return 1;
    default:
        break;
    }
    if (fMessageTarget) return fMessageTarget->SendMessage(sender, message, param);
    if (fOwner) return fOwner->OwnerMessage(sender, message, param);
    return 0;
}

// Clips the icon to the bottom-right corner: in a 300 by 200 window the square starts at (284,
// 184). Clip and offset are popped in the reverse order of their pushes, and only a painter
// fetched here is released here.
void VWindow::DrawGrowBox(VPainter* given) {
    if (!fHasGrowBox) return;
    VPainter* painter = given ? given : GetPainter();
    if (!painter) return;
    painter->PushClip(false);
    painter->ClipToFrame(this, nullptr, true);
    painter->PushOffset(-painter->GetOffsetLeft(), -painter->GetOffsetTop());
    painter->ClipToRect(
        VRect(fWidth - kGrowBoxSide, fHeight - kGrowBoxSide, kGrowBoxSide, kGrowBoxSide), true);
    painter->DrawGrowIcon();
    painter->PopOffset();
    painter->PopClip();
    if (!given) ReleasePainter();
}

VFrame* VWindow::HitTest(const VPoint& local) {
    if (!IsVisible()) return nullptr;
    for (const VChainNode* node = fChildren.Nodes().LastNode(); node; node = node->previous) {
        VObject* item = nullptr;
        std::memcpy(static_cast<void*>(&item), node->Item(), sizeof item);
        auto* child = static_cast<VFrame*>(item);
        if (!child->IsVisible()) continue;
        // A window keeps its origin at (0, 0), so for a nested one the shift must come from fLeft
        // and fTop.
        const int32_t dh = child->IsWindow() ? child->fLeft : child->fOriginH;
        const int32_t dv = child->IsWindow() ? child->fTop : child->fOriginV;
        if (VFrame* found = child->HitTest(VPoint(local.GetX() - dh, local.GetY() - dv)))
            return found;
    }
    return VFrame::HitTest(local);
}

VWindow* VWindow::GetWindow() {
    return this;
}

void VWindow::SetTabStop(bool tabStop) {
    fTabStop = tabStop;
    if (fWindowRef && gEngine) gEngine->RegisterWindow(GetWindowRef(), tabStop);
}

VFocusMgr* VWindow::GetFocusManager() {
    return fFocusManager;
}

void VWindow::PrepareToDie() {
    if (fFocusManager) fFocusManager->Deactivate();
    VView::PrepareToDie();
}

void VWindow::IdleTree(bool mouseDown) {
    if (!mouseDown && fHasFocus && fFocusManager) fFocusManager->EnsureFocus();
    VView::IdleTree(mouseDown);
}

bool VWindow::HandleClick(VClic& click) {
    if (fWidth <= 0 || fHeight <= 0) return false;
    // On a press outside the focus frame, that frame is first asked whether it will let go. A
    // focus frame of another window counts as outside whatever the position. With an origin h of
    // 50 and a width of 100, h from 50 to 149 is inside.
    if (fClickChecksFocus && !click.IsMouseUp()) {
        VFrame* focus = GetFocus();
        if (focus) {
            int32_t h = 0, v = 0;
            focus->GetWindowOrigin(&h, &v);
            const bool inside = click.GetX() >= h && click.GetX() < int64_t{h} + focus->fWidth &&
                                click.GetY() >= v && click.GetY() < int64_t{v} + focus->fHeight;
            if ((focus->GetWindow() != this || !inside) && !focus->CanLoseFocus(nullptr))
                return true; // consumed: the focus frame keeps the focus
        }
    }
    return VView::HandleClick(click);
}

void VWindow::HandleWheel(VClic& click) {
    if (fWidth <= 0 || fHeight <= 0) return;
    for (const VChainNode* node = fChildren.Nodes().LastNode(); node; node = node->previous) {
        VObject* item = nullptr;
        std::memcpy(static_cast<void*>(&item), node->Item(), sizeof item);
        auto* child = static_cast<VFrame*>(item);
        if (!child->IsVisible() || !child->ContainsPoint(click)) continue;
        const int32_t dh = child->fLeft, dv = child->fTop;
        // The click is moved into the child's coordinates for the call and moved back afterwards
        // for the caller. Only the last visible child under the pointer is asked.
        click.SetPosBy(-dh, -dv);
        child->HandleWheel(click);
        click.SetPosBy(dh, dv);
        return;
    }
}

// The owner comes first here, the reverse of SendMessage, and its answer is final: the message
// target is not asked when the owner finds nothing.
VCommand* VWindow::FindCommand(int32_t commandId) {
    if (fOwner) return fOwner->OwnerFindCommand(commandId);
    if (fMessageTarget) return fMessageTarget->FindCommand(commandId);
    return nullptr;
}

VPainter* VWindow::GetPainter() {
    if (!fWindowRef) return nullptr;
    // A nonzero count means a drawing is under way, so a nested caller gets null and must skip its
    // drawing. Each painter handed out needs one ReleasePainter, or later calls keep answering
    // null.
    if (fPainter && fPainterUses > 0) return nullptr;
    if (!fPainter) {
        fPainter = new VScreenPainter(GetWindowPort(fWindowRef));
        if (!fPainter) return nullptr;
    } else {
        fPainter->ResetState();
    }
    if (gEngine) fPainter->SetLook(gEngine->GetPlatformInterface());
    fPainter->SetLook(fLook);
    ++fPainterUses;
    return fPainter;
}

void VWindow::ReleasePainter() {
    if (!fPainter || fPainterUses <= 0) return;
    if (fPainter->IsBuffered()) fPainter->EndBuffered(false);
    --fPainterUses;
    // A foreign window's painter is not kept between drawings, so the next GetPainter builds one
    // afresh on the window's port. An own window's painter is reset and reused.
    if (fForeignWindow) {
        delete fPainter;
        fPainter = nullptr;
    } else {
        fPainter->ResetState();
    }
}

WindowRef VWindow::GetWindowRef() {
    return fWindowRef;
}

bool VWindow::IsWindow() const {
    return true;
}

bool VWindow::WindowQueryHook() {
    return true;
}

void VWindow::TrackMouseInWindow(VClic& click) {
    if (fWidth <= 0 || fHeight <= 0) return;
    // The button is held over a frame that wants continuous tracking. It gets StillDown at the
    // previous mouse position in its own coordinates: last mouse (120, 80) and origin (100, 50)
    // give (20, 30). The click then moves to the present mouse position.
    if (!click.IsMouseUp() && fHoverFrame && fHoverFrame->WantsTrackingWhileDown()) {
        VClic still(click);
        int32_t h = 0, v = 0;
        fHoverFrame->GetWindowOrigin(&h, &v);
        still.SetPosTo(fLastMouseH - h, fLastMouseV - v);
        IdleTree(true);
        // IdleTree can lead to a kMsgFrameGoing that clears fHoverFrame, so the pointer is tested
        // again.
        if (fHoverFrame) fHoverFrame->StillDown(still);
        int32_t mh = 0, mv = 0;
        GetLocalMouse(mh, mv);
        click.SetPosTo(mh, mv);
    }
    fLastMouseH = click.GetX();
    fLastMouseV = click.GetY();
    VFrame* frame = nullptr;
    // Both edges belong to the window here, so the right and bottom edge lines find a frame.
    if (click.GetX() >= 0 && click.GetX() <= fWidth && click.GetY() >= 0 && click.GetY() <= fHeight)
        frame = FindTarget(click, false);
    if (!frame) {
        if (fHoverFrame) fHoverFrame->MouseLeft();
        fHoverFrame = nullptr;
        return;
    }
    int32_t h = 0, v = 0;
    frame->GetWindowOrigin(&h, &v);
    click.SetPosBy(-h, -v);
    if (frame == fHoverFrame) {
        frame->TrackMouse(click, false);
        return;
    }
    if (fHoverFrame) fHoverFrame->MouseLeft();
    fHoverFrame = frame;
    frame->TrackMouse(click, true);
}

void VWindow::ToggleZoom() {
    if (!fWindowRef) return;
    // Returns to the saved bounds, stored as top, left, bottom, right: {40, 60, 240, 360} gives
    // position (60, 40) and size 300 by 200.
    if (fZoomed) {
        SetVisible(false);
        SetPosition(fUserState[1], fUserState[0], true);
        SetSize(fUserState[3] - fUserState[1], fUserState[2] - fUserState[0], true);
        SetVisible(true);
        fZoomed = 0;
        return;
    }
    fUserState[0] = ClampToQDCoord(fTop);
    fUserState[1] = ClampToQDCoord(fLeft);
    fUserState[2] = ClampToQDCoord(int64_t{fTop} + fHeight);
    fUserState[3] = ClampToQDCoord(int64_t{fLeft} + fWidth);
    Rect screen{0, 0, 0, 0};
    if (GDHandle device = GetMainDevice(); device && *device) screen = (*device)->gdRect;
    // On a 1024 by 768 screen with a 22 pixel menu bar, left is 10, right 1014 and bottom 758; top
    // is 32, or 52 with a title bar. The content then measures 1004 by 706.
    const int32_t left = screen.left + kZoomMargin;
    int32_t top = screen.top + GetMBarHeight() + kZoomMargin;
    const int32_t right = screen.right - kZoomMargin;
    const int32_t bottom = screen.bottom - kZoomMargin;
    if (fHasTitleBar) top += kZoomTitleBarRoom;
    SetVisible(false);
    SetPosition(left, top, true);
    SetSize(right - left, bottom - top, true);
    SetVisible(true);
    fZoomed = 1;
}

void VWindow::UpdateWindowArea(WindowRef window, const VRect* rect, bool validate) {
    VFrame::UpdateWindowRect(window, rect, validate);
}

bool VWindow::IsGrowCorner(const VFrame& frame) const {
    if (!fHasGrowBox) return false;
    int32_t h = 0, v = 0;
    frame.GetWindowOrigin(&h, &v);
    // Computed in 64 bits so that a large origin plus a size cannot overflow. In a 300 by 200
    // window, a frame of 200 by 150 at (100, 50) has both differences 0 and qualifies.
    const int64_t dh = int64_t{fWidth} - (int64_t{h} + frame.GetFrameWidth());
    const int64_t dv = int64_t{fHeight} - (int64_t{v} + frame.GetFrameHeight());
    return dh >= -kGrowCornerSlack && dh <= kGrowCornerSlack && dv >= -kGrowCornerSlack &&
           dv <= kGrowCornerSlack;
}
