// The control object on its page: its text view (made with its options, the list-row variant,
// released), the push button of a theme default button and the scroll bar of a text field,
// visibility, moves and resizes, value resets and control value changes.
#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/QDOffscreen.h>

#include <algorithm>
#include <cstring>

#include "drawing/quickdraw/ScreenMetrics.h"
#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/NumberTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/VShape.h"
#include "toolbox/core/VUniString.h"
#include "toolbox/system/VIntlMgr.h"

using namespace formobjectkinds;
using namespace controlsupport;

namespace {

// Gives a control object what it needs while its page is shown, keeps it in step with moves,
// visibility and values, and takes it away again. AttachToPage decides by kind, look and row
// situation between a text view, a native control and list data, and DetachFromPage undoes this
// under matching conditions. The control lives as a 32-bit reference in the record, so disposing
// of it must go with clearing the record. fTextView is the view in use and fRowView the detached
// one for list rows, and the two may be the same view. A hidden object's view can be put off until
// ApplyVisibility shows the object.
constexpr int16_t kThemeLookNumber = 5;
constexpr uint8_t kDefaultButtonKind = 28;

int16_t Height(const Rect& r) {
    return int16_t(r.bottom - r.top);
}

void Undefine(ValueCell& cell) {
    cell.fType = ValueKind::kUndefined;
    cell.fFiller = 0;
}

} // namespace

// ---- record's control ----

ControlRef VFormObject_Control::GetRecordControl() const {
    // An object that is neither field nor active keeps the 0 and yields null.
    uint32_t ref = 0;
    if (IsField())
        ref = RecordAs<FieldRecord>(fRecord)->controlRef;
    else if (IsActive())
        ref = RecordAs<ActiveObjectRecord>(fRecord)->controlRef;
    if (ref == 0) return nullptr;
    auto* control = static_cast<ControlRef>(FromRef32(ref));
    // The field may hold anything a damaged or foreign record put there.
    return IsValidControlHandle(control) ? control : nullptr;
}

// Stores the reference and nothing more: a control already recorded is not disposed of, so callers
// do that first. Null clears the field.
void VFormObject_Control::SetRecordControl(ControlRef control) {
    const uint32_t ref = control ? ToRef32(control) : 0;
    if (IsField())
        RecordAs<FieldRecord>(fRecord)->controlRef = ref;
    else if (IsActive())
        RecordAs<ActiveObjectRecord>(fRecord)->controlRef = ref;
}

// The draw handler's property is trusted only as far as it holds: a block that is no live
// handle of the handler's size is neither read nor disposed, and a world that is not a live
// offscreen world is not disposed; the property and its block go first, then the control.
void VFormObject_Control::DisposeDefaultButtonControl(ControlRef control) {
    if (!control) return;
    uint32_t size = 0;
    if (GetControlPropertySize(control, kDefaultButtonPropertyCreator, kDefaultButtonPropertyTag,
                               &size) == noErr) {
        Handle block = nullptr;
        // The size is checked before reading because the property is expected to hold exactly one
        // 32-bit reference. With another size block stays null, and just the property itself is
        // removed.
        if (size == sizeof(uint32_t)) {
            uint32_t ref = 0;
            if (GetControlProperty(control, kDefaultButtonPropertyCreator,
                                   kDefaultButtonPropertyTag, sizeof ref, nullptr, &ref) == noErr)
                block = HandleFromRef(ref);
        }
        // Only the handler's own block (a live handle of its full size) is the control's to
        // dispose of; anything else the property names is left alone.
        if (IsLiveHandle(block) && *block &&
            GetHandleSize(block) >= kDefaultButtonPropertyMinSize) {
            // The block begins with the reference to the offscreen world. It has to be copied out
            // before the block is disposed of, as nothing else here leads to that world.
            uint32_t worldRef = 0;
            std::memcpy(&worldRef, *block, sizeof worldRef);
            auto* world = static_cast<GWorldPtr>(FromRef32(worldRef));
            if (world && GetGWorldPixMap(world)) DisposeGWorld(world);
            DisposeHandle(block);
        }
        RemoveControlProperty(control, kDefaultButtonPropertyCreator, kDefaultButtonPropertyTag);
    }
    DisposeControl(control);
}

// part reports whatever control lies under the point, even when it is not this object's, so it
// means something for this object only when the result is true. Without a control, part is left
// untouched.
bool VFormObject_Control::IsClickInControl(Point local, ControlPartCode* part) {
    ControlRef control = GetRecordControl();
    if (!control) return false;
    ControlPartCode found = kControlNoPart;
    ControlRef hit = FindControlUnderMouse(local, GetControlOwner(control), &found);
    if (part) *part = found;
    return hit == control;
}

// ---- list rows ----

int32_t VFormObject_Control::RowSituation() const {
    // 0 means the object is not in the visible rows of a list, 1 that the list has a current row,
    // and 2 that it has none (row -1). In situation 2 the object works with a detached view and
    // gets no control of its own.
    IFormObjectContexts& contexts = FormObjectContexts();
    if (!contexts.IsListContext(fContext) || !IsInVisibleRows(false)) return 0;
    return contexts.GetCurrentRow(fContext) != -1 ? 1 : 2;
}

// ---- text views ----

bool VFormObject_Control::WantsTextView() {
    // Boolean fields get no text view. If the field's source cannot be found, the value kind below
    // decides alone.
    if (IsField()) {
        Handle table = nullptr;
        int16_t field = 0;
        if (GetFieldSource(&table, &field, nullptr) && IsBooleanTypeField(table, field))
            return false;
    }
    switch (static_cast<uint8_t>(GetValueKind())) {
    case 3:
    case 6:
    case 7:
    case 10:
        return false;
    default:
        return true;
    }
}

// Collects position and options first, creates the view with drawing suspended, then sets its
// attributes. The text is not filled in here; AttachTextView does that for a view on the page.
// Returns null when the text settings are unavailable or no view is made.
VFrameTextEdit* VFormObject_Control::CreateTextView(bool detached, const Rect* position) {
    TextSettings s;
    if (!GetTextSettings(&s)) return nullptr;
    Rect rect{0, 0, 0, 0};
    // A given position wins; otherwise a detached view takes the definition rectangle and a view
    // on the page the window bounds.
    if (position)
        rect = *position;
    else if (detached)
        GetDefinitionRect(&rect);
    else
        GetBoundsInWindow(&rect, -1);
    bool transparent = s.transparent;
    bool viewEnterable = IsEnterable();
    if (IsActive()) {
        const uint8_t kind = GetDisplayKind();
        if (kind == 1) {
            // This writes into the object's own extended properties, so kind 1 stays not enterable
            // after this view is gone. The size test keeps the write inside the handle.
            if (Handle extras = GetExtendedProperties(false);
                extras && *extras && GetHandleSize(extras) > kExtrasEnterable)
                (*extras)[kExtrasEnterable] = 0;
            viewEnterable = false;
        }
        if (kind == 25) transparent = false;
    }
    bool rightToLeft = false;
    // The form's direction is asked for only when there is no international manager or it does not
    // report right to left.
    if (fIntlMgr && fIntlMgr->IsRightToLeft())
        rightToLeft = true;
    else
        rightToLeft = FormObjectContexts().IsRightToLeftForm(fContext);
    const int16_t lineHeight = LineHeightOf(s.font, s.size, s.face);

    uint32_t options = 0;
    if (s.keyboardFocus) options |= 0x1000;
    if (transparent) options |= 0x40;
    const bool canFocus = CanBeFocused(1, FormObjectContexts().GetCurrentRow(fContext));
    if (canFocus) options |= 0x8000;
    if (s.font == kPasswordFontNumber) options |= 0x200;
    uint8_t vertical = 0, horizontal = 0;
    ExtrasByte(kExtrasVerticalScrollBar, &vertical);
    ExtrasByte(kExtrasHorizontalScrollBar, &horizontal);
    const int16_t barWidth = GetScrollBarWidth();
    // The view's rectangle takes in its bars, unlike the object's bounds: a width of 100 with a
    // bar 15 wide makes a view 115 wide.
    if (vertical) {
        options |= 0x80000 | 0x87;
        if (rightToLeft) options |= 0x20;
        rect.right = int16_t(rect.right + barWidth);
    } else if (2 * int32_t(Height(rect)) < 3 * int32_t(lineHeight)) {
        // Reached below one and a half lines: with a line height of 16, a height of 23 gives 46 <
        // 48, while 24 takes the other branch. Offset repeats this test after a resize, so the two
        // must stay alike.
        options |= 0x10;
    } else {
        options |= 0x80000 | 0x85;
    }
    // Has to come after the branches above, since it removes the 0x80000 that two of them set.
    if (horizontal) {
        options |= 0x98;
        options &= ~0x80000u;
        rect.bottom = int16_t(rect.bottom + barWidth);
    }
    if (!IsHidden()) options |= 0x40000;
    options |= 0x30000 | 0x400000;
    // Either reason alone sets this bit: the object cannot take the focus, or it can but is not
    // enterable.
    if (!canFocus || !viewEnterable) options |= 0x400;
    if (rightToLeft) options |= 0x100;
    // Comes last so that it overrides the choices above, including the bit just set for an object
    // that is not hidden.
    if (detached) {
        options |= 0x40;
        options &= ~0x40000u;
    }

    // Suspended from its creation, so the view does not draw with half of its attributes set.
    VFrameTextEdit* view = FormObjectContexts().NewEntryTextView(
        fContext, this, detached, options | kTextEditDrawingSuspended, rect);
    if (!view) return nullptr;
    view->SetLanguage(LanguageOfRecord(fRecord));
    view->SetFont(s.font, kTextEditScopeAll);
    view->SetFontSize(s.size, kTextEditScopeAll);
    view->SetBold((s.face & 1) != 0, kTextEditScopeAll);
    view->SetItalic((s.face & 2) != 0, kTextEditScopeAll);
    view->SetUnderline((s.face & 4) != 0, kTextEditScopeAll);
    ApplyLookColorsToView(this, view);
    int16_t code = s.justification;
    // Only the default code 0 is turned round for right-to-left text; an explicit justification is
    // kept.
    if (rightToLeft && code == 0) code = 9;
    view->SetAlignment(AlignmentFromCode(code), false);
    // The view holds a plain pointer to this object, so it must not outlive it. OnTextViewDrop
    // ignores drops from a view that is not the object's current fTextView.
    view->SetDropHandler(&VFormObject_Control::OnTextViewDrop, this);
    fWantsIdle = 1;
    // A view made while the object already has the focus must be given it here, as no focus change
    // will follow to do so.
    if (HasFocus()) {
        view->Focus(true);
        view->SetOption(kTextEditSelectionWhenInactive, true);
    }
    view->SetOption(kTextEditDrawingSuspended, false);
    return view;
}

// Without a current row, one detached view fills both pointers and gets no text here. Otherwise a
// view is made on the page and fRowView is left alone, so that ReleaseTextView can return to it.
void VFormObject_Control::AttachTextView() {
    if (RowSituation() == 2) {
        VFrameTextEdit* view = CreateTextView(true, nullptr);
        fTextView = view;
        fRowView = view;
        return;
    }
    fTextView = CreateTextView(false, nullptr);
    if (!fTextView) return;
    // Holds the drawing back until the end of the method, so text and alignment appear together.
    VNoDrawFrameTextEdit suspend(fTextView);
    VText text;
    int16_t code = GetJustification();
    // The justification is passed by address and may come back changed, so the alignment is set
    // after the text has been fetched.
    GetValueAsText(&text, &code, true);
    fTextView->SetText(text, false);
    fTextView->SetAlignment(AlignmentFromCode(code), false);
    HasValueChanged(true);
}

// One view goes per call. With views A and B in fTextView and fRowView, the first call deletes A
// and leaves B in both; the second deletes B and leaves both null. The equality test keeps a
// shared view from being deleted twice, and two null pointers pass harmlessly.
void VFormObject_Control::ReleaseTextView() {
    if (fTextView == fRowView) {
        delete fTextView;
        fTextView = nullptr;
        fRowView = nullptr;
        return;
    }
    delete fTextView;
    fTextView = fRowView;
}

// ---- values ----

void VFormObject_Control::ResetButtonValue(bool reset) {
    if (!IsActive()) return;
    const uint8_t kind = GetDisplayKind();
    // Only these kinds carry a value that is reset; the others return with their value untouched.
    switch (kind) {
    case 2:
    case 3:
    case 4:
    case 7:
    case 8:
    case 9:
    case 12:
    case 13:
    case 14:
    case 18:
    case 19:
    case 20:
    case 22:
    case 27:
    case 28:
    case 29:
        break;
    default:
        return;
    }
    // A reset overwrites whatever is there and enables the object again. Without it, only a value
    // of an unsuitable type is replaced.
    if (reset) {
        SetValueFromLong(0);
        SetDisabled(false);
        return;
    }
    ValueCell cell;
    // Starting as undefined means that a cell GetValue does not fill falls into the default case
    // and the object gets 0.
    Undefine(cell);
    GetValue(&cell, nullptr, false);
    switch (cell.fType) {
    case ValueKind::kReal:
    case ValueKind::kLongint:
    case ValueKind::kInteger64:
        return;
    case ValueKind::kBoolean:
        // These kinds may keep a Boolean. For the others that reach this point, kind 12 for
        // instance, a Boolean is replaced by the number 0.
        if (kind == 2 || kind == 3 || kind == 4 || kind == 7 || kind == 8 || kind == 9 ||
            kind == 18 || kind == 20 || kind == 28)
            return;
        break;
    default:
        break;
    }
    SetValueFromLong(0);
}

void VFormObject_Control::UpdateFromValue(bool applyDefaults) {
    if (applyDefaults) ApplyDefaultValue();
    // In a built-in dialog the softer form is used, so numbers already present survive.
    ResetButtonValue(!FormObjectContexts().IsBuiltInDialog(fContext));
    // The stored scroll position and the live bar go back to 0 together; setting one alone would
    // leave them disagreeing about which line is on top. Kind 1 is not touched here.
    if (ControlRef control = GetRecordControl()) {
        if (IsActive() && GetDisplayKind() == 0) {
            RecordAs<ActiveObjectRecord>(fRecord)->scrollPosition = 0;
            SetControl32BitValue(control, 0);
        } else if (IsField()) {
            RecordAs<FieldRecord>(fRecord)->scrollPosition = 0;
            SetControl32BitValue(control, 0);
        }
    }
    if (!IsActive()) return;
    // Kind 16 draws on both an array and hierarchical data and reloads both; the other kinds
    // listed need one of them.
    switch (GetDisplayKind()) {
    case 5:
    case 6:
    case 21:
    case 25:
    case 26:
        FormObjectContexts().ReloadArrayChoices(fRecord);
        break;
    case 16:
        FormObjectContexts().ReloadArrayChoices(fRecord);
        FormObjectContexts().ReloadHierarchicalData(fRecord);
        break;
    case 24:
        FormObjectContexts().ReloadHierarchicalData(fRecord);
        break;
    default:
        break;
    }
}

// ---- page ----

void VFormObject_Control::AttachToPage(bool) {
    ResetButtonValue(false);
    const int32_t situation = RowSituation();
    Rect bounds{0, 0, 0, 0};
    GetBoundsInWindow(&bounds, -1);
    // True means that the object belongs to the text view path, even if its view is merely put off
    // or could not be made. For fields, only false leads on to the separate scroll bar.
    auto attachOrDefer = [&] {
        if (!WantsTextView()) return false;
        if (IsHidden())
            fViewDeferred = 1;
        else
            AttachTextView();
        return true;
    };
    if (IsActive()) {
        switch (GetDisplayKind()) {
        case 1:
            if (situation != 2) fWantsIdle = 1;
            [[fallthrough]];
        case 0:
            attachOrDefer();
            break;
        case kDefaultButtonKind: {
            // A real button is made only outside list rows and in the theme look.
            if (situation != 0 || LookNumber() != kThemeLookNumber) break;
            WindowRef window = FormObjectContexts().GetWindowRef(fContext);
            if (!window) break;
            const uint8_t empty[1] = {0};
            // The record's reference is stored in the control, so code that is handed the control
            // can find the record.
            ControlRef control =
                NewControl(window, &bounds, empty, true, 0, 0, 1, kControlPushButtonProc,
                           long(ToRef32(reinterpret_cast<Handle>(fRecord))));
            if (!control) break;
            SetWindowDefaultButton(window, control);
            // The control is created visible and then hidden, without a redraw, when the object is
            // hidden.
            if (IsHidden()) SetControlVisibility(control, false, false);
            FormObjectContexts().InstallDefaultButtonDrawHandler(control, window);
            SetRecordControl(control);
            if (IsDisabled()) DisableControl(control);
            break;
        }
        case 21:
        case 26: {
            if (GetDisplayKind() == 26 && !IsTextEntryObject(fRecord)) break;
            ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(fRecord);
            Handle data = HandleFromRef(r->groupLink);
            // The link is cleared before the handle is disposed of, so the record does not name a
            // freed block at any moment. The live-handle test is needed because the link may be 0
            // or stale.
            r->groupLink = 0;
            if (IsLiveHandle(data)) DisposeHandle(data);
            fWantsIdle = 1;
            break;
        }
        case 16:
            if (situation != 2) FormObjectContexts().LayoutTabControl(fRecord);
            break;
        case 24:
            if (situation != 2) PlaceHierList(bounds, true);
            break;
        case 25:
        case 27:
            fWantsIdle = 1;
            break;
        default:
            break;
        }
        return;
    }
    if (!IsField()) return;
    FieldRecord* field = RecordAs<FieldRecord>(fRecord);
    // The table is marked whether or not the field gets a view, so this stands before the early
    // return.
    if (field->tableNumber != 0) FormObjectContexts().MarkEntryTable(fContext, field->tableNumber);
    // A field on the text view path needs no separate bar, and in list rows none is made.
    if (attachOrDefer() || situation != 0) return;
    AttachFieldScrollBar(bounds);
}

// A text field that asks for a vertical scroll bar gets a live one to the right of its bounds,
// its value and maximum from the field's text at its scroll position.
void VFormObject_Control::AttachFieldScrollBar(const Rect& bounds) {
    uint8_t vertical = 0;
    if (!ExtrasByte(kExtrasVerticalScrollBar, &vertical) || !vertical) return;
    Handle table = nullptr;
    int16_t number = 0;
    Handle buffer = nullptr;
    if (!GetFieldSource(&table, &number, &buffer) || !IsTextTypeField(table, number)) return;
    WindowRef window = FormObjectContexts().GetWindowRef(fContext);
    if (!window) return;
    TextSettings s;
    if (!GetTextSettings(&s)) return;
    int32_t value = 0, maximum = 0;
    VText text;
    int16_t code = s.justification;
    GetValueAsText(&text, &code, true);
    // The text is measured as Mac characters in a handle of its own. It is locked because the call
    // receives a bare pointer into it, which would go stale if the block moved; it is then
    // disposed of here.
    if (Handle bytes = text.NewHandleCopy(kCharSetMac, false)) {
        HLock(bytes);
        FormObjectContexts().ComputeTextScrollValues(
            reinterpret_cast<const uint8_t*>(*bytes), GetHandleSize(bytes), bounds, s.font, s.size,
            s.face, RecordAs<FieldRecord>(fRecord)->scrollPosition, &value, &maximum);
        HUnlock(bytes);
        DisposeHandle(bytes);
    } else {
        return;
    }
    // The bar stands outside the bounds, beginning at their right edge: with right 200 and a width
    // of 15 it covers 200 to 215. Offset relies on this place when the object is resized.
    const Rect barRect{bounds.top, bounds.right, bounds.bottom,
                       int16_t(bounds.right + GetScrollBarWidth())};
    // NewControl takes 16-bit values. The maximum is limited first because the value is then held
    // within it: a maximum of 40000 with a value of 35000 makes both 32767.
    const int16_t max16 = int16_t(std::clamp<int32_t>(maximum, 0, INT16_MAX));
    const int16_t value16 = int16_t(std::clamp<int32_t>(value, 0, max16));
    ControlRef bar =
        NewControl(window, &barRect, nullptr, true, value16, 0, max16, GetScrollBarDefinition(),
                   long(ToRef32(reinterpret_cast<Handle>(fRecord))));
    if (!bar) return;
    // Recording the bar lets GetRecordControl find it for drawing, wheel scrolling and
    // DetachFromPage.
    SetRecordControl(bar);
    SetControlAction(bar, FormObjectContexts().GetLiveScrollActionProc());
    fWantsIdle = 1;
}

// The kind and the row situation must still be those AttachToPage saw, since they select what is
// released. The text view goes last, for each kind of object.
void VFormObject_Control::DetachFromPage(bool) {
    const int32_t situation = RowSituation();
    if (IsActive()) {
        const uint8_t kind = GetDisplayKind();
        if ((kind == 0 || kind == 1) && situation != 2) {
            if (ControlRef control = GetRecordControl()) DisposeControl(control);
            // Done even when no valid control was found, so that a stale reference does not stay
            // in the record.
            SetRecordControl(nullptr);
        } else if (kind == kDefaultButtonKind && situation == 0) {
            // This button carries a property block and an offscreen world, which a plain
            // DisposeControl would leave behind.
            DisposeDefaultButtonControl(GetRecordControl());
            SetRecordControl(nullptr);
        } else if ((kind == 16 || kind == 24) && situation != 2) {
            // The list lets go of the record first, while the record is still complete.
            ReleaseHierList();
            if (ControlRef control = GetRecordControl()) DisposeControl(control);
            SetRecordControl(nullptr);
        }
    } else if (IsField() && situation != 2) {
        uint8_t vertical = 0;
        if (ExtrasByte(kExtrasVerticalScrollBar, &vertical) && vertical) {
            if (ControlRef control = GetRecordControl()) DisposeControl(control);
            SetRecordControl(nullptr);
        }
    }
    ReleaseTextView();
}

// An existing view just has its option switched. The rest makes a view that AttachToPage put off,
// once the object is shown and on the current page. fViewDeferred stays set: a view that exists
// returns early, and if making it failed the next showing tries again.
void VFormObject_Control::ApplyVisibility(bool hidden, void*) {
    if (ControlRef control = GetRecordControl()) SetControlVisibility(control, !hidden, false);
    if (fTextView) {
        VNoDrawFrameTextEdit suspend(fTextView);
        fTextView->SetOption(kTextEditVisible, !hidden);
        return;
    }
    if (!fViewDeferred || hidden || !IsOnCurrentPage()) return;
    const bool fieldOrEntry = IsField() || (IsActive() && GetDisplayKind() <= 1);
    if (!fieldOrEntry || !WantsTextView()) return;
    // The hidden flag is raised while the view is made and then put back as it was; a flag that
    // was already set stays set. The view's visibility is switched on explicitly afterwards.
    const bool wasHidden = ((*fRecord)->flags & kFormRecordHiddenFlag) != 0;
    (*fRecord)->flags |= kFormRecordHiddenFlag;
    AttachTextView();
    if (!wasHidden) (*fRecord)->flags &= uint8_t(~kFormRecordHiddenFlag);
    if (!fTextView) return;
    fTextView->SetOption(kTextEditVisible, true);
    // Kind 1 is left out, so its view keeps the read-only state it was created with.
    if (IsField() || GetDisplayKind() == 0) fTextView->SetOption(kTextEditReadOnly, false);
}

// Works with differences, because the text record, view and control each have rectangles of their
// own. From left 10, top 10, right 110, bottom 30 to left 15, top 20, right 135, bottom 60, dh is
// 5, dv 10, dH 20 and dW 20.
void VFormObject_Control::Offset(const Rect& oldRect, const Rect& newRect) {
    const int16_t dh = int16_t(newRect.left - oldRect.left);
    const int16_t dv = int16_t(newRect.top - oldRect.top);
    const int16_t dH = int16_t(Height(newRect) - Height(oldRect));
    const int16_t dW = int16_t((newRect.right - newRect.left) - (oldRect.right - oldRect.left));
    ControlRef control = GetRecordControl();

    if (fTextRecord && *fTextRecord) {
        TERec& te = **fTextRecord;
        OffsetRect(&te.destRect, dh, dv);
        OffsetRect(&te.viewRect, dh, dv);
        te.destRect.bottom = int16_t(te.destRect.bottom + dH);
        te.destRect.right = int16_t(te.destRect.right + dW);
        te.viewRect.bottom = int16_t(te.viewRect.bottom + dH);
        te.viewRect.right = int16_t(te.viewRect.right + dW);
        // Breaks the lines anew for the changed width, so it must run before nLines is read. It
        // can move memory, which is why the code below goes through the handle again and no longer
        // uses te.
        TECalText(fTextRecord);
        if (IsField() && control) {
            // A damaged record's font can leave a line height of 0: it counts as 1.
            const int32_t lineHeight = std::max<int32_t>((*fTextRecord)->lineHeight, 1);
            const int32_t visible = Height((*fTextRecord)->viewRect) / lineHeight;
            FieldRecord* field = RecordAs<FieldRecord>(fRecord);
            // The number of lines that can be scrolled away, 0 when all of them fit.
            const int32_t limit = std::max<int32_t>((*fTextRecord)->nLines - visible, 0);
            // The scroll position is in pixels, a whole number of lines.
            const int32_t moved = field->scrollPosition / lineHeight + dH / lineHeight;
            field->scrollPosition = int16_t(
                std::clamp<int32_t>(std::clamp(moved, 0, limit) * lineHeight, 0, INT16_MAX));
        }
    }

    // The detached row view is skipped, since it does not sit at the object's place on the page.
    if (fTextView && fTextView != fRowView) {
        VNoDrawFrameTextEdit suspend(fTextView);
        const VRect frame(*fTextView);
        // Moved from its own frame and not set to newRect, because the frame may include scroll
        // bars that the object's rectangle lacks.
        fTextView->SetPosition(frame.GetLeft() + dh, frame.GetTop() + dv, false);
        const bool resized = dH != 0 || dW != 0;
        if (resized) fTextView->SetSize(frame.GetWidth() + dW, frame.GetHeight() + dH, false);
        uint8_t vertical = 0, horizontal = 0;
        ExtrasByte(kExtrasVerticalScrollBar, &vertical);
        ExtrasByte(kExtrasHorizontalScrollBar, &horizontal);
        const bool entryKind = IsField() || (IsActive() && GetDisplayKind() <= 1);
        // With a scroll bar, the bar decided the mode when the view was made; without one, a new
        // height can turn a single line into several or back.
        if (resized && entryKind && !vertical && !horizontal) {
            // Read before the options change, since both branches overwrite it.
            const bool wasSingle = fTextView->GetOption(kTextEditAutoScrollHorizontal) != 0;
            if (2 * int32_t(Height(newRect)) < 3 * int32_t(MeasureLineHeight())) {
                fTextView->SetOption(kTextEditWordWrap, false);
                fTextView->SetOption(kTextEditMultiLine, false);
                fTextView->SetOption(kTextEditAutoScrollHorizontal, true);
            } else {
                fTextView->SetOption(kTextEditWordWrap, true);
                fTextView->SetOption(kTextEditMultiLine, true);
                fTextView->SetOption(kTextEditAutoScrollVertical, true);
                fTextView->SetOption(kTextEditAutoScrollHorizontal, false);
                // The text is set again only on the way from one line to several. With the focus
                // it is left alone, as the stored value would replace what is in the view being
                // edited.
                if (wasSingle && !HasFocus()) {
                    VText text;
                    int16_t code = GetJustification();
                    GetValueAsText(&text, &code, true);
                    fTextView->SetText(text, false);
                }
            }
        }
    }

    if (control) {
        Rect r{0, 0, 0, 0};
        GetControlBounds(control, &r);
        if (IsActive() && GetDisplayKind() == kDefaultButtonKind) {
            // The button covers the object, so it takes over the move and both size changes.
            OffsetRect(&r, dh, dv);
            r.bottom = int16_t(r.bottom + dH);
            r.right = int16_t(r.right + dW);
            SetControlBounds(control, &r);
        } else if (IsField() || (IsActive() && GetDisplayKind() <= 1)) {
            // The bar hangs on the right edge, so it moves by dh + dW, keeps its width and follows
            // the height. In the example above it moves 25 to the right.
            OffsetRect(&r, int16_t(dh + dW), dv);
            r.bottom = int16_t(r.bottom + dH);
            SetControlBounds(control, &r);
        }
    }
    if (IsActive() && GetDisplayKind() == 16 && IsOnCurrentPage())
        FormObjectContexts().LayoutTabControl(fRecord);
    // With keep false the list is just laid out again, and the link stored in the record stays as
    // it is.
    if (IsActive() && GetDisplayKind() == 24 && IsOnCurrentPage()) PlaceHierList(newRect, false);
}

// The mouse wheel (kind 39, the delta in the message) over a text object that shows its scroll
// bar scrolls its text, and over a drop-down list it steps the list's choice; with Shift it is
// a sideways wheel, which neither takes.
bool VFormObject_Control::HandleEvent(const EventRecord& event) {
    constexpr uint16_t kMouseWheelKind = 39;
    constexpr uint8_t kDropDownListKind = 26;
    if (event.what != kMouseWheelKind || (event.modifiers & shiftKey)) return false;
    if (IsActive() && GetDisplayKind() == kDropDownListKind) {
        // The wheel steps the list's current element, then counts as a click.
        FormObjectContexts().StepDropDownByWheel(fRecord, int32_t(event.message));
        RunActionAndClickEvent(4);
        return true;
    }
    // False hands the event back as not taken, for objects that do not scroll text as well as for
    // those without a live bar.
    if (!IsField() && !(IsActive() && GetDisplayKind() <= 1)) return false;
    ControlRef control = GetRecordControl();
    if (!control) return false;
    FormObjectContexts().ScrollTextAreaByWheel(this, int32_t(event.message), control);
    return true;
}
