/*
 * Follows a click by changing the descriptor's state and value and having the look draw the
 * result. The base class gives empty event methods, the long-press test and the drawing helpers;
 * the derived classes override the events their control needs. fPressPoint and fPressTick must
 * describe the press before a hold is tested, and fDone marks a click that needs no more tracking.
 * The descriptor is the shared state throughout, and the boolean field even lends it to one of its
 * items until End puts the field back.
 */
#include "looks/core/VI_Tracker.h"

#include <kzmac/Events.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include <cstdlib>
#include <cstring>

#include "drawing/quickdraw/FontMapping.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "shell/globals/ScriptDirection.h"
#include "shell/windows/WindowTable.h"

namespace {

// The room of the mark and its gap beside a boolean field's first label.
constexpr int16_t kBooleanItemExtra = 40;

// The descriptor keeps its size beside its rectangle, so the rectangle is changed through here to
// hold the two in step.
void SetBounds(VIObj* object, const Rect& bounds) {
    object->fBounds = bounds;
    object->fWidth = static_cast<int16_t>(bounds.right - bounds.left);
    object->fHeight = static_cast<int16_t>(bounds.bottom - bounds.top);
}

void CopyLabel(Str63 out, const uint8_t* label) {
    // The split labels can be up to 255 characters long; what does not fit in 63 is cut, and the
    // length byte with it.
    const uint8_t n = label[0] > 63 ? 63 : label[0];
    out[0] = n;
    std::memcpy(out + 1, label + 1, n);
}

// The radio and check-box end, shared with the sticky bevel and the boolean field.
void EndRadioCheck(VIObj* object, int16_t* savedValue, bool inside) {
    object->fState = kVIStateNormal;
    object->fPressed = inside;
    object->fReleasedInside = inside;
    // The result is worked out from the value saved at the press. With three states 0 becomes 1, 1
    // becomes 2, and 2 becomes 0; otherwise 0 becomes 1 and any other value 0.
    if (!inside) {
        object->fValue = *savedValue;
    } else if (object->fFlags & kVIFlagThreeState) {
        *savedValue = static_cast<int16_t>(*savedValue >= 2 ? 0 : *savedValue + 1);
        object->fValue = *savedValue;
    } else {
        object->fValue = *savedValue == 0;
    }
    object->fState = inside ? kVIStateClicked : kVIStateNormal;
}

// The bevel button's menu part: a press there ends the click at once when the object asks for
// menu clicks.
bool PressOnMenuPart(VI_Tracker* tracker, const VI_BevelInfoBlock* block, Point point) {
    // A false answer means the caller goes on with an ordinary press, which is also what happens
    // for a null block.
    if (!block || block->fMenuMode == kBevelNoMenu || !tracker->fMenuClickAware) return false;
    if (block->HitTest(point) != kBevelPartMenu) return false;
    return true;
}

} // namespace

// --- The base tracker. ---

VI_Tracker::VI_Tracker(VI_Handler* handler, VIObj* object) : fHandler(handler), fObject(object) {
    // Without a form object there is no event mask, and both flags stay 0: no long press and no
    // menu-part click.
    if (object && object->fFormObject) {
        const FormEventMask mask = LooksFormObjects().GetEventMask(object->fFormObject);
        fLongPressAware = mask.Has(kLongPressFormEvent);
        fMenuClickAware = mask.Has(kMenuClickFormEvent);
    }
}

// Empty rather than pure, so a tracker overrides just the events it reacts to.
void VI_Tracker::Begin(Point, bool) {}
void VI_Tracker::Enter(Point) {}
void VI_Tracker::Move(Point) {}
void VI_Tracker::Leave(Point) {}
void VI_Tracker::End(Point) {}

bool VI_Tracker::DetectLongPress(Point point) {
    if (!fLongPressAware) return false;
    if (std::abs(point.h - fPressPoint.h) > kHoldStillSlop ||
        std::abs(point.v - fPressPoint.v) > kHoldStillSlop) {
        fLongPressAware = 0;
        return false;
    }
    // Unsigned subtraction keeps the difference right when the tick counter wraps. A hold of
    // exactly the double-click time is not yet long enough.
    const int32_t held = static_cast<int32_t>(TickCount() - fPressTick);
    if (static_cast<uint32_t>(std::abs(held)) <= GetDblTime()) return false;
    fDone = 1;
    fLongPress = 1;
    return true;
}

void VI_Tracker::Redraw() {
    fHandler->DrawObject(fObject, kVIModeFromWindow, true, false);
}

void VI_Tracker::PlainDraw() {
    fHandler->DrawObject(fObject, kVIModeFromWindow, false, false);
}

bool VI_Tracker::Inside(Point point) const {
    return PtInRect(point, &fObject->fBounds);
}

// --- Push button. ---

void VI_Tracker_PushButton::Enter(Point) {
    fObject->fState = kVIStatePressed;
    Redraw();
}

void VI_Tracker_PushButton::Leave(Point) {
    fObject->fState = kVIStateLeft;
    Redraw();
}

void VI_Tracker_PushButton::End(Point point) {
    const bool inside = Inside(point);
    // The long press is tested first, so a held button stays drawn as pressed wherever the mouse
    // is at the end.
    fObject->fState = fLongPress ? kVIStatePressed : inside ? kVIStateClicked : kVIStateNormal;
    Redraw();
    fObject->fReleasedInside = inside;
    fObject->fPressed = inside;
}

// --- Radio button and check box. ---

void VI_Tracker_RadioCheck::Begin(Point, bool) {
    // End derives the new value from this copy, or puts it back after a release outside.
    fSavedValue = static_cast<int16_t>(fObject->fValue);
}

void VI_Tracker_RadioCheck::Enter(Point) {
    fObject->fState = kVIStatePressed;
    Redraw();
}

void VI_Tracker_RadioCheck::Leave(Point) {
    fObject->fState = kVIStateLeft;
    Redraw();
}

void VI_Tracker_RadioCheck::End(Point point) {
    EndRadioCheck(fObject, &fSavedValue, Inside(point));
    Redraw();
}

// --- Boolean field. ---

void VI_Tracker_BoolObj::Begin(Point point, bool first) {
    VIObj* object = fObject;
    // Saved before anything is altered, since the field is about to pose as a single check box or
    // radio button.
    fSavedBounds = object->fBounds;
    fSavedTitle = object->fTitle;
    Str255 firstLabel = {0};
    Str255 secondLabel = {0};
    fTwoItems = object->SplitBooleanLabels(firstLabel, secondLabel);
    // The labels are copied into members because fTitle will point at them until End; the local
    // strings are gone once Begin returns.
    CopyLabel(fFirstLabel, firstLabel);
    CopyLabel(fSecondLabel, secondLabel);
    if (!fTwoItems) {
        object->fKind = kVIKindCheckBox;
    } else {
        fValueAtPress = object->fValue;
        object->fKind = kVIKindRadioButton;
        // A first label 60 pixels wide takes 100 with the extra room, so in a field from 0 to 200
        // the second item covers 100 to 200.
        const int16_t firstWidth =
            static_cast<int16_t>(StringWidth(fFirstLabel) + kBooleanItemExtra);
        Rect second = fSavedBounds;
        // In right-to-left layout the first item sits at the right, so the second one loses its
        // room at that side instead.
        if (gRightToLeftScripts && GetSystemTextDirection() == -1)
            second.right = static_cast<int16_t>(second.right - firstWidth);
        else
            second.left = static_cast<int16_t>(second.left + firstWidth);
        if (PtInRect(point, &second)) {
            // The item that was not hit goes into the background. The first item is on for a
            // non-zero value and the second for 0, hence the opposite values in the two branches.
            DrawItemIntoBackground(fSavedBounds, fFirstLabel, object->fValue);
            SetBounds(object, second);
            object->fTitle = fSecondLabel;
        } else {
            DrawItemIntoBackground(second, fSecondLabel, object->fValue == 0);
            object->fTitle = fFirstLabel;
        }
        object->fFlags |= kVIFlagFocus;
    }
    VI_Tracker_RadioCheck::Begin(point, first);
}

void VI_Tracker_BoolObj::DrawItemIntoBackground(const Rect& bounds, const uint8_t* label,
                                                int32_t value) {
    VIObj* object = fObject;
    CGrafPtr savedPort = nullptr;
    GDHandle savedDevice = nullptr;
    GetGWorld(&savedPort, &savedDevice);
    // Returns before the descriptor is touched, so a failure leaves nothing to undo. The current
    // port and device were noted beforehand for the SetGWorld at the end.
    if (!object->UseBackgroundWorld()) return;
    // The descriptor is borrowed for one drawing call; the rectangle, title, value and flags
    // changed below are all put back after it.
    const Rect bounds0 = object->fBounds;
    const uint8_t* title0 = object->fTitle;
    const int32_t value0 = object->fValue;
    const uint8_t flags0 = object->fFlags;
    // Font settings belong to a port, so they are made again now that the background is to be
    // drawn into.
    if (object->fFontSet) {
        SetTextFontMapped(object->fFont);
        TextSize(object->fSize);
        TextFace(static_cast<Style>(object->fFace));
    }
    SetBounds(object, bounds);
    object->fTitle = label;
    object->fValue = value;
    // The item drawn here is not the one being tracked, so it is drawn without the focus flag.
    object->fFlags &= static_cast<uint8_t>(~kVIFlagFocus);
    fHandler->DrawCheckOrRadio(object);
    SetBounds(object, bounds0);
    object->fTitle = title0;
    object->fValue = value0;
    object->fFlags = flags0;
    SetGWorld(savedPort, savedDevice);
}

void VI_Tracker_BoolObj::End(Point point) {
    // Has to run while fBounds is still the tracked item's rectangle, because its inside test
    // reads it.
    VI_Tracker_RadioCheck::End(point);
    VIObj* object = fObject;
    SetBounds(object, fSavedBounds);
    // fTitle may point into this tracker's own label strings, which go away with the tracker; the
    // field's title must be back before then.
    object->fTitle = fSavedTitle;
    object->fKind = kVIKindBooleanField;
    object->fState = kVIStateNormal;
    if (fTwoItems && fValueAtPress == 1 && (object->fFlags & kVIFlagThreeState)) object->fValue = 2;
    PlainDraw();
}

// --- Bevel buttons. ---

void VI_Tracker_Bevel::Begin(Point point, bool) {
    VI_BevelInfoBlockRef description(fObject);
    const VI_BevelInfoBlock* block = description.Block();
    // A style that is not trackable ends here with the descriptor unchanged. A null block passes
    // on and is handled as a plain push.
    if (block && !block->IsTrackableStyle()) {
        fDone = 1;
        return;
    }
    if (PressOnMenuPart(this, block, point)) {
        // A value apart from 0 and 1 lets the caller tell a press on the menu part from a release
        // inside or outside.
        fObject->fReleasedInside = kReleasedOnMenuPart;
        fObject->fState = kVIStateMenuPressed;
        Redraw();
        fDone = 1;
    }
}

void VI_Tracker_StickyBevel::Begin(Point point, bool first) {
    VI_BevelInfoBlockRef description(fObject);
    // A press on the menu part returns before the radio button's Begin, so it neither saves nor
    // toggles the value.
    if (PressOnMenuPart(this, description.Block(), point)) {
        fObject->fReleasedInside = kReleasedOnMenuPart;
        fObject->fState = kVIStateMenuPressed;
        Redraw();
        fDone = 1;
        return;
    }
    VI_Tracker_RadioCheck::Begin(point, first);
}

// --- Three-dimensional frame. ---

void VI_Tracker_3DFrame::Begin(Point, bool) {
    VIObj* object = fObject;
    fSavedValue = static_cast<int16_t>(object->fValue);
    fHoldAware = (object->fFlags2 & kVIFlags2HoldActivates) != 0;
    constexpr uint8_t kOneShot = kVIFlags2HoldActivates | kVIFlags2PressActivates;
    // Both flags are needed for the immediate action, so the whole mask is compared. The hold flag
    // alone just arms the timing in Move.
    if ((object->fFlags2 & kOneShot) != kOneShot) return;
    if (object->fValue == 0) {
        fHandler->ReleaseGridCell(object);
        object->fValue = 1;
        PlainDraw();
        WindowRef window = object->fContext.fWindow;
        // Without a window in the descriptor, the one that owns the current port is used. If that
        // gives none, nothing is invalidated.
        if (!window) {
            CGrafPtr port = nullptr;
            GDHandle device = nullptr;
            GetGWorld(&port, &device);
            window = port ? GetWindowFromPort(port) : nullptr;
        }
        if (window) InvalidateWindowRect(window, &object->fBounds);
    }
    object->fPressed = 1;
    fDone = 1;
}

void VI_Tracker_3DFrame::Enter(Point) {
    // A frame that is already on is not drawn again.
    if (fObject->fValue != 0) return;
    fObject->fValue = 1;
    PlainDraw();
}

void VI_Tracker_3DFrame::Move(Point point) {
    if (!fHoldAware) return;
    // Moving 3 pixels away cancels the hold for the rest of the click, even if the mouse comes
    // back.
    if (std::abs(point.h - fPressPoint.h) > kHoldStillSlop ||
        std::abs(point.v - fPressPoint.v) > kHoldStillSlop) {
        fHoldAware = 0;
        return;
    }
    const int32_t held = static_cast<int32_t>(TickCount() - fPressTick);
    if (static_cast<uint32_t>(std::abs(held)) <= GetDblTime()) return;
    fDone = 1;
    fObject->fPressed = 1;
    fObject->fValue = 1;
}

void VI_Tracker_3DFrame::Leave(Point) {
    // Leaving the frame also gives up the hold, so coming back in cannot complete it.
    fHoldAware = 0;
    if (fObject->fValue == 0) return;
    fHandler->ReleaseGridCell(fObject);
    fObject->fValue = 0;
    PlainDraw();
}

void VI_Tracker_3DFrame::End(Point point) {
    const bool inside = Inside(point);
    fObject->fPressed = inside;
    fObject->fReleasedInside = inside;
    // The frame is on only during the click; the caller learns the outcome from fPressed, not from
    // the value.
    fObject->fValue = 0;
    Redraw();
}

// --- Button grid. ---

void VI_Tracker_ButtonGrid::Begin(Point, bool) {
    int32_t columns = 0;
    int32_t rows = 0;
    fObject->GetGridSize(&columns, &rows);
    fColumns = static_cast<int16_t>(columns);
    fRows = static_cast<int16_t>(rows);
    // Both start at the field's value. fInitialCell then stays fixed, as the cell to fall back on
    // and to compare with at the end.
    fCurrentCell = fInitialCell = static_cast<int16_t>(fObject->fValue);
}

void VI_Tracker_ButtonGrid::FollowTo(Point point) {
    const Rect& bounds = fObject->fBounds;
    const int16_t cell = fHandler->FindGridCell(&bounds, fColumns, fRows, fInitialCell, point);
    // Moves within one cell draw nothing. Going from cell 2 to 5 draws 2 released, then 5 pressed.
    if (cell == fCurrentCell) return;
    fHandler->DrawPressedGridCell(&bounds, fCurrentCell, fColumns, fRows, false);
    fCurrentCell = cell;
    fHandler->DrawPressedGridCell(&bounds, fCurrentCell, fColumns, fRows, true);
}

void VI_Tracker_ButtonGrid::Enter(Point point) {
    FollowTo(point);
}

void VI_Tracker_ButtonGrid::Move(Point point) {
    FollowTo(point);
}

void VI_Tracker_ButtonGrid::Leave(Point) {
    const Rect& bounds = fObject->fBounds;
    fHandler->DrawPressedGridCell(&bounds, fCurrentCell, fColumns, fRows, false);
    // Falling back to the starting cell makes a release outside harmless: End then stores the old
    // value and reports no press.
    fCurrentCell = fInitialCell;
    fHandler->DrawPressedGridCell(&bounds, fCurrentCell, fColumns, fRows, true);
}

void VI_Tracker_ButtonGrid::End(Point point) {
    fObject->fValue = fCurrentCell;
    // Pressed means that the cell changed, so a release inside on the starting cell gives fPressed
    // 0 with fReleasedInside true.
    fObject->fPressed = fCurrentCell != fInitialCell;
    fObject->fReleasedInside = Inside(point);
}

// --- Tab control. ---

void VI_Tracker_TabControl::Begin(Point point, bool) {
    int32_t tab = 0;
    fHandler->ClickTab(fObject, point, &tab);
    // Set without testing the point, since the click is over at the press and the later events
    // keep the base's empty bodies.
    fObject->fReleasedInside = 1;
    fDone = 1;
}
