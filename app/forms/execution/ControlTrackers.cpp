/*
 * Follows mouse and keyboard presses on form controls and stores the outcome through the control's
 * runtime object. The button, check box and radio trackers resolve the record to an enabled
 * object, then follow the press through a look descriptor, a native control or a plain highlight,
 * and touch the value only after a hit. Boolean fields use another record type, so their tracker
 * makes its own checks and also sends the click event. Tracking and drawing that need the object's
 * window port set it for a scope and put the former port back.
 */
#include "forms/execution/ControlTrackers.h"

#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPictures.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>

#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/FontMapping.h"
#include "forms/definitions/BooleanTracking.h"
#include "forms/definitions/ValueRenderers.h"
#include "forms/execution/ControlObjects.h"
#include "forms/execution/FormFocus.h"
#include "forms/execution/PictureButtons.h"
#include "forms/execution/StandardActions.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObject.h"
#include "forms/objects/VFormObject_Control.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "looks/core/VI_Manager.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/ValueCell.h"

namespace {

using controltrackers::ActiveObjectOf;
using controltrackers::ToLocal;

constexpr uint8_t kDefaultButtonKind = 28;
constexpr uint8_t kInvisibleButtonKind = 8;
// The three bevel kinds must stay consecutive, because TrackThreeDButton accepts them by a range
// test from 18 to 20.
constexpr uint8_t kBevelButtonKind = 18;
constexpr uint8_t kBevelCheckBoxKind = 19;
constexpr uint8_t kBevelRadioKind = 20;
// The two values cached in a record's highlightCheck; any other value there means that no choice
// has been made yet.
constexpr int16_t kHighlightByInversion = 1;
constexpr int16_t kHighlightByColor = 2;
// A tick is about a sixtieth of a second, so 3 ticks show the highlight for roughly 50
// milliseconds.
constexpr uint32_t kKeyPressTicks = 3;
constexpr int16_t kBodyPart = 1;
constexpr int32_t kClickEvent = 4;

// Reads the record without testing it, so callers first resolve its object and stop on null.
uint8_t KindOf(FormRecordHandle record) {
    return RecordAs<ActiveObjectRecord>(record)->displayKind;
}

// An enabled object that may track: its runtime object, else null.
VFormObject* TrackableObject(FormRecordHandle record) {
    VFormObject* object = ActiveObjectOf(record);
    return object && !object->IsDisabled() ? object : nullptr;
}

// The current mouse in the object's window.
Point CurrentMouse(VFormObject* object) {
    Point global{0, 0};
    GetGlobalMouse(&global);
    return ToLocal(object, global);
}

// The click point of the event in the window (the current mouse for a press without one).
Point ClickPoint(VFormObject* object, const EventRecord* event) {
    return event ? ToLocal(object, event->where) : CurrentMouse(object);
}

// Draws into the object's window port for the scope; the previous port comes back.
class WindowPortScope {
public:
    explicit WindowPortScope(VFormObject* object) {
        GetPort(&fSaved);
        // When the window has no port, the current one stays in use; the destructor's SetPort then
        // changes nothing.
        if (GrafPtr port = FormObjectContexts().GetWindowPort(object->GetFormContext()))
            SetPort(port);
    }
    ~WindowPortScope() { SetPort(fSaved); }
    WindowPortScope(const WindowPortScope&) = delete;
    WindowPortScope& operator=(const WindowPortScope&) = delete;

private:
    GrafPtr fSaved = nullptr;
};

// The look's tracker from the point; the descriptor keeps what it reports.
bool TrackWithLook(VFormObject* object, VIObj* descriptor, Point local) {
    WindowPortScope port(object);
    return descriptor->Track(local, nullptr);
}

void WaitTicks(uint32_t ticks) {
    const uint32_t start = TickCount();
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFFE to 1 it gives 3,
    // and a wait of 3 ticks ends.
    while (TickCount() - start < ticks) {
    }
}

// Highlights (or removes the highlight of) the rectangle the way the record caches: the system
// hilite colour or inversion, decided at the first press.
void ToggleHighlight(FormRecordHandle record, const Rect& rect) {
    auto* r = RecordAs<ActiveObjectRecord>(record);
    // The choice is made once and kept in the record, so that the call removing a highlight works
    // the same way as the call that drew it.
    if (r->highlightCheck != kHighlightByInversion && r->highlightCheck != kHighlightByColor)
        r->highlightCheck =
            RectShowsHighlightColor(rect) ? kHighlightByColor : kHighlightByInversion;
    if (r->highlightCheck == kHighlightByColor)
        HiliteInvertRect(rect);
    else
        InvertRect(&rect);
}

// Follows a press on a highlight rectangle; true when released inside it.
bool FollowHighlight(FormRecordHandle record, VFormObject* object, bool keyboard) {
    Rect bounds{0, 0, 0, 0};
    object->GetBoundsInWindow(&bounds, -1);
    WindowPortScope scope(object);
    ToggleHighlight(record, bounds);
    if (keyboard) {
        // Window drawing is buffered; without the flush the highlight might not reach the screen
        // before the wait is over and it is removed again.
        if (GrafPtr port = FormObjectContexts().GetWindowPort(object->GetFormContext()))
            QDFlushPortBuffer(reinterpret_cast<CGrafPtr>(port), nullptr);
        WaitTicks(kKeyPressTicks);
        ToggleHighlight(record, bounds);
        return true;
    }
    // Tells whether the highlight is on the screen now. Toggling only when the pointer crosses the
    // edge keeps the two in step; a toggle on each pass would make the rectangle flicker.
    bool shown = true;
    while (StillDown()) {
        const Point at = CurrentMouse(object);
        const bool inside = PtInRect(at, &bounds);
        if (inside != shown) {
            ToggleHighlight(record, bounds);
            shown = inside;
        }
    }
    // The position is read once more after the release, since the pointer may have moved since the
    // last pass. The answer follows this position, while the cleanup follows shown: with the last
    // pass inside and the release outside, the highlight is removed and the result is false.
    const bool inside = PtInRect(CurrentMouse(object), &bounds);
    if (shown) ToggleHighlight(record, bounds);
    return inside;
}

// Sets every other true object of the object's group to 0 (whether this one is on or off).
void ClearOthersOfGroup(VFormObject* object) {
    ClearRadioGroup(object);
}

} // namespace

bool TrackPushButton(FormRecordHandle record, const EventRecord* event) {
    VFormObject* object = TrackableObject(record);
    if (!object) return false;
    const Point local = ClickPoint(object, event);
    auto* control = dynamic_cast<VFormObject_Control*>(object);
    ControlRef native = control ? control->GetRecordControl() : nullptr;
    bool hit = false;
    // All three conditions are needed for the native path: kind 28, an existing control and the
    // theme look. A kind-28 button in another look goes to the look's tracker.
    if (KindOf(record) == kDefaultButtonKind && native &&
        GetLookNumber(object->GetLookHandler()) == kThemeLook) {
        WindowPortScope port(object);
        // The control runs its own tracking loop until the release and returns the part hit, or 0
        // when released elsewhere. It expects the point in the coordinates of the window's port,
        // hence the scope above.
        hit = HandleControlClick(native, local, event ? event->modifiers : 0, nullptr) ==
              kControlButtonPart;
    } else {
        VIObj descriptor = VIObj::VIObjFromFormObject(object);
        hit = TrackWithLook(object, &descriptor, local);
    }
    if (hit) object->SetValueFromLong(1);
    return hit;
}

bool TrackCheckBox(FormRecordHandle record, const EventRecord*) {
    VFormObject* object = TrackableObject(record);
    if (!object) return false;
    VIObj descriptor = VIObj::VIObjFromFormObject(object);
    if (!TrackWithLook(object, &descriptor, CurrentMouse(object))) return false;
    // The tracker leaves the next value in the descriptor, so it is read only after a hit; a miss
    // has already returned with the object unchanged.
    object->SetValueFromLong(descriptor.fValue);
    return true;
}

bool TrackRadioButton(FormRecordHandle record, const EventRecord* event) {
    VFormObject* object = TrackableObject(record);
    if (!object) return false;
    VIObj descriptor = VIObj::VIObjFromFormObject(object);
    if (TrackWithLook(object, &descriptor, ClickPoint(object, event))) {
        object->SetValueFromLong(1);
        object->InvalidateIfVisible(false);
        ClearRadioGroup(object);
    }
    return true;
}

bool TrackInvisibleButton(FormRecordHandle record, bool keyboard) {
    VFormObject* object = TrackableObject(record);
    if (!object || KindOf(record) != kInvisibleButtonKind) return false;
    // A keyboard press gets past this test every time, as FollowHighlight returns true for it
    // after the brief highlight.
    if (!FollowHighlight(record, object, keyboard)) return false;
    object->SetValueFromLong(1);
    return true;
}

bool TrackHighlightButton(FormRecordHandle record, bool keyboard) {
    VFormObject* object = TrackableObject(record);
    if (!object) return false;
    if (!FollowHighlight(record, object, keyboard)) return false;
    // Any value other than 0 counts as on: 5 becomes 0, and 0 becomes 1.
    object->SetValueFromLong(object->GetValueAsLong() != 0 ? 0 : 1);
    object->InvalidateIfVisible(false);
    ClearOthersOfGroup(object);
    return true;
}

bool TrackThreeDButton(FormRecordHandle record, const EventRecord* event, int16_t* pressPart,
                       int16_t* releasePart) {
    // Cleared before the first test, so that a caller reads 0 in both after an early return.
    if (pressPart) *pressPart = 0;
    if (releasePart) *releasePart = 0;
    VFormObject* object = TrackableObject(record);
    if (!object) return false;
    const uint8_t kind = KindOf(record);
    if (kind < kBevelButtonKind || kind > kBevelRadioKind) return false;
    // Taken before tracking, so the check box toggle below starts from the state the press found.
    const int32_t value = object->GetValueAsLong();
    // A press without an event skips tracking and counts as a release on the body.
    int16_t part = kBodyPart;
    if (event) {
        VIObj descriptor = VIObj::VIObjFromFormObject(object);
        // Kind 18 is tracked as off whatever its value; the other two kinds are tracked as on only
        // when the value is exactly 1.
        descriptor.fValue = kind != kBevelButtonKind && value == 1 ? 1 : 0;
        descriptor.fFlags |= kVIFlagEnabled;
        const bool hit = TrackWithLook(object, &descriptor, ToLocal(object, event->where));
        // On a hit the descriptor's fReleasedInside carries a part number. If it is 2, both
        // outputs receive 2, but the function returns false and leaves the value alone, because
        // only part 1 goes on to the switch.
        part = hit ? descriptor.fReleasedInside : 0;
    }
    if (pressPart) *pressPart = part;
    if (releasePart) *releasePart = part;
    if (part != kBodyPart) return false;
    switch (kind) {
    case kBevelButtonKind:
        object->SetValueFromLong(1);
        break;
    case kBevelRadioKind:
        object->SetValueFromLong(1);
        object->InvalidateIfVisible(false);
        ClearRadioGroup(object);
        break;
    case kBevelCheckBoxKind:
        object->SetValueFromLong(value != 0 ? 0 : 1);
        object->InvalidateIfVisible(false);
        break;
    default:
        break;
    }
    return true;
}

bool CaptureBackgroundAsPicture(VFormObject* object) {
    if (!object || IsPrintingPort()) return false;
    WindowPortScope scope(object);
    GrafPtr port = nullptr;
    GetPort(&port);
    // QuickDraw records one picture at a time in a port, so a recording already under way must not
    // be joined by a second one.
    if (!port || IsPortPictureBeingDefined(port)) return false;
    Rect bounds{0, 0, 0, 0};
    object->GetBoundsInWindow(&bounds, -1);
    if (EmptyRect(&bounds)) return false;
    PicHandle picture = OpenPicture(&bounds);
    if (!picture) return false;
    const BitMap* bits = GetPortBitMapForCopyBits(port);
    // Source and destination are the same pixels; the copy is made for the open picture, which
    // records them.
    CopyBits(bits, bits, &bounds, &bounds, srcCopy, nullptr);
    // Closed before the picture is drawn, otherwise that drawing would be recorded too.
    ClosePicture();
    DrawPicture(picture, &bounds);
    KillPicture(picture);
    return true;
}

void DrawThreeDButtonObject(FormRecordHandle record) {
    VFormObject* object = ActiveObjectOf(record);
    if (!object) return;
    const uint8_t kind = KindOf(record);
    auto* bevel = dynamic_cast<VFormObject_BevelButton*>(object);
    // This has to come before the descriptor draws, while the pixels under the button are still
    // free of this drawing.
    if (bevel && bevel->GetBackgroundMode() == 1 && object->IsDisabled() &&
        object->GetValueAsLong() != 0)
        CaptureBackgroundAsPicture(object);
    VIObj descriptor = VIObj::VIObjFromFormObject(object);
    object->ApplyStoredColors(false);
    descriptor.fValue = kind == kBevelButtonKind ? 0 : object->GetValueAsLong();
    // Only the enabled bit is changed; the other flags stay as the descriptor was built.
    if (object->IsDisabled())
        descriptor.fFlags &= uint8_t(~kVIFlagEnabled);
    else
        descriptor.fFlags |= kVIFlagEnabled;
    descriptor.Draw(kVIModeFromWindow, nullptr);
}

bool TrackBooleanField(FormRecordHandle record, const EventRecord* event) {
    if (!event || event->what != mouseDown || !record || !*record) return false;
    // The size is checked before the block is read as a field record, so a shorter block is turned
    // away.
    if (GetHandleSize(reinterpret_cast<Handle>(record)) < kFieldRecordFixedSize) return false;
    if ((*record)->type != kFieldRecordType) return false;
    auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
    if (!object || object->GetRecord() != record || object->IsDisabled()) return false;
    VFormContext* context = VFormContext::FromObject(object->GetFormContext());
    // The rows of list forms keep their states of their own.
    if (!context || context->IsListMode()) return false;
    saisierec* entry = context->GetRecordContext();
    // What was typed into the current object goes into the record first.
    if (entry && entry->focusObject && entry->focusObject != record)
        ValidateLeaveCurrentObject(entry, true);
    // Reduced to 0 or 1 to be comparable with the tracker's result: a stored 5 becomes 1, and a
    // result of 1 is then no change.
    const int32_t value = object->GetValueAsLong() != 0 ? 1 : 0;
    Str255 format = {0};
    object->GetFormatText(format);
    Rect bounds{0, 0, 0, 0};
    object->GetBoundsInWindow(&bounds, -1);
    bool changed = false;
    int32_t result = value;
    {
        WindowPortScope port(object);
        const FieldRecord* f = RecordAs<FieldRecord>(record);
        SetTextFontMapped(f->fontNumber);
        TextSize(f->fontSize);
        TextFace(Style(f->face));
        RecordAs<FieldRecord>(record)->modified = 1;
        result = TrackBooleanObject(event, &bounds, value, format, record, false, &changed);
    }
    // Both tests are needed: a reported change that ends on the starting value writes nothing and
    // sends no event.
    if (changed && result != value) {
        ValueCell cell{};
        cell.fType = ValueKind::kBoolean;
        cell.uValue.fBoolean = result != 0 ? 1 : 0;
        object->SetValue(cell, true);
        object->InvalidateIfVisible(false);
        // Sent after the new value is stored, so the code it runs finds that value in the object.
        // Without an entry context the value still changes, but no event is sent.
        if (entry) RunObjectClickEvent(entry, record, kClickEvent);
    }
    // The click event may have run other code in the meantime, so the handle is tested for an
    // empty block before the mark is removed.
    if (*record) RecordAs<FieldRecord>(record)->modified = 0;
    return changed && result != value;
}

bool TrackPopUpMenu(FormRecordHandle, Point) {
    return false;
}
bool TrackDropDownList(FormRecordHandle) {
    return false;
}
bool SelectDropDownItemByKey(FormRecordHandle, const EventRecord&) {
    return false;
}
bool TrackTabControl(FormRecordHandle, const EventRecord&) {
    return false;
}
bool TrackRangeIndicator(FormRecordHandle, Point) {
    return false;
}
bool TrackLookPart(FormRecordHandle, Point) {
    return false;
}
// Unlike the neighbouring functions with a fixed answer, this one passes the press on and returns
// what TrackPictureMenu answers.
bool PopUpPictureMenu(FormRecordHandle record, Point where) {
    return TrackPictureMenu(record, where);
}
bool TrackPictureClick(FormRecordHandle, Point) {
    return false;
}
