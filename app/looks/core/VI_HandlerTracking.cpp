// The tracking sequence and the choice of tracker, the same in every look.
#include <kzmac/Events.h>
#include <kzmac/QuickDraw.h>

#include "drawing/quickdraw/FontMapping.h"
#include "drawing/quickdraw/PortSavers.h"
#include "looks/core/LooksServices.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Tracker.h"
#include "looks/descriptions/VI_BevelInfoBlock.h"
#include "shell/windows/InputHelpers.h"

// The caller owns the tracker and deletes it. Null means that the object isn't tracked, either
// because of its kind or because a bevel button has no description or no trackable style.
VI_Tracker* VI_Handler::CreateTracker(VIObj* object) {
    switch (object->fKind) {
    case kVIKindPushButton:
    case kVIKindThermometer:
    case kVIKindPopUpMenu:
    case kVIKindComboBox:
        return new VI_Tracker_PushButton(this, object);
    case kVIKindRadioButton:
    case kVIKindCheckBox:
        return new VI_Tracker_RadioCheck(this, object);
    case kVIKindBooleanField:
        return new VI_Tracker_BoolObj(this, object);
    case kVIKindBevelButton: {
        VI_BevelInfoBlockRef description(object);
        const VI_BevelInfoBlock* block = description.Block();
        if (!block || !block->IsTrackableStyle()) return nullptr;
        // This test goes before the object type, so a plain or not valid bevel gets the frame
        // tracker whichever type it has.
        if (!block->fValid || block->fStyleCode == kBevelStylePlain)
            return new VI_Tracker_3DFrame(this, object);
        if (object->fObjectType == kVITypeBevelButton) return new VI_Tracker_Bevel(this, object);
        return new VI_Tracker_StickyBevel(this, object);
    }
    case kVIKindButtonGrid:
        return new VI_Tracker_ButtonGrid(this, object);
    case kVIKindTabControl:
        return new VI_Tracker_TabControl(this, object);
    default:
        return nullptr;
    }
}

// Runs the whole press, from mouse down to release, and returns whether it counts. The tracker has
// to set fReleasedInside for that: it is cleared before Begin and nothing here sets it again.
bool VI_Handler::TrackObject(VIObj* object, Point mouse) {
    if (!object) return false;
    FontSaver font(true);
    bool backgroundMade = false;
    if (NeedsOffscreenTracking(object)) {
        object->PrepareBackground(object->fBounds);
        backgroundMade = object->fBackgroundWorld != nullptr;
    }
    object->BeginDrawing(nullptr, kVIModeFromWindow);
    if (object->fFontSet) {
        SetTextFontMapped(object->fFont);
        TextSize(object->fSize);
        TextFace(static_cast<Style>(object->fFace));
    }
    VI_Tracker* tracker = CreateTracker(object);
    if (!tracker) {
        // BeginDrawing has opened the context by now, so this early return has to close it as the
        // normal end does.
        object->fContext.EndContext(true);
        return false;
    }

    tracker->fPressPoint = mouse;
    tracker->fPressTick = TickCount();
    object->fTrackResult = kTrackResultClick;
    object->fReleasedInside = 0;
    tracker->Begin(mouse, true);
    // A tracker can finish within Begin by setting fDone; it then gets no Enter, Move, Leave or
    // End.
    if (!tracker->fDone) {
        Point point = mouse;
        bool inside = PtInRect(point, &object->fBounds);
        if (inside) tracker->Enter(point);
        if (Button()) {
            Point last = point;
            while (TrackMouseStillDownTimed(nullptr, &point)) {
                // The old and new positions choose the call: coming in gives Enter, going out
                // gives Leave, and staying outside gives nothing. Inside, the long press is
                // checked on every pass, even with the mouse still, and Move follows only if the
                // point changed and no long press was found.
                const bool now = PtInRect(point, &object->fBounds);
                if (now && inside) {
                    if (!tracker->DetectLongPress(point) &&
                        (point.h != last.h || point.v != last.v))
                        tracker->Move(point);
                } else if (now) {
                    tracker->Enter(point);
                } else if (inside) {
                    tracker->Leave(point);
                }
                inside = now;
                last = point;
                if (tracker->fDone) break;
            }
        } else {
            point = mouse;
        }
        tracker->End(point);
    }
    // The long press is read before the tracker is deleted, and it replaces any result the tracker
    // has set.
    if (tracker->fLongPress) object->fTrackResult = kTrackResultLongPress;
    const bool counts = object->fTrackResult != 0 && object->fReleasedInside != 0;

    delete tracker;
    object->fContext.EndContext(true);
    if (backgroundMade && object->fFormObject)
        LooksFormObjects().InvalidateIfVisible(object->fFormObject);
    return counts;
}
