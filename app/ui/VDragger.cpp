/*
 * Carries a drag from its start to its drop, by one of two paths. DoDrag either tracks the mouse
 * itself through TrackMouse or hands the drag to the Drag Manager, whose messages come in through
 * HandleTrackingMessage. Both paths meet in MoveTo, which scrolls, finds the target again and
 * calls the subclass's DragMoved between BeginDrag and EndDrag. The target pointer is checked
 * against the live windows after these hooks, since a hook may delete frames. A linked list of
 * live draggers lets FromDrag turn a number stored in a drag back into an object without following
 * it.
 */
#include "ui/VDragger.h"

#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstring>

#include "drawing/painters/ScreenPainters.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VRegion.h"
#include "toolbox/system/VSystem.h"
#include "ui/VCursor.h"
#include "ui/VFrame.h"
#include "ui/VScrolledView.h"
#include "ui/VWindow.h"

namespace {

// The registry of live draggers, newest first.
VDragger* gLiveDraggers = nullptr;

// Answers the arrow when there is no cursor object, so the cursor id saved by a constructor is
// usable even then.
int32_t CurrentCursorId() {
    return gCursor ? gCursor->GetCursorId() : kCursorIdArrow;
}

void ShowCursor(int32_t id) {
    if (gCursor) gCursor->SetCursor(id);
}

// Points hold 16-bit coordinates. Clamping keeps a far point on its own side: 40000 becomes 32767,
// where a bare cast would wrap it to -25536.
int16_t ToShort(int32_t value) {
    return static_cast<int16_t>(std::clamp(value, -32768, 32767));
}

// A key that is not watched stays false here whatever its state, so its press or release leaves
// two of these equal and causes no step in TrackMouse.
struct WatchedKeys {
    bool command = false;
    bool option = false;
    bool shift = false;
    bool operator==(const WatchedKeys&) const = default;
};

} // namespace

// --- the locator ---

VFrame* VDropFrameLocator::FindFrameAt(WindowRef window, const VPoint& local) {
    VWindow* wrapper = VWindow::FindWindowByRef(window);
    return wrapper ? wrapper->HitTest(local) : nullptr;
}

VFrame* VDropFrameLocator::FindDropFrame(VDragger* dragger, WindowRef window, const VPoint& local) {
    VWindow* wrapper = VWindow::FindWindowByRef(window);
    return wrapper ? wrapper->FindDropTarget(dragger, local) : nullptr;
}

// --- construction and the registry ---

VDragger::VDragger(VFrame* source, const VClic& click)
    : fClick(click), fSource(source), fStartH(click.GetX()), fStartV(click.GetY()),
      fTargetH(kDragPointUnset), fTargetV(kDragPointUnset) {
    // Both start as the cursor now showing, so a drag whose cursor is never set changes nothing on
    // screen, and TrackMouse has an id to go back to.
    fDragCursor = fSavedCursor = CurrentCursorId();
    Register();
    DragRef drag = nullptr;
    // The dragger is already registered at this point. When no drag can be made fDrag stays null,
    // and DoDrag then tracks the mouse whatever the drag kind.
    if (NewDrag(&drag) != noErr) return;
    SetDragDropAction(drag, kDraggerDropActions);
    SetDragRef(drag, true);
}

VDragger::VDragger()
    : fStartH(kDragPointUnset), fStartV(kDragPointUnset), fTargetH(kDragPointUnset),
      fTargetV(kDragPointUnset) {
    fDragCursor = fSavedCursor = CurrentCursorId();
    Register();
}

VDragger::~VDragger() {
    // Leaves the registry first, so that FromDrag cannot answer a dragger whose parts are being
    // deleted.
    Unregister();
    delete fPainter;
    delete fRegion;
    delete fLocator;
    // Disposes of the drag when it is owned; a drag that is merely held is let go untouched.
    SetDragRef(nullptr, false);
}

void VDragger::Register() {
    fNextLive = gLiveDraggers;
    fPreviousLive = nullptr;
    if (gLiveDraggers) gLiveDraggers->fPreviousLive = this;
    gLiveDraggers = this;
    fLive = true;
}

void VDragger::Unregister() {
    // A dragger already dropped by ForgetLiveDraggers has null links. Without this test its
    // destructor would take it for the head and set the list to null, losing draggers registered
    // since.
    if (!fLive) return;
    if (fPreviousLive)
        fPreviousLive->fNextLive = fNextLive;
    else
        gLiveDraggers = fNextLive;
    if (fNextLive) fNextLive->fPreviousLive = fPreviousLive;
    fNextLive = fPreviousLive = nullptr;
    fLive = false;
}

int32_t VDragger::CountLiveDraggers() {
    int32_t count = 0;
    for (const VDragger* d = gLiveDraggers; d; d = d->fNextLive)
        ++count;
    return count;
}

void VDragger::ForgetLiveDraggers() {
    // Unregister moves the head on to the next dragger, so the loop ends with an empty list.
    while (VDragger* d = gLiveDraggers)
        d->Unregister();
}

// --- settings ---

void VDragger::SetDragRef(DragRef drag, bool owned) {
    // Setting the same drag again does not dispose of it, so a call can change just the ownership.
    if (fDrag && fOwnsDrag && fDrag != drag) DisposeDrag(fDrag);
    fDrag = drag;
    fOwnsDrag = drag && owned;
}

void VDragger::SetDropLocator(VDropFrameLocator* locator) {
    // Setting the present locator again must not delete it, or the field would point to freed
    // memory. SetDragRegion has the same guard.
    if (locator == fLocator) return;
    delete fLocator;
    fLocator = locator;
}

void VDragger::SetDragRegion(VRegion* region) {
    if (region == fRegion) return;
    delete fRegion;
    fRegion = region;
}

// The view is borrowed: the destructor does not delete it, and MoveTo uses it at each step while
// it is set.
void VDragger::SetAutoScrollView(VScrolledView* view, bool blockHorizontal, bool blockVertical) {
    fAutoScrollView = view;
    fBlockHorizontal = blockHorizontal ? 1 : 0;
    fBlockVertical = blockVertical ? 1 : 0;
}

void VDragger::SetWatchedKeys(bool command, bool option, bool shift) {
    fWatchCommand = command ? 1 : 0;
    fWatchOption = option ? 1 : 0;
    fWatchShift = shift ? 1 : 0;
}

void VDragger::SetDragCursor(int32_t id) {
    fDragCursor = id;
    // Outside TrackMouse the id is just kept; TrackMouse shows it when it starts.
    if (fTracking) ShowCursor(id);
}

// --- points ---

VPoint VDragger::LocalTo(const VFrame* frame, const VPoint& global) {
    // A null frame gives the global point unchanged. The subtraction is done in 64 bits because
    // the difference of two 32-bit values may overflow.
    int32_t h = 0, v = 0;
    if (frame) frame->GetScreenOrigin(&h, &v);
    return VPoint(static_cast<int32_t>(int64_t{global.GetX()} - h),
                  static_cast<int32_t>(int64_t{global.GetY()} - v));
}

VFrame* VDragger::GetTarget(VPoint& local) const {
    local.SetPosTo(fTargetH, fTargetV);
    return fTarget;
}

namespace {

// The point local to the frame in the mode's coordinates.
VPoint InMode(const VFrame* frame, int32_t h, int32_t v, int16_t mode) {
    // Any other mode, kDragPointLocal included, keeps the offset at 0. With a window origin of 50,
    // a local h of 10 becomes 60 in kDragPointWindow. The frame must not be null; both callers
    // test it first.
    int32_t dh = 0, dv = 0;
    switch (mode) {
    case kDragPointWindow:
        frame->GetWindowOrigin(&dh, &dv);
        break;
    case kDragPointParent:
        frame->GetPosition(dh, dv);
        break;
    case kDragPointScreen:
        frame->GetScreenOrigin(&dh, &dv);
        break;
    default:
        break;
    }
    return VPoint(static_cast<int32_t>(int64_t{h} + dh), static_cast<int32_t>(int64_t{v} + dv));
}

} // namespace

void VDragger::GetSourcePoint(VPoint& point, int16_t mode) const {
    point = fSource ? InMode(fSource, fStartH, fStartV, mode) : VPoint(fStartH, fStartV);
}

void VDragger::GetCurrentPoint(VPoint& point, int16_t mode) const {
    if (!fTarget) {
        point = CurrentPoint();
        return;
    }
    point = InMode(fTarget, fTargetH, fTargetV, mode);
}

void VDragger::LocateTarget() {
    // Cleared before the search, so that each early return below leaves no target and the point
    // (-1, -1).
    fTarget = nullptr;
    fTargetH = fTargetV = -1;
    const Point where{ToShort(fCurrentV), ToShort(fCurrentH)};
    WindowRef window = nullptr;
    FindWindow(where, &window);
    Rect content{};
    // The content bounds are global, and taking off their corner makes the point local to the
    // window: a current h of 300 over a content left of 120 gives 180.
    if (!window || GetWindowBounds(window, kWindowContentRgn, &content) != noErr) return;
    const VPoint local(static_cast<int32_t>(int64_t{fCurrentH} - content.left),
                       static_cast<int32_t>(int64_t{fCurrentV} - content.top));
    // Goes through the virtual method, so a subclass can choose targets in its own way.
    VFrame* frame = FindFrameAt(window, local);
    if (!frame) return;
    fTarget = frame;
    const VPoint target = LocalTo(frame, CurrentPoint());
    fTargetH = target.GetX();
    fTargetV = target.GetY();
}

void VDragger::ForgetGoneTarget() {
    if (fTarget && !IsLiveFrame(fTarget)) fTarget = nullptr;
}

bool VDragger::IsLiveFrame(const VFrame* frame) {
    return VWindow::AnyWindowHolds(frame);
}

// --- the default steps ---

void VDragger::ShowFeedback(bool) {}

void VDragger::AutoScroll(int32_t dh, int32_t dv) {
    if (!fAutoScrollView) return;
    // Own feedback is on screen while the mouse is tracked, except inside DragMoved.
    const bool drawn = fTracking && fOwnFeedback;
    // Scrolling shifts the pixels under the outline, so the outline is erased before and drawn
    // again after.
    if (drawn) ShowFeedback(true);
    // Packs both deltas into one long, dh in the high half and dv in the low: -16 and 5 give
    // 0xFFF00005. The cast to uint16_t stops a negative dv from spreading its sign bits over dh.
    const uint32_t both = (static_cast<uint32_t>(static_cast<uint16_t>(ToShort(dh))) << 16) |
                          static_cast<uint16_t>(ToShort(dv));
    fAutoScrollView->SendMessage(fAutoScrollView, kMsgScrollBoth,
                                 MessageParam(static_cast<intptr_t>(both)));
    if (drawn) ShowFeedback(false);
}

VFrame* VDragger::FindFrameAt(WindowRef window, const VPoint& local) {
    return fLocator ? fLocator->FindFrameAt(window, local) : nullptr;
}

// --- running a drag ---

void VDragger::DoDrag() {
    // The Drag Manager path needs both the kind and a drag; anything else falls back to
    // TrackMouse.
    if (fDragKind != kDragKindDragManager || !fDrag) {
        TrackMouse();
        return;
    }
    fOwnFeedback = 0;
    fOwnFeedbackToo = 0;
    const uint32_t flavor[2] = {ToRef32(this), 0};
    // A second run finds the flavour there already.
    AddDragItemFlavor(fDrag, 1, kDraggerFlavor, flavor, kDraggerFlavorSize,
                      flavorSenderOnly | flavorNotSaved);
    int32_t sh = 0, sv = 0;
    if (fSource) fSource->GetScreenOrigin(&sh, &sv);
    VRegion outline;
    if (fRegion)
        outline.CopyFrom(*fRegion);
    else if (fSource)
        outline.SetToXYWH(0, 0, fSource->GetWidth(), fSource->GetHeight());
    // TrackDrag wants a global region, while the outline is local to the source frame. A region at
    // (2, 3) in a frame at (100, 200) moves to (102, 203). The move is made on the copy, so
    // fRegion stays local.
    outline.SetPosTo(static_cast<int32_t>(int64_t{outline.GetLeft()} + sh),
                     static_cast<int32_t>(int64_t{outline.GetTop()} + sv));
    // A click made without an event gets a mouse-down at its global point.
    EventRecord start = fClick.GetEvent();
    if (!fClick.IsFromEvent()) {
        start = EventRecord{};
        start.what = mouseDown;
        start.when = static_cast<uint32_t>(fClick.GetTick());
        start.where = Point{ToShort(static_cast<int32_t>(int64_t{fStartV} + sv)),
                            ToShort(static_cast<int32_t>(int64_t{fStartH} + sh))};
        start.modifiers = static_cast<EventModifiers>(
            (fClick.IsCommandKey() ? cmdKey : 0) | (fClick.IsShiftKey() ? shiftKey : 0) |
            (fClick.IsOptionKey() ? optionKey : 0) | (fClick.IsControlKey() ? controlKey : 0));
    }
    TrackDrag(fDrag, &start, outline.GetRgn(false));
    fTracking = 0;
}

void VDragger::TrackMouse() {
    // FindFrameAt answers null without a locator, so no target could be found; one set earlier is
    // kept.
    if (!fLocator) fLocator = new VDropFrameLocator;
    if (!fRegion && fSource) fRegion = new VRegion(0, 0, fSource->GetWidth(), fSource->GetHeight());
    fTracking = 1;
    GrafPtr savedPort = nullptr;
    GetPort(&savedPort);
    CGrafPtr port = CreateNewPort();
    fPainter = port ? new VScreenPainter(port) : nullptr;
    WindowRef sourceWindow = fSource ? fSource->GetWindowRef() : nullptr;
    if (sourceWindow) SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(sourceWindow)));

    int32_t sh = 0, sv = 0;
    if (fSource) fSource->GetScreenOrigin(&sh, &sv);
    // The start point is local to the source, so the frame's screen origin makes it global.
    // Previous and current start equal, so the first move is measured from the click.
    fCurrentH = fPreviousH = static_cast<int32_t>(int64_t{fStartH} + sh);
    fCurrentV = fPreviousV = static_cast<int32_t>(int64_t{fStartV} + sv);
    LocateTarget();
    if (fPainter) fPainter->PushOffset(sh, sv);
    ShowCursor(fDragCursor);

    DragDropInfo begin(0);
    BeginDrag(begin);
    ForgetGoneTarget();
    ShowFeedback(false);

    auto keys = [this] {
        WatchedKeys k;
        k.command = fWatchCommand && IsCommandKeyDown();
        k.option = fWatchOption && IsOptionKeyDown();
        k.shift = fWatchShift && IsShiftKeyDown();
        return k;
    };
    Point last{ToShort(fCurrentV), ToShort(fCurrentH)};
    WatchedKeys lastKeys = keys();
    while (IsMouseStillDown(true)) {
        Point now{};
        GetGlobalMouse(&now);
        const WatchedKeys nowKeys = keys();
        // Nothing is sent while the mouse rests. A change of a watched key alone still goes
        // through, and reaches DragMoved with deltas of 0.
        if (now.h == last.h && now.v == last.v && nowKeys == lastKeys) continue;
        last = now;
        lastKeys = nowKeys;
        DragDropInfo step(0);
        MoveTo(VPoint(now.h, now.v), step);
    }

    // The outline is erased while the painter and its port still exist, and before EndDrag may
    // change what lies beneath it.
    ShowFeedback(true);
    // The modifiers are read after the button has come up, so the keys held at the drop count, not
    // those at the click.
    DragDropInfo drop(0, IsShiftKeyDown(), IsOptionKeyDown(), IsCommandKeyDown());
    EndDrag(fTarget, drop);
    ForgetGoneTarget();
    // The painter goes before the port it was made on.
    delete fPainter;
    fPainter = nullptr;
    if (port) DisposePort(port);
    // EndDrag or another hook may have closed the source window, so it is checked before its port
    // is used again.
    if (sourceWindow && IsValidWindowPtr(sourceWindow))
        SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(sourceWindow)));

    // A target that outlived the drop takes over the mouse at the drop point; the saved cursor is
    // put back here just when there is none.
    if (fTarget) {
        VClic at;
        at.SetPosTo(fTargetH, fTargetV);
        fTarget->TrackMouse(at, true);
    } else {
        ShowCursor(fSavedCursor);
    }
    // The caller's port comes back, unless the drag's handlers disposed of it.
    if (savedPort && IsValidPort(reinterpret_cast<CGrafPtr>(savedPort))) SetPort(savedPort);
    fTracking = 0;
}

// Needs a view; MoveTo tests for it. A delta stays 0 when the point is inside, the direction is
// blocked or there is nothing more to show that way. For a view from 100 to 300, x = 80 is 20
// outside and scrolls by a line, x = 60 is 40 outside and scrolls by a page.
void VDragger::AutoScrollDeltas(int32_t& dh, int32_t& dv) const {
    dh = dv = 0;
    VScrolledView* view = fAutoScrollView;
    int32_t left = 0, top = 0;
    view->GetScreenOrigin(&left, &top);
    const int64_t right = int64_t{left} + view->GetWidth();
    const int64_t bottom = int64_t{top} + view->GetHeight();
    const int64_t x = fCurrentH, y = fCurrentV;
    const int32_t contentWidth =
        view->WidthFollowsView() ? view->GetWidth() : view->GetContentWidth();
    const int32_t contentHeight =
        view->HeightFollowsView() ? view->GetHeight() : view->GetContentHeight();
    // A view too small for a page has no page to step by.
    auto step = [](int32_t s) { return std::max(0, s); };
    if (!fBlockHorizontal) {
        if (x < left) {
            if (view->GetScrollH() > 0)
                dh =
                    -(left - x > kAutoScrollPageDistance ? step(view->GetHorizontalPageStep(true))
                                                         : step(view->GetHorizontalLineStep(true)));
        } else if (x >= right) {
            // Scrolls on only while content remains past the far edge: at scroll 150 with width
            // 200, content of 400 allows it and content of 350 does not. The right edge is itself
            // outside, so the distance counts from 1: x = right + 31 is 32, still a line.
            if (int64_t{view->GetScrollH()} + view->GetWidth() < contentWidth)
                dh = x - right + 1 > kAutoScrollPageDistance
                         ? step(view->GetHorizontalPageStep(false))
                         : step(view->GetHorizontalLineStep(false));
        }
    }
    if (!fBlockVertical) {
        if (y < top) {
            if (view->GetScrollV() > 0)
                dv = -(top - y > kAutoScrollPageDistance ? step(view->GetVerticalPageStep(true))
                                                         : step(view->GetVerticalLineStep(true)));
        } else if (y >= bottom) {
            if (int64_t{view->GetScrollV()} + view->GetHeight() < contentHeight)
                dv = y - bottom + 1 > kAutoScrollPageDistance
                         ? step(view->GetVerticalPageStep(false))
                         : step(view->GetVerticalLineStep(false));
        }
    }
}

void VDragger::MoveTo(const VPoint& global, DragDropInfo& info) {
    // Before any point the drag has not moved.
    if (fCurrentH == kDragPointUnset && fCurrentV == kDragPointUnset) {
        // Makes the first step measure 0. Otherwise a first point at h 200 would report a move of
        // 32200 from the unset value.
        fCurrentH = global.GetX();
        fCurrentV = global.GetY();
    }
    fPreviousH = fCurrentH;
    fPreviousV = fCurrentV;
    fCurrentH = global.GetX();
    fCurrentV = global.GetY();
    // Scrolling comes before the target is located, because it can bring another frame under a
    // mouse that has not moved.
    if (fAutoScrollView) {
        int32_t dh = 0, dv = 0;
        AutoScrollDeltas(dh, dv);
        if (dh != 0 || dv != 0) AutoScroll(dh, dv);
    }
    // The scroll may have removed the old target, which is about to be passed to DragMoved as the
    // previous one.
    ForgetGoneTarget();
    VFrame* previousTarget = fTarget;
    LocateTarget();
    DragMoved(previousTarget, fTarget, static_cast<int32_t>(int64_t{fCurrentH} - fPreviousH),
              static_cast<int32_t>(int64_t{fCurrentV} - fPreviousV), info);
    ForgetGoneTarget();
}

// --- Drag Manager glue ---

VDragger* VDragger::FromDrag(DragRef drag) {
    if (!drag) return nullptr;
    DragItemRef item = 0;
    if (GetDragItemReferenceNumber(drag, 1, &item) != noErr) return nullptr;
    Size size = 0;
    // The size is checked before reading and again after, so that flavor is used only when all 8
    // bytes were filled.
    if (GetFlavorDataSize(drag, item, kDraggerFlavor, &size) != noErr || size != kDraggerFlavorSize)
        return nullptr;
    uint32_t flavor[2] = {0, 0};
    Size read = kDraggerFlavorSize;
    if (GetFlavorData(drag, item, kDraggerFlavor, flavor, &read, 0) != noErr ||
        read != kDraggerFlavorSize)
        return nullptr;
    // A reference of 0 names no dragger, and the second long is written as 0 by DoDrag; a flavour
    // that differs is not taken as one of ours.
    if (flavor[0] == 0 || flavor[1] != 0) return nullptr;
    // The number is compared with the live draggers' references, never followed.
    for (VDragger* d = gLiveDraggers; d; d = d->fNextLive)
        if (ToRef32(d) == flavor[0]) return d->fDrag == drag ? d : nullptr;
    return nullptr;
}

void VDragger::HandleTrackingMessage(DragTrackingMessage message, DragRef drag) {
    Point mouse{};
    // Each message is handled at the mouse's global point, so nothing is done when that cannot be
    // read.
    if (GetDragMouse(drag, &mouse, nullptr) != noErr) return;
    const VPoint point(mouse.h, mouse.v);
    switch (message) {
    case kDragTrackingEnterWindow: {
        if (!fLocator) fLocator = new VDropFrameLocator;
        // Setting both points discards the position from the last window, so the next move is
        // measured from where the mouse came in. BeginDrag therefore runs at each window entered,
        // not once for a drag.
        fCurrentH = fPreviousH = point.GetX();
        fCurrentV = fPreviousV = point.GetY();
        LocateTarget();
        DragDropInfo info(DragDropInfo::kEnteredWindow);
        BeginDrag(info);
        ForgetGoneTarget();
        break;
    }
    case kDragTrackingInWindow: {
        DragDropInfo info(DragDropInfo::kWithinWindow);
        MoveTo(point, info);
        break;
    }
    case kDragTrackingLeaveWindow: {
        // The frame entered in this window is told it was left; the next window finds its own.
        ForgetGoneTarget();
        if (fTarget) {
            fPreviousH = fCurrentH;
            fPreviousV = fCurrentV;
            DragDropInfo info(DragDropInfo::kLeftWindow);
            // The null new target tells the subclass that the frame was left. Clearing fTarget
            // afterwards keeps it from showing up as the previous target in the next window.
            DragMoved(fTarget, nullptr, 0, 0, info);
        }
        fTarget = nullptr;
        break;
    }
    case kDragTrackingLeaveHandler: {
        DragDropInfo info(DragDropInfo::kDrop, IsShiftKeyDown(), IsOptionKeyDown(),
                          IsCommandKeyDown());
        // The drop is first a last move, so the target is located at the final point and DragMoved
        // sees the drop's message and keys. EndDrag then gets that target, or null when no frame
        // is there.
        MoveTo(point, info);
        EndDrag(fTarget, info);
        ForgetGoneTarget();
        break;
    }
    default:
        break;
    }
}

// Reads the target left by the last message, so it has meaning after the drop has been handled. If
// EndDrag removed the target frame, the answer is kDragNotAccepted.
OSErr VDragger::ReceiveAnswer() const {
    return fTarget ? OSErr(noErr) : kDragNotAccepted;
}
