// Clicks, presses, focus rules and cursor of control objects: which tracker serves which kind,
// what follows a click or press that counts (the object's standard action and its click
// event, in the order its action code asks), whether the object may take the focus, which
// points belong to it and which cursor it shows.
#include <kzmac/Events.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDCursors.h>
#include <kzmac/QDPorts.h>
#include <kzmac/Resources.h>

#include <cstring>

#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "forms/objects/VFormObject_Control.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "shell/windows/InputHelpers.h"
#include "shell/windows/LayoutExtras.h"
#include "storage/Tables.h"
#include "textedit/VFrameTextEdit.h"
#include "ui/VClic.h"

namespace {

using namespace formobjectkinds;

IFormObjectContexts& Contexts() {
    return FormObjectContexts();
}

constexpr int32_t kClickEvent = 4;
constexpr int32_t kDoubleClickEvent = 13;
constexpr int32_t kBevelMenuReleasedEvent = 39;
constexpr int32_t kBevelBodyAfterMenuEvent = 38;
// AdjustCursor tests for the same value kind with a literal 10, so the two have to change
// together.
constexpr int32_t kPictureValueKind = 10;
// The parts of a three-dimensional button, and what its pressed part reports.
constexpr int16_t kBevelBody = 1;
constexpr int16_t kBevelMenu = 2;
// These two values are stored in the button while its click event runs. ClickBevelButton puts the
// pressed part back to -1 afterwards.
constexpr int32_t kPressedMenuReleased = 1;
constexpr int32_t kPressedBodyAfterMenu = 4;
// GetActionCode lets 34 through and turns 35 into 0, which its callers read as "no standard
// action".
constexpr int32_t kHighestActionCode = 34;
// A tick is about a sixtieth of a second, so the pressed look is held for about 50 milliseconds.
constexpr uint32_t kPressTicks = 3;
constexpr int16_t kListEditCursor = 306;
constexpr int16_t kHorizontalSplitterCursor = 352;
constexpr int16_t kIBeamCursor = 1;
constexpr ResType kCursorResourceType = 0x43555253; // 'CURS'

// The kinds whose display option carries a standard-action code.
bool CarriesActionCode(uint8_t kind) {
    switch (kind) {
    case 2:
    case 6:
    case 7:
    case 8:
    case 16:
    case 17:
    case 18:
    case 21:
    case 22:
    case 25:
    case 26:
    case 27:
    case 28:
        return true;
    default:
        return false;
    }
}

// The codes whose click event runs before the action.
bool RunsEventFirst(int32_t code) {
    return (code >= 8 && code <= 14) || (code >= 28 && code <= 30) || code == 33;
}

// A busy wait: no events are handled until it ends. The unsigned subtraction stays right when the
// tick count wraps: from 0xFFFFFFFE to 1 the difference is 3, which ends a wait of 3 ticks.
void WaitTicks(uint32_t ticks) {
    const uint32_t start = TickCount();
    while (TickCount() - start < ticks) {
    }
}

// Sets a 'CURS' resource as the cursor (the arrow when it is missing or short).
void SetCursorResource(int16_t id, WindowRef window) {
    Handle resource = GetResource(kCursorResourceType, id);
    // The handle, its master pointer and its size are all checked before the copy, since a purged
    // resource leaves an empty handle and a short one would be read past its end.
    if (resource && *resource && GetHandleSize(resource) >= Size(sizeof(Cursor))) {
        Cursor cursor;
        // The cursor is copied to the stack because a handle's block may move in memory; the
        // pointer passed on then does not depend on the block staying in place.
        std::memcpy(&cursor, *resource, sizeof cursor);
        SetCursorForProcess(&cursor, window);
        return;
    }
    SetCursorForProcess(nullptr, window);
}

} // namespace

// ---- standard action and click event ----

int32_t VFormObject_Control::GetActionCode() const {
    if (!IsActive()) return 0;
    const uint8_t kind = GetDisplayKind();
    if (!CarriesActionCode(kind)) return 0;
    // The display option is taken as an action code only after the kind test above, because other
    // kinds do not carry a code in it.
    const int32_t code = RecordAs<ActiveObjectRecord>(fRecord)->displayOption;
    return code > kHighestActionCode ? 0 : code;
}

int32_t GetControlSubKind(VFormObject* object) {
    // The cast gives null both for a null object and for one of another class, so either case
    // yields 0.
    const auto* control = dynamic_cast<const VFormObject_Control*>(object);
    return control ? control->GetActionCode() : 0;
}

// Common end of the clicks and presses that count. Code 0 runs the event alone. A code that
// RunsEventFirst accepts runs the event, then the action, ignoring the action's result. With any
// other code the event depends on the action returning true.
void VFormObject_Control::RunActionAndClickEvent(int32_t event) {
    IFormObjectContexts& contexts = Contexts();
    const int32_t code = GetActionCode();
    // Record and context are copied first, so the second call works with those of this click
    // whatever the first call did to the object's members.
    FormRecordHandle record = fRecord;
    VFormContext* context = fContext;
    if (code == 0) {
        contexts.RunObjectClickEvent(context, record, event);
    } else if (RunsEventFirst(code)) {
        contexts.RunObjectClickEvent(context, record, event);
        contexts.RunStandardAction(code, record, context);
    } else if (contexts.RunStandardAction(code, record, context)) {
        contexts.RunObjectClickEvent(context, record, event);
    }
}

// ---- presses ----

void VFormObject_Control::DrawPressed() {
    VI_Handler* handler = GetLookHandler();
    if (!handler) return;
    VIObj descriptor = VIObj::VIObjFromFormObject(this);
    // The pressed state is set in this local descriptor alone. The object's record and value stay
    // as they were, so a later redraw shows the normal state again.
    descriptor.fState = kVIStatePressed;
    handler->DrawObject(&descriptor, 0, false, false);
    // Drawing into a window's port is buffered. Without the flush the pressed look might not reach
    // the screen before the wait is over.
    if (GrafPtr port = Contexts().GetWindowPort(fContext))
        QDFlushPortBuffer(reinterpret_cast<CGrafPtr>(port), nullptr);
    WaitTicks(kPressTicks);
}

// Does without a mouse what Click does with one. There is no event record, so the trackers get
// null and the event run is the single click, not the double-click. Where a value is set here, it
// is set before RunActionAndClickEvent, so that the action and the method already see the new
// value. Kinds without a case do nothing.
void VFormObject_Control::Press() {
    if (IsHidden() || IsDisabled()) return;
    IFormObjectContexts& contexts = Contexts();
    if (!IsActive()) return;
    switch (GetDisplayKind()) {
    case 2:
    case 28:
        // An object with a live system control skips the pressed drawing and its wait; its value,
        // action and event are handled alike.
        if (!GetRecordControl()) DrawPressed();
        SetValueFromLong(1);
        InvalidateIfVisible(false);
        RunActionAndClickEvent(kClickEvent);
        break;
    case 3:
        SetValueFromLong(1);
        InvalidateIfVisible(false);
        // The group is cleared before the event runs, so the method finds this button on and the
        // others of its group off.
        TurnOffRadioGroup();
        RunActionAndClickEvent(kClickEvent);
        break;
    case 4:
        // Any nonzero value counts as on: 0 becomes 1, while 1 or 5 becomes 0.
        SetValueFromLong(GetValueAsLong() != 0 ? 0 : 1);
        InvalidateIfVisible(false);
        RunActionAndClickEvent(kClickEvent);
        break;
    case 7:
        SetValueFromLong(1);
        RunActionAndClickEvent(kClickEvent);
        break;
    case 8:
    case 9: {
        const FormTracker tracker =
            GetDisplayKind() == 8 ? FormTracker::kHighlightButton : FormTracker::kHighlightRadio;
        // No value is set here for these two kinds. The tracker's result alone decides whether the
        // action and event run.
        if (contexts.TrackControl(tracker, fRecord, nullptr)) RunActionAndClickEvent(kClickEvent);
        break;
    }
    case 18:
    case 20:
        DrawPressed();
        SetValueFromLong(1);
        InvalidateIfVisible(false);
        // Kinds 18 and 20 differ in this step alone: 20 acts as a radio button and turns off the
        // rest of its group.
        if (GetDisplayKind() == 20) TurnOffRadioGroup();
        RunActionAndClickEvent(kClickEvent);
        break;
    case 19:
        DrawPressed();
        SetValueFromLong(GetValueAsLong() != 0 ? 0 : 1);
        InvalidateIfVisible(false);
        RunActionAndClickEvent(kClickEvent);
        break;
    case 27:
        if (contexts.TrackControl(FormTracker::kPictureButton, fRecord, nullptr))
            RunActionAndClickEvent(kClickEvent);
        break;
    default:
        break;
    }
}

void VFormObject_Control::TurnOffRadioGroup() {
    ClearRadioGroup(this);
}

// Without the page's list from the context, the chain after the object is walked.
void ClearRadioGroup(VFormObject* object) {
    if (!object || !object->GetRecord() || !*object->GetRecord()) return;
    FormRecordHandle own = object->GetRecord();
    FormRecordHandle first = Contexts().GetPageObjects(object->GetFormContext());
    if (!first) first = FormRecordFromRef((*own)->next);
    // Bounds the walk at 100000 records, so that a chain that loops back on itself still ends.
    int32_t guard = 0;
    for (FormRecordHandle r = first; r && *r && guard < 100000;
         r = FormRecordFromRef((*r)->next), ++guard) {
        if (r == own) continue;
        // Records without a runtime object are passed over, as they have no value to clear through
        // one.
        auto* other = FromRef32As<VFormObject>((*r)->runtimeObject);
        if (!other || !object->IsSameRadioGroup(other)) continue;
        // Objects already at 0 are left alone, which spares them a needless redraw.
        if (other->GetValueAsLong() != 0) {
            other->SetValueFromLong(0);
            other->InvalidateIfVisible(false);
        }
    }
}

// ---- clicks ----

Point VFormObject_Control::WindowLocalPoint(WindowRef window, Point global) {
    if (!window) return global;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
    // GlobalToLocal converts by the current port, which is why the window's port is set just
    // before and the caller's put back just after. With the port's origin at global h 100, v 50,
    // the point h 130, v 90 becomes h 30, v 40.
    GlobalToLocal(&global);
    SetPort(saved);
    return global;
}

// Fields go to ClickField and return there; active objects are sent by display kind to a tracker
// or to a method of their own. The double-click state is stored in the context before either,
// because ClickLookPart reads it back from there.
void VFormObject_Control::Click(const EventRecord& event) {
    IFormObjectContexts& contexts = Contexts();
    WindowRef window = contexts.GetWindowRef(fContext);
    VClic click(event, window);
    // The clicks have to be counted before IsMultiClick is asked, since its answer picks the event
    // number for the rest of the method.
    click.CountClicks();
    const bool multiple = click.IsMultiClick();
    contexts.SetDoubleClick(fContext, multiple);
    const int32_t eventNumber = multiple ? kDoubleClickEvent : kClickEvent;
    const Point local = WindowLocalPoint(window, event.where);
    if (IsField()) return ClickField(event, click, local);
    if (!IsActive()) return;

    const uint8_t kind = GetDisplayKind();
    // Tracks the mouse and runs the action and event when the tracker reports that the click
    // counted; a false result ends the click without them.
    auto trackThen = [&](FormTracker tracker) {
        if (contexts.TrackControl(tracker, fRecord, &event)) RunActionAndClickEvent(eventNumber);
    };
    switch (kind) {
    case 0:
        ClickEnterableVariable(event, click, local);
        break;
    case 1: {
        ControlPartCode part = 0;
        // The scroll bar is tested first: a click on it scrolls and runs no event. Elsewhere the
        // view gets the click just when the point lies outside the bounds but still hits the view,
        // and the click event runs in either case.
        if (IsClickInControl(local, &part)) {
            contexts.TrackObjectScrollBar(fRecord, local, GetRecordControl(), part);
            break;
        }
        if (fTextView && IsClickOutsideInView(local, -1)) fTextView->Click(click);
        RunActionAndClickEvent(eventNumber);
        break;
    }
    case 2:
    case 28:
        trackThen(FormTracker::kButton);
        break;
    case 3:
        trackThen(FormTracker::kRadioButton);
        break;
    case 4:
        trackThen(FormTracker::kCheckBox);
        break;
    case 5:
    case 21:
    case 26:
        trackThen(FormTracker::kPopUpMenu);
        break;
    case 7:
        // No tracker is used here, so the mouse going down is enough: the value is set and the
        // event runs without waiting for the release.
        if (!IsDisabled()) {
            SetValueFromLong(1);
            RunActionAndClickEvent(eventNumber);
        }
        break;
    case 8:
    case 9:
        trackThen(kind == 8 ? FormTracker::kHighlightButton : FormTracker::kHighlightRadio);
        break;
    case 12:
    case 13:
    case 14: {
        // Starts at 1, so an object whose extras do not supply the byte counts as enterable.
        uint8_t enterable = 1;
        ExtrasByte(controlsupport::kExtrasEnterable, &enterable);
        if (!IsDisabled() && enterable != 0) {
            // The tracker's result is not looked at: the event runs after each tracked click, even
            // one that left the value as it was.
            contexts.TrackControl(FormTracker::kRangeIndicator, fRecord, &event);
            RunActionAndClickEvent(eventNumber);
        }
        break;
    }
    case 16:
        trackThen(FormTracker::kTabControl);
        break;
    case 17:
        trackThen(FormTracker::kPictureMenu);
        break;
    case 18:
    case 19:
    case 20:
        ClickBevelButton(event, eventNumber);
        break;
    case 22:
        ClickLookPart(event);
        break;
    case 27:
        trackThen(FormTracker::kPictureButton);
        break;
    case 29:
        // A single click on this kind does nothing here; the second click of a pair runs the
        // action and event.
        if (!IsDisabled() && multiple) RunActionAndClickEvent(kDoubleClickEvent);
        break;
    default:
        break;
    }
    // Reached by every active kind once its case is done, including those without a case. Fields
    // have returned earlier and make their own test in ClickField.
    if (IsEnterable()) PlaceEntrySelection();
}

void VFormObject_Control::ClickField(const EventRecord& event, VClic& click, Point local) {
    IFormObjectContexts& contexts = Contexts();
    ControlPartCode part = 0;
    if (IsClickInControl(local, &part)) {
        // A click on the field's scroll bar only scrolls it.
        contexts.TrackObjectScrollBar(fRecord, local, GetRecordControl(), part);
        return;
    }
    if (fTextView) {
        // The view also takes clicks that hit it outside the object's bounds, even when the field
        // itself may not be entered by a click.
        if (IsEnterableByClick() || IsClickOutsideInView(local, -1)) fTextView->Click(click);
    } else if (IsEnterableByClick()) {
        Handle table = nullptr;
        int16_t field = 0;
        GetFieldSource(&table, &field, nullptr);
        // Without a table or with field number 0 the type is kNone and GetFieldType is not called;
        // neither tracker below then runs.
        const FieldType type = table && field > 0 ? GetFieldType(table, field) : FieldType::kNone;
        if (type == FieldType::kPicture)
            contexts.TrackControl(FormTracker::kPictureClick, fRecord, &event);
        else if (type == FieldType::kBoolean)
            contexts.TrackControl(FormTracker::kBooleanField, fRecord, &event);
    }
    // Both tests must pass: IsEnterableByClick looks at the entry context, list-edit mode and
    // field type as well, which a field's own enterable state does not cover here.
    if (IsEnterable() && IsEnterableByClick()) PlaceEntrySelection();
}

void VFormObject_Control::ClickEnterableVariable(const EventRecord& event, VClic& click,
                                                 Point local) {
    IFormObjectContexts& contexts = Contexts();
    ControlPartCode part = 0;
    // The first case that fits takes the click: picture, scroll bar, classic entry record, then
    // view. A picture value therefore wins even over the scroll bar.
    if (int32_t(GetValueKind()) == kPictureValueKind) {
        // A picture variable takes clicks as a picture field does.
        contexts.TrackControl(FormTracker::kPictureClick, fRecord, &event);
    } else if (IsClickInControl(local, &part)) {
        contexts.TrackObjectScrollBar(fRecord, local, GetRecordControl(), part);
    } else if (fTextRecord && *fTextRecord) {
        // The stored colours are put in place before TEClick, because TEClick itself draws the
        // selection while it tracks the mouse.
        ApplyStoredColors(false);
        // TEClick keeps control until the button is released. With the shift key it extends the
        // present selection instead of starting a new one. The text may have scrolled during the
        // drag, so the scroll bar is brought into line afterwards.
        TEClick(local, (event.modifiers & shiftKey) != 0, fTextRecord);
        if (ControlRef control = GetRecordControl())
            contexts.UpdateScrollBarFromText(fTextRecord, control, fRecord, fContext);
    } else if (fTextView) {
        fTextView->Click(click);
    }
}

// A part the look tracks: a changed value runs the click event, a double-click the
// double-click event when the object asks for it (a change makes no double-click).
void VFormObject_Control::ClickLookPart(const EventRecord& event) {
    IFormObjectContexts& contexts = Contexts();
    const int32_t before = GetValueAsLong();
    contexts.TrackControl(FormTracker::kLookPart, fRecord, &event);
    const bool changed = GetValueAsLong() != before;
    // This must come before IsDoubleClick is asked. Otherwise a quick second click that changes
    // the value would take the double-click branch and its change would not be reported as a
    // click.
    if (changed) contexts.SetDoubleClick(fContext, false);
    if (contexts.IsDoubleClick(fContext)) {
        // The mask starts empty, so the double-click event runs just for an object that has set
        // it.
        FormEventMask mask{{0, 0}};
        GetEventMask(&mask);
        if (mask.Has(kDoubleClickEvent))
            contexts.RunObjectClickEvent(fContext, fRecord, kDoubleClickEvent);
    } else if (changed) {
        contexts.RunObjectClickEvent(fContext, fRecord, kClickEvent);
    }
}

// The part pressed and the part released decide the event. Body to body is an ordinary click or
// double-click. A release on the menu part runs event 39, wherever the press began. Menu to body
// runs event 38. A release on neither part runs nothing.
void VFormObject_Control::ClickBevelButton(const EventRecord& event, int32_t eventNumber) {
    int16_t pressed = 0, released = 0;
    Contexts().TrackBevelButton(fRecord, event, &pressed, &released);
    auto* bevel = dynamic_cast<VFormObject_BevelButton*>(this);
    // The menu part's clicks tell the method which part through the pressed part.
    auto reportPart = [&](int32_t part, int32_t formEvent) {
        // The part is readable through GetPressedPart during the action and event and is reset to
        // -1 right after, so a later ordinary click does not report an old part.
        if (bevel) bevel->SetPressedPart(part);
        RunActionAndClickEvent(formEvent);
        if (bevel) bevel->SetPressedPart(-1);
        InvalidateIfVisible(false);
    };
    if (pressed == kBevelBody && released == kBevelBody)
        RunActionAndClickEvent(eventNumber);
    else if (released == kBevelMenu)
        reportPart(kPressedMenuReleased, kBevelMenuReleasedEvent);
    else if (released == kBevelBody && pressed == kBevelMenu)
        reportPart(kPressedBodyAfterMenu, kBevelBodyAfterMenuEvent);
}

bool VFormObject_Control::IsEnterableByClick() {
    if (!IsField()) return false;
    IFormObjectContexts& contexts = Contexts();
    if (!contexts.HasEntryContext(fContext)) return false;
    Handle table = nullptr;
    int16_t field = 0;
    GetFieldSource(&table, &field, nullptr);
    const FieldType type = table && field > 0 ? GetFieldType(table, field) : FieldType::kNone;
    // In list-edit mode the field type alone decides; the entry byte, the extras and
    // IsEntryAllowed are not consulted. Pictures are among the types refused.
    if (contexts.IsListEditMode(fContext)) {
        switch (type) {
        case FieldType::kAlpha:
        case FieldType::kReal:
        case FieldType::kText:
        case FieldType::kDate:
        case FieldType::kBoolean:
        case FieldType::kInteger:
        case FieldType::kLongInteger:
        case FieldType::kTime:
        case FieldType::kInteger64:
            return true;
        default:
            return false;
        }
    }
    if (!contexts.IsEntryAllowed(fContext)) return false;
    const uint8_t attributes = RecordAs<FieldRecord>(fRecord)->entryByte;
    if ((attributes & 0x04) == 0) return false;
    // A missing table does not count as another table, so the 0x08 bit is then still required.
    const bool otherTable = table && table != contexts.GetTableDescriptor(fContext);
    // Bit 0x04 is needed in every case, bit 0x08 just for fields of the form's own table. An entry
    // byte of 0x0C passes for both, 0x04 passes for a field of another table, and 0x08 alone was
    // refused above.
    if ((attributes & 0x08) == 0 && !otherTable) return false;
    uint8_t enterable = 1;
    if (ExtrasByte(controlsupport::kExtrasEnterable, &enterable) && enterable == 0) return false;
    return true;
}

// False for a point inside the bounds even if it hits the view, so callers can tell the two cases
// apart. ContainsPoint accepts these outside points too, which makes them clickable in the first
// place.
bool VFormObject_Control::IsClickOutsideInView(Point point, int32_t row) {
    if (!fTextView) return false;
    Rect bounds;
    GetBoundsInWindow(&bounds, row);
    if (PtInRect(point, &bounds)) return false;
    return fTextView->HitTest(VPoint(point.h, point.v)) != nullptr;
}

bool VFormObject_Control::ContainsPoint(Point point, int32_t row) {
    Rect bounds;
    GetBoundsInWindow(&bounds, row);
    int16_t orientation = 0;
    if (GetAutoSizeInfo(&orientation)) {
        // Widens the target of such objects by 2 on two opposite sides. With orientation 1, left
        // 100 and right 104 become 98 and 106, so h 98 to 105 hits, PtInRect leaving out the right
        // edge. Top and bottom stay as they are.
        if (orientation == 1) {
            bounds.left -= 2;
            bounds.right += 2;
        } else {
            bounds.top -= 2;
            bounds.bottom += 2;
        }
    }
    if (PtInRect(point, &bounds)) return true;
    return fTextView && fTextView->HitTest(VPoint(point.h, point.v)) != nullptr;
}

// ---- focus rules ----

bool VFormObject_Control::IsActiveObject() {
    if (IsField()) return true;
    if (!IsActive()) return VFormObject::IsActiveObject();
    // Kind 1 counts as active even when disabled; the other kinds do not.
    return GetDisplayKind() == 1 || !IsDisabled();
}

bool VFormObject_Control::IsActiveInRow(int32_t) {
    if (IsField()) {
        uint8_t enterable = 1;
        ExtrasByte(controlsupport::kExtrasEnterable, &enterable);
        const uint8_t attributes = RecordAs<FieldRecord>(fRecord)->entryByte;
        // Both bits must be set. The exception that IsEnterableByClick makes for fields of another
        // table does not apply here, so 0x04 alone fails.
        return enterable != 0 && (attributes & 0x0C) == 0x0C;
    }
    if (IsActive()) return GetDisplayKind() != 1;
    return false;
}

// Shared by CanTakeFocus, which asks for the entry tests, and CanTakeFocusInRow, which does not
// and ignores its row. Without them, the entry permission, list-edit mode, the disabled state and
// the value kind of a combo box are not looked at, while the object's kind, name and focus flags
// still are.
bool VFormObject_Control::TakesFocus(int32_t direction, bool withEntryTests) {
    IFormObjectContexts& contexts = Contexts();
    if (withEntryTests && !contexts.IsEntryAllowed(fContext)) return false;
    // Direction 2 stands for the keyboard and asks for the keyboard flag in addition to the other
    // conditions.
    const bool keyboard = direction == 2;
    if (IsField()) {
        const auto* f = RecordAs<FieldRecord>(fRecord);
        if (withEntryTests && !IsEnterableByClick()) return false;
        Handle table = nullptr;
        int16_t field = 0;
        GetFieldSource(&table, &field, nullptr);
        const FieldType type = table && field > 0 ? GetFieldType(table, field) : FieldType::kNone;
        if (type == FieldType::kSubtable || uint8_t(type) == 30) return false;
        // A Boolean field needs its focusable flag for every direction. The other field types that
        // get this far need no flag unless the focus comes from the keyboard.
        if (type == FieldType::kBoolean)
            return f->focusable != 0 && (!keyboard || f->keyboardFocusable != 0);
        return !keyboard || f->keyboardFocusable != 0;
    }
    if (!IsActive()) return false;
    if (withEntryTests && contexts.IsListEditMode(fContext)) return false;
    const auto* a = RecordAs<ActiveObjectRecord>(fRecord);
    const uint8_t kind = a->displayKind;
    // Kinds 0, 23 and 25 may take the focus without the focusable flag, but the keyboard flag on
    // the next line still binds them.
    if (!a->focusable && kind != 0 && kind != 23 && kind != 25) return false;
    if (keyboard && !a->keyboardFocusable) return false;
    // The name is a Pascal string, so a first byte of 0 means an empty name, and an object without
    // a name takes no focus.
    if (a->variableName[0] == 0) return false;
    switch (kind) {
    case 0:
    case 2:
    case 3:
    case 4:
    case 10:
    case 11:
    case 21:
    case 23:
    case 25:
    case 26:
    case 28:
        break;
    default:
        return false;
    }
    if (withEntryTests && IsDisabled()) return false;
    if (withEntryTests && kind == 25) {
        const int32_t valueKind = int32_t(GetValueKind());
        // A combo box passes with value kinds 14 to 18 and 21; with 13 or 19, for example, it is
        // refused.
        if (!((valueKind >= 14 && valueKind <= 18) || valueKind == 21)) return false;
    }
    if (kind == 2 || kind == 28 || kind == 3 || kind == 4) {
        // Every look of this system gives the keyboard focus to buttons, radio buttons and
        // check boxes alike.
        return true;
    }
    return true;
}

bool VFormObject_Control::CanTakeFocus(int32_t direction) {
    return TakesFocus(direction, true);
}

bool VFormObject_Control::CanTakeFocusInRow(int32_t direction, int32_t) {
    return TakesFocus(direction, false);
}

// ---- cursor ----

void VFormObject_Control::AdjustCursor(Point point) {
    IFormObjectContexts& contexts = Contexts();
    WindowRef window = contexts.GetWindowRef(fContext);
    if (fTextView && CanBeFocused(1, -1)) {
        fTextView->AdjustCursor();
        return;
    }
    if (IsInVisibleRows(true) && !IsInVisibleRows(false)) {
        SetCursorForProcess(nullptr, window);
        return;
    }
    // The point must be in the same local coordinates as viewRect for this test to hold.
    if (fTextRecord && *fTextRecord && PtInRect(point, &(*fTextRecord)->viewRect)) {
        SetCursorResource(kIBeamCursor, window);
        return;
    }
    const bool listEdit = contexts.IsListEditMode(fContext);
    // The fallback depends on the mode: cursor 306 in list-edit mode, the arrow elsewhere.
    auto setDefault = [&] {
        if (listEdit)
            SetCursorResource(kListEditCursor, window);
        else
            SetCursorForProcess(nullptr, window);
    };
    if (IsField()) {
        Handle table = nullptr;
        int16_t field = 0;
        GetFieldSource(&table, &field, nullptr);
        const FieldType type = table && field > 0 ? GetFieldType(table, field) : FieldType::kNone;
        const bool typed = type == FieldType::kAlpha || type == FieldType::kReal ||
                           type == FieldType::kText || type == FieldType::kDate ||
                           type == FieldType::kInteger || type == FieldType::kLongInteger ||
                           type == FieldType::kTime || type == FieldType::kInteger64;
        // Boolean and picture fields are not in the typed list, so they show the default cursor
        // even when they can take the focus.
        if (typed && CanBeFocused(1, -1))
            SetCursorResource(kIBeamCursor, window);
        else
            setDefault();
        return;
    }
    // In list-edit mode active objects skip these rules and get the default cursor at the end.
    if (IsActive() && !listEdit) {
        const uint8_t kind = GetDisplayKind();
        if (kind == 0 && int32_t(GetValueKind()) != 10 && !IsDisabled()) {
            SetCursorResource(kIBeamCursor, window);
            return;
        }
        int16_t orientation = 0;
        // GetAutoSizeInfo comes after the kind test, so orientation is filled in just for these
        // kinds. A disabled object fails the condition and falls through to the default cursor.
        if ((kind == 2 || kind == 7 || kind == 8 || kind == 18 || kind == 27 || kind == 28 ||
             kind == 29) &&
            GetAutoSizeInfo(&orientation) && !IsDisabled()) {
            // The splitter cursor needs both a nonzero byte and an orientation other than 1; if
            // either is missing the arrow is shown.
            if (RecordAs<ActiveObjectRecord>(fRecord)->varByteB != 0 && orientation != 1)
                SetCursorResource(kHorizontalSplitterCursor, window);
            else
                SetCursorForProcess(nullptr, window);
            return;
        }
    }
    setDefault();
}

void VFormObject_Control::MouseMoved() {
    // The point is not passed down here: the cursor follows at the next adjustment.
    VFormObject::MouseMoved();
}
