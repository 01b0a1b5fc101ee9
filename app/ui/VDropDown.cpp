/*
 * Draws a drop-down field, lays out its arrow and content areas, and tracks its pop-up in a nested
 * event loop. A mouse press takes the focus first, then goes to the in-place editor or to the
 * subclass's OpenPopup, which is expected to call TrackPopup. That loop passes events and mouse
 * moves to the pop-up window, while handlers ask for its end by clearing fPopupOpen rather than
 * deleting the window themselves. Handlers can also destroy the control, so the loop keeps its
 * working state in a local PopupTracking and checks that the control still exists before going on.
 */
#include "ui/VDropDown.h"

#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>

#include "drawing/painters/VPainter.h"
#include "toolbox/system/VSystem.h"
#include "ui/VClic.h"
#include "ui/VDropWindow.h"
#include "ui/VEngine.h"
#include "ui/VKeySwitch.h"

namespace {

// Saturates instead of wrapping: callers add and subtract in 64 bits and narrow last, so a width
// of 2147483647 plus 2 gives 2147483647, not a negative number.
int32_t Narrow(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The mouse in the current port's coordinates.
VPoint CurrentPortMouse() {
    // GlobalToLocal converts for whichever port is current, so a caller must set the port it means
    // before calling.
    Point mouse{};
    GetGlobalMouse(&mouse);
    GlobalToLocal(&mouse);
    return VPoint(mouse.h, mouse.v);
}

// Leaves the window's port current as well as resetting its clip; later drawing and mouse reads
// rely on that.
void ClipPortToBounds(WindowRef window) {
    CGrafPtr port = GetWindowPort(window);
    if (!port) return;
    SetPort(port);
    Rect bounds{};
    GetPortBounds(port, &bounds);
    ClipRect(&bounds);
}

// Whether the control still lives in its window: the window found among the live ones by its
// WindowRef is the one it was in, and holds the control by its address.
bool StillInWindow(WindowRef ref, const VWindow* window, const VFrame* control) {
    // The old window pointer is only compared, so it may be stale; the lookup by WindowRef
    // supplies the pointer that is actually used.
    VWindow* found = VWindow::FindWindowByRef(ref);
    return found && found == window && found->TreeHolds(control);
}

// The loop's end for a control a handler destroyed: only what does not need the control.
void EndLoopOfGoneControl() {
    if (gEngine) gEngine->EndPopupTracking();
    FlushEvents(kPopupFlushMask, 0);
    FlushEvents(kPopupFlushMask, 0);
}

// The whole window drawn at once with its painter, clipped to its size.
void DrawWholeWindow(VWindow* window) {
    if (!window) return;
    VPainter* painter = window->GetPainter();
    if (!painter) return;
    painter->PushClip(true);
    painter->ClipToRect(VRect(0, 0, window->GetWidth(), window->GetHeight()), true);
    // Only a result of -1 is paired with EndBuffered; otherwise the drawing goes ahead without
    // closing a buffer.
    const bool buffered = painter->BeginBuffered(window) == -1;
    window->Draw(*painter);
    if (buffered) painter->EndBuffered(false);
    painter->PopClip();
    window->ReleasePainter();
}

WindowRef WindowOfMessage(uint32_t message) {
    return reinterpret_cast<WindowRef>(static_cast<uintptr_t>(message));
}

} // namespace

VDropDown::VDropDown(VView* parent, int32_t commandId) : VListControl(parent, commandId) {}

VDropDown::~VDropDown() {
    DisposePopupWindow(false);
}

void VDropDown::SetSize(int32_t width, int32_t height, bool redraw) {
    VListControl::SetSize(width, height, redraw);
    if (!fEditor) return;
    VRect content;
    GetContentRect(content);
    fEditor->SetPosition(content.GetLeft(), content.GetTop(), redraw);
    fEditor->SetSize(content.GetWidth(), content.GetHeight(), redraw);
}

// With a width of 100, a height of 20 and a metric of 18, the framed arrow is left 82, top 2,
// width 16, height 16. The content rectangle then starts at 2 and is 80 wide, so it ends at 82,
// just where the arrow begins.
void VDropDown::GetArrowRect(VRect& rect) {
    VLookHandler* look = GetLookHandler();
    const int32_t m = look ? look->GetMetric(kLookMetricDropDownButtonWidth) : 0;
    rect =
        VRect(Narrow(int64_t{fWidth} - m), 2, Narrow(int64_t{m} - 2), Narrow(int64_t{fHeight} - 4));
    if (!fFramed) rect = VRect(rect.GetLeft(), 1, rect.GetWidth(), Narrow(int64_t{fHeight} - 2));
}

void VDropDown::GetContentRect(VRect& rect) {
    VLookHandler* look = GetLookHandler();
    const int32_t m = look ? look->GetMetric(kLookMetricDropDownButtonWidth) : 0;
    if (fFramed)
        rect = VRect(2, 2, Narrow(int64_t{fWidth} - m - 2), Narrow(int64_t{fHeight} - 4));
    else
        rect = VRect(1, 1, Narrow(int64_t{fWidth} - m - 1), Narrow(int64_t{fHeight} - 2));
}

void VDropDown::DrawBackground(VPainter& painter) {
    VRect arrow, content;
    GetArrowRect(arrow);
    GetContentRect(content);
    if (fDrawStyle == kDrawStyleStandard) {
        VRect field(0, 0, fWidth, fHeight);
        // Without a frame the field is drawn one pixel larger on each side, which puts its border
        // outside the control's bounds.
        if (!fFramed)
            field = VRect(-1, -1, Narrow(int64_t{fWidth} + 2), Narrow(int64_t{fHeight} + 2));
        const int32_t state = fCommandEnabled ? kWidgetNormal : kWidgetDisabled;
        DrawLookWidget(painter, kWidgetDropDownField, state, &field, nullptr);
        DrawLookWidget(painter, kWidgetDropDownArrow, state, &arrow, nullptr);
        // An open editor occupies the content area, so the value is not drawn beneath it in this
        // style.
        if (!fEditor) DrawContent(painter, content);
    } else if (fDrawStyle == kDrawStyleAlwaysEnabled) {
        DrawLookWidget(painter, kWidgetDropDownField, kWidgetNormal, nullptr, nullptr);
        DrawLookWidget(painter, kWidgetDropDownArrow, kWidgetNormal, &arrow, nullptr);
        DrawContent(painter, content);
    }
}

bool VDropDown::MouseDown(VClic& click) {
    if (fConcealed || !fCommandEnabled || !fShown || !fCommand) return true;
    fChoiceApplied = 0;
    if (!fHasFocus) RequestFocus();
    // The focus may be refused. Past this test fEditor can be relied on, because GainFocus creates
    // the editor for an editable control.
    if (!fHasFocus) return true;
    if (fEditor) {
        if (fEditor->ContainsPoint(click)) {
            int32_t h = 0, v = 0;
            fEditor->GetPosition(h, v);
            // The editor expects its own coordinates: with the editor at (2, 2), a click at (10,
            // 8) becomes (8, 6).
            click.SetPosBy(-h, -v);
            return fEditor->MouseDown(click);
        }
        VRect arrow;
        GetArrowRect(arrow);
        // With an editor present only the arrow opens the pop-up; a click elsewhere outside the
        // editor just keeps the focus, unless there are no items.
        if (!HasItems())
            LoseFocus(nullptr);
        else if (arrow.ContainsPoint(click))
            OpenPopup(click);
        return true;
    }
    if (HasItems())
        OpenPopup(click);
    else
        LoseFocus(nullptr);
    return true;
}

void VDropDown::MouseWheel(VClic&) {}

void VDropDown::KeyHook() {
    if (fEditor) fEditor->KeyHook();
}

void VDropDown::CloseEditor(VFrame* newFocus) {
    VFrame* editor = fEditor;
    if (!editor) return;
    // Cleared before the editor is told anything, so a nested call made while it loses the focus
    // finds null and cannot delete it twice.
    fEditor = nullptr;
    editor->LoseFocus(newFocus);
    editor->PrepareToDie();
    delete editor;
}

void VDropDown::LoseFocus(VFrame* newFocus) {
    VListControl::LoseFocus(newFocus);
    CloseEditor(newFocus);
    if (IsVisible()) Invalidate(kInvalMark);
}

void VDropDown::GainFocus() {
    VListControl::GainFocus();
    if (IsEditable()) {
        // An existing editor is reused, and a null from CreateEditor leaves the control focused
        // without one.
        if (!fEditor) fEditor = CreateEditor();
        if (fEditor) fEditor->GainFocus();
    }
    fPopupCancelled = 0;
    fChoiceApplied = 0;
}

int32_t VDropDown::SendMessage(VFrame* sender, int32_t message, void* param) {
    if (message == kMsgClosePopup) {
        // Only the flag changes here, because the sender may be a list inside the pop-up window;
        // TrackPopup deletes the window after the dispatch has returned. The cancelled flag stays
        // as it was, so the choice can still be applied.
        fPopupOpen = 0;
        return 1;
    }
    if (message == kMsgListSelectionChanged) {
        SelectionChanged();
        // The painter is held only while the pop-up loop runs, so this shows the new value at once
        // during tracking and is skipped otherwise.
        if (fPopupPainter) {
            const bool buffered = fPopupPainter->BeginBuffered(this) == -1;
            Draw(*fPopupPainter);
            if (buffered) fPopupPainter->EndBuffered(false);
        }
        return 1;
    }
    if (fEditor && message >= kFirstEditorMessage && message <= kLastEditorMessage)
        return fEditor->SendMessage(sender, message, param);
    return VListControl::SendMessage(sender, message, param);
}

void VDropDown::WindowActivated(bool) {
    // Activation and deactivation both end the loop, without marking the pop-up as cancelled.
    fPopupOpen = 0;
}

void VDropDown::DisposePopupWindow(bool giveFocusBack) {
    VDropWindow* window = fPopupWindow;
    if (!window) return;
    // The member is cleared first because the window's PrepareToDie can call back into GainFocus
    // on this control, which must not find a window that is being torn down.
    fPopupWindow = nullptr;
    fPopupOpen = 0;
    // With no message target the window has nobody to hand the focus to, so a control being
    // destroyed is not focused again.
    if (!giveFocusBack) window->SetMessageTarget(nullptr);
    window->PrepareToDie();
    delete window;
}

void VDropDown::PrepareToDie() {
    // The destructor makes the same call; whichever comes second finds a null window and does
    // nothing.
    DisposePopupWindow(false);
    if (fEditor) CloseEditor(nullptr);
    VListControl::PrepareToDie();
}

int32_t VDropDown::QueryHookA() {
    return fEditor ? fEditor->QueryHookA() : 0;
}

int32_t VDropDown::QueryHookB() {
    return fEditor ? fEditor->QueryHookB() : 0;
}

// Until a subclass overrides this, a click gives up the focus instead of opening a pop-up.
bool VDropDown::HasItems() {
    return false;
}

bool VDropDown::IsEditable() {
    return fEditable != 0;
}

int32_t VDropDown::GetListHeight(int32_t) {
    return kDropDownListHeight;
}

int32_t VDropDown::GetListWidth(int32_t) {
    // The inset is twice the gap, which centres the list under the control: a control at 100 with
    // width 120 gets a list 116 wide from 102 to 218.
    return Narrow(int64_t{fWidth} - kPopupWidthInset);
}

void VDropDown::DrawContent(VPainter&, const VRect&) {}

void VDropDown::ClosePopup(bool cancelled) {
    fPopupOpen = 0;
    // The flag is only ever set here, so a later close without cancelling does not undo an earlier
    // cancel.
    if (cancelled) fPopupCancelled = 1;
}

void VDropDown::DrawArrowBox(int32_t state, const VRect& arrowRect) {
    if (!fPopupPainter) return;
    const bool buffered = fPopupPainter->BeginBuffered(this) == -1;
    DrawLookWidget(*fPopupPainter, kWidgetDropDownArrow, state, &arrowRect, nullptr);
    if (buffered) fPopupPainter->EndBufferedRect(arrowRect, false);
}

void VDropDown::PlacePopup() {
    int32_t x = 0, y = 0;
    GetScreenOrigin(&x, &y);
    const VPoint at(x, y);
    const int64_t screenW = gSystem ? gSystem->GetScreenWidthAt(&at) : 0;
    const int64_t screenH = gSystem ? gSystem->GetScreenHeightAt(&at) : 0;
    const int64_t menuBar = gSystem ? gSystem->GetMenuBarHeight(false) : GetMBarHeight();
    // The subclass is offered the larger of the two spaces. On a 768-high screen with a 22-high
    // menu bar, a 20-high control at y 700 has 44 below and 674 above, so 674 is passed.
    int64_t available = screenH - y - fHeight - kPopupScreenMargin;
    if (y - kPopupScreenMargin - menuBar > available) available = y - menuBar - kPopupScreenMargin;
    // A subclass's negative size gives a window of no size, which takes no clicks.
    const int64_t listW = std::max(0, GetListWidth(Narrow(screenW)));
    const int64_t listH = std::max(0, GetListHeight(Narrow(available)));
    int64_t left = x, top = y;
    // A list that would pass the right edge is aligned to the control's right side instead: x 900,
    // width 100 and a 150-wide list on a 1024-wide screen give left 848, ending two pixels inside
    // the control.
    if (left + listW + kPopupGap > screenW)
        left = left + fWidth - kPopupGap - listW;
    else
        left += kPopupGap;
    // For a 20-high control at y 700 on a 768-high screen, a 70-high list would reach 792, so it
    // goes above at 628 and ends two pixels short of the control.
    if (top + listH + fHeight + kPopupGap > screenH)
        top = top - listH - kPopupGap;
    else
        top = top + fHeight + kPopupGap;
    fPopupWindow->SetPosition(Narrow(left), Narrow(top), true);
    fPopupWindow->SetSize(Narrow(listW), Narrow(listH), true);
}

void VDropDown::DrawPopupWindow() {
    DrawWholeWindow(fPopupWindow);
}

VPoint VDropDown::PopupMouse() {
    if (fPopupWindow && fPopupWindow->GetWindowRef())
        SetPort(GetWindowPort(fPopupWindow->GetWindowRef()));
    return CurrentPortMouse();
}

void VDropDown::TrackPopup(VClic& click) {
    // One loop at a time: a second click inside the loop opens nothing.
    if (fPopupWindow) return;
    // From here each early return has to release the painter and null the member, since other
    // methods take a non-null painter to mean that the loop is running.
    fPopupPainter = GetPainter();
    if (!fPopupPainter) return;
    PopupTracking tracking;
    GetArrowRect(tracking.arrowRect);
    tracking.pressed = tracking.arrowRect.ContainsPoint(click);
    if (tracking.pressed) DrawArrowBox(kWidgetPressed, tracking.arrowRect);

    fPopupWindow = new VDropWindow(this);
    WindowRef popupRef = fPopupWindow ? fPopupWindow->GetWindowRef() : nullptr;
    if (!popupRef) {
        delete fPopupWindow;
        fPopupWindow = nullptr;
        ReleasePainter();
        fPopupPainter = nullptr;
        return;
    }
    fPopupWindow->SetLook(static_cast<int16_t>(fPopupPainter->GetLook()));
    if (VFocusMgr* manager = GetFocusManager()) fPopupWindow->SetFocusManager(manager);
    PlacePopup();

    // The port's clip was made at the window's first size.
    ClipPortToBounds(popupRef);
    // Runs after placing and clipping, so the subclass can build to the final size. The window is
    // tested again afterwards because subclass code has run.
    FillPopupWindow(fPopupWindow);
    if (fPopupWindow) {
        fPopupWindow->SetVisible(true);
        DrawPopupWindow();
    }

    // Set after filling, so the loop starts open whatever the flags were before.
    fPopupOpen = fPopupWindow ? 1 : 0;
    fPopupCancelled = 0;
    fChoiceApplied = 0;
    if (gEngine) gEngine->BeginPopupTracking();
    tracking.lastMouse = PopupMouse();
    // A handler may close the owner window and so delete the control: after each dispatch the
    // control is looked for before it is used again.
    const WindowRef ownerRef = GetWindowRef();
    // Both values are copied to locals before the loop, because they could not be read from a
    // control that has been deleted.
    const VWindow* ownerWindow = GetWindow();
    while (fPopupOpen && fPopupWindow) {
        EventRecord event{};
        if (WaitNextEvent(everyEvent, &event, kPopupSleepTicks, nullptr)) {
            HandlePopupEvent(event, tracking);
            if (!StillInWindow(ownerRef, ownerWindow, this)) {
                EndLoopOfGoneControl();
                return;
            }
            // TrackPopupMouse uses the window without a null test, so a closed pop-up must leave
            // the loop here.
            if (!fPopupOpen || !fPopupWindow) break;
        }
        // Every pass, so that events that keep coming still let the hover and the owner
        // window's test run.
        TrackPopupMouse(tracking);
        if (!StillInWindow(ownerRef, ownerWindow, this)) {
            EndLoopOfGoneControl();
            return;
        }
    }

    if (gEngine) gEngine->EndPopupTracking();
    // The list is emptied while its window still exists; the window goes only after the painter
    // has been released and cleared.
    if (fPopupWindow) EmptyPopupWindow();
    ReleasePainter();
    fPopupPainter = nullptr;
    DisposePopupWindow(true);
    // The mask 26 is 2 + 8 + 16, for mouse-down, key-down and key-up. A stop mask of 0 searches
    // the whole queue, so leftover input does not reach the application's own loop.
    FlushEvents(kPopupFlushMask, 0);
    FlushEvents(kPopupFlushMask, 0);
}

void VDropDown::HandlePopupEvent(const EventRecord& event, PopupTracking& tracking) {
    WindowRef popupRef = fPopupWindow->GetWindowRef();
    switch (event.what) {
    case mouseDown: {
        WindowRef window = nullptr;
        FindWindow(event.where, &window);
        if (window == popupRef) {
            HandlePopupClick(event, true, tracking);
        } else {
            // Swallowed: the click only ends the pop-up.
            ClosePopup(true);
        }
        break;
    }
    case mouseUp: {
        if (tracking.pressed) {
            DrawArrowBox(kWidgetNormal, tracking.arrowRect);
            tracking.pressed = false;
        }
        WindowRef window = nullptr;
        FindWindow(event.where, &window);
        // A release over the list is passed on too, so pressing the arrow, dragging and letting go
        // over a row reaches the list.
        if (window == popupRef) HandlePopupClick(event, false, tracking);
        break;
    }
    case keyDown:
    case autoKey: {
        VKeySwitch key(event, true);
        if (key.IsValid()) HandleKey(key);
        break;
    }
    case updateEvt: {
        WindowRef window = WindowOfMessage(event.message);
        if (window == popupRef) {
            BeginUpdate(popupRef);
            DrawPopupWindow();
            EndUpdate(popupRef);
            break;
        }
        // Another window's update is drawn and emptied, as the application's loop does, or it
        // would come back at every pass.
        if (!IsValidWindowPtr(window)) break;
        BeginUpdate(window);
        // A window without a wrapper draws nothing, yet the surrounding BeginUpdate and EndUpdate
        // still clear its update region.
        DrawWholeWindow(VWindow::FindWindowByRef(window));
        EndUpdate(window);
        break;
    }
    default:
        break;
    }
}

void VDropDown::HandlePopupClick(const EventRecord& event, bool countClicks,
                                 PopupTracking& tracking) {
    WindowRef popupRef = fPopupWindow->GetWindowRef();
    VClic click(event, popupRef);
    // Only presses are counted; counting the release as well would make one click look like two.
    if (countClicks) click.CountClicks();
    ClipPortToBounds(popupRef);
    fPopupWindow->HandleClick(click);
    if (fPopupWindow) tracking.lastMouse = PopupMouse();
}

void VDropDown::TrackPopupMouse(PopupTracking& tracking) {
    const VPoint mouse = PopupMouse();
    if (mouse.GetX() == tracking.lastMouse.GetX() && mouse.GetY() == tracking.lastMouse.GetY()) {
        // The owner is checked only while the mouse is still, so a moving mouse puts the check off
        // to a later pass.
        if (OwnerWindowGone()) ClosePopup(true);
        return;
    }
    if (tracking.pressed) {
        // The arrow test reads the mouse in the owner window, in the control's window
        // coordinates; the hover test below keeps the pop-up's point.
        WindowRef owner = GetWindowRef();
        if (owner) SetPort(GetWindowPort(owner));
        VPoint inOwner = CurrentPortMouse();
        int32_t h = 0, v = 0;
        GetWindowOrigin(&h, &v);
        // The arrow rectangle is relative to the control: with the control at (50, 30), a mouse at
        // (140, 40) is tested as (90, 10).
        inOwner.SetPosBy(-h, -v);
        if (!tracking.arrowRect.ContainsPoint(inOwner)) {
            // Nothing in the loop sets this again, so dragging back onto the arrow does not press
            // it a second time.
            tracking.pressed = false;
            DrawArrowBox(kWidgetNormal, tracking.arrowRect);
        }
    }
    // Makes the pop-up's port current again, since the arrow test may have switched to the
    // owner's.
    ClipPortToBounds(fPopupWindow->GetWindowRef());
    tracking.lastMouse = mouse;
    HoverAt(mouse, tracking);
}

void VDropDown::HoverAt(const VPoint& point, PopupTracking& tracking) {
    // The hovered frame is trusted only while it is still in the pop-up.
    if (tracking.hovered && tracking.hovered != fPopupWindow &&
        !fPopupWindow->TreeHolds(tracking.hovered))
        tracking.hovered = nullptr;
    VFrame* frame = fPopupWindow->FindTarget(point, false);
    VClic click;
    click.SetPosTo(point.GetX(), point.GetY());
    if (frame) {
        int32_t h = 0, v = 0;
        frame->GetWindowOrigin(&h, &v);
        click.SetPosBy(-h, -v);
    }
    if (frame && frame == tracking.hovered) {
        frame->TrackMouse(click, false);
        return;
    }
    // The old frame is told before the new one is entered. When no frame is under the mouse, this
    // clears the hover; the flag passed to TrackMouse is true only on entry.
    if (tracking.hovered) tracking.hovered->MouseLeft();
    tracking.hovered = frame;
    if (frame) frame->TrackMouse(click, true);
}

bool VDropDown::OwnerWindowGone() {
    WindowRef owner = GetWindowRef();
    if (!owner) return true;
    if (IsAppearanceAvailable() && IsWindowCollapsed(owner)) return true;
    // A hidden window has no visible region.
    if (!IsWindowVisible(owner)) return true;
    RgnHandle visible = NewRgn();
    // If no region can be allocated the owner counts as present, so the pop-up stays open.
    if (!visible) return false;
    GetPortVisibleRegion(GetWindowPort(owner), visible);
    // An empty region also covers an owner that is shown but entirely hidden by other windows or
    // off the screen.
    const bool empty = EmptyRgn(visible);
    DisposeRgn(visible);
    return empty;
}
