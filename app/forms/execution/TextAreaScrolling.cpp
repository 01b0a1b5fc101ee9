/*
 * Scrolls the text of fields and text variables, either through the TextEdit record of an object
 * being edited or by measuring and redrawing the object when it has none. The scroll position
 * lives in the object's form record as a pixel offset, while scroll bars count in lines, so the
 * scrolling routines convert by the line height and then update offset, pixels and control
 * together. A bar's action procedure receives its data through a block that is published in a
 * file-level state only while the mouse is tracked. The same state holds a list of native controls
 * for each window. Further routines turn a value into the text an entry starts with and draw combo
 * boxes.
 */
#include "forms/execution/TextAreaScrolling.h"

#include <kzmac/Fonts.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QuickDraw.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>

#include "forms/definitions/ControlObjectDrawing.h"
#include "forms/execution/EntryFilterCore.h"
#include "forms/execution/FormObjectClip.h"
#include "forms/execution/VFormContext.h"
#include "forms/execution/saisierec.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "forms/objects/VFormObject_Control.h"
#include "language/ArrayElements.h"
#include "language/Integer64.h"
#include "language/NumberTexts.h"
#include "language/ValueConversions.h"
#include "storage/Tables.h"
#include "toolbox/core/DateRecord.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/VUniString.h"

namespace {

// Bottom edge given to a text record's destination rectangle on an absolute scroll. TextEdit wraps
// lines by the rectangle's width, so a deep bottom does not change the line breaks.
constexpr int16_t kDestinationBottom = 20000;
constexpr int32_t kBandMargin = 2;
constexpr int32_t kLongDateSlots = 8;
constexpr int32_t kLongDateFormat = 7;
constexpr int32_t kShortDateFormat = 4;
constexpr int32_t kEntryTimeFormat = 1;
constexpr int32_t kMaxEntryText = 32767;

// Resets only the kind and the filler; the value union keeps its old bytes, so nothing may be read
// from it while the kind is kUndefined. ScalarEntryText answers false for such a cell, which gives
// an empty entry text.
void Undefine(ValueCell& cell) {
    cell.fType = ValueKind::kUndefined;
    cell.fFiller = 0;
}

// QuickDraw coordinates and control values are 16 bits wide. A plain cast would wrap 40000 to
// -25536 and turn a long scroll around; here it becomes 32767.
int16_t Clamp16(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

bool IsFieldRecord(FormRecordHandle r) {
    return r && *r && (*r)->type == kFieldRecordType;
}
bool IsActiveRecord(FormRecordHandle r) {
    return r && *r && (*r)->type == kActiveObjectRecordType;
}

// Fields and variables of display kinds 0 and 1: the objects whose text scrolls.
bool IsTextAreaObject(VFormObject* object) {
    if (!object) return false;
    FormRecordHandle r = object->GetRecord();
    if (IsFieldRecord(r)) return true;
    if (!IsActiveRecord(r)) return false;
    const uint8_t kind = RecordAs<ActiveObjectRecord>(r)->displayKind;
    return kind == 0 || kind == 1;
}

struct ObjectFont {
    int16_t font = 0;
    int16_t size = 0;
    uint8_t face = 0;
};
// An object that is neither a field nor an active object gets zeros, and font 0 is the system font
// that FontNumberOf resolves.
ObjectFont FontOf(VFormObject* object) {
    FormRecordHandle r = object ? object->GetRecord() : nullptr;
    if (IsFieldRecord(r)) {
        const auto* f = RecordAs<FieldRecord>(r);
        return {f->fontNumber, f->fontSize, f->face};
    }
    if (IsActiveRecord(r)) {
        const auto* a = RecordAs<ActiveObjectRecord>(r);
        return {a->fontNumber, a->fontSize, a->face};
    }
    return {};
}

// Replaces the two placeholder numbers for the system and application fonts by the real font
// numbers, so that measuring uses the font that is actually drawn.
int16_t FontNumberOf(int16_t font) {
    if (font == systemFont) return GetSysFont();
    if (font == applFont) return GetAppFont();
    return font;
}

// Answers null for an object that is no control, has no record or has an empty handle, so callers
// may dereference a non-null answer twice without another test.
TEHandle TextRecordOf(VFormObject* object) {
    auto* control = dynamic_cast<VFormObject_Control*>(object);
    TEHandle te = control ? control->GetTextRecord() : nullptr;
    return te && *te ? te : nullptr;
}

// The form context's own window comes first, the window of its record context second. Without a
// form context the answer is null and callers do not scroll.
WindowRef WindowOf(VFormObject* object) {
    VFormContext* context = object ? VFormContext::FromObject(object->GetFormContext()) : nullptr;
    if (!context) return nullptr;
    if (WindowRef window = context->GetWindowRef()) return window;
    saisierec* record = context->GetRecordContext();
    return record ? record->window : nullptr;
}

// The object's text when it is displayed: a field's value, a variable's text value.
std::vector<uint8_t> DisplayedTextOf(VFormObject* object) {
    std::vector<uint8_t> bytes;
    FormRecordHandle r = object->GetRecord();
    // A variable holding something other than text counts as empty and therefore measures as 0
    // lines.
    if (IsActiveRecord(r) && object->GetValueKind() != ValueKind::kText) return bytes;
    if (!IsFieldRecord(r) && !IsActiveRecord(r)) return bytes;
    VText text;
    int16_t justification = 0;
    object->GetValueAsText(&text, &justification, true);
    // The handle is a new copy that belongs to this function. Its bytes go into the vector and it
    // is disposed before returning, so callers own no Toolbox memory.
    if (Handle h = text.NewHandleCopy(kCharSetMac, false)) {
        if (*h)
            bytes.assign(reinterpret_cast<uint8_t*>(*h),
                         reinterpret_cast<uint8_t*>(*h) + GetHandleSize(h));
        DisposeHandle(h);
    }
    return bytes;
}

// Erases the record's view in the object's colours and draws its text again.
void RedrawTextRecord(VFormObject* object, TEHandle te) {
    FormObjectClip clip(object, false);
    RGBColor fore{}, back{};
    GetForeColor(&fore);
    GetBackColor(&back);
    // The object's colours must be set before EraseRect, which fills with the current background
    // colour. The port's previous colours are put back at the end.
    object->ApplyStoredColors(false);
    // The rectangle is copied because the text record is a relocatable block, and a pointer into
    // it could go stale while the text is being drawn.
    const Rect view = (*te)->viewRect;
    EraseRect(&view);
    TEUpdate(&view, te);
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

// Moves the record's text by dv pixels (positive: down) and draws it again.
void ScrollTextRecordBy(VFormObject* object, TEHandle te, int32_t dv) {
    // Shifts only the destination rectangle; the view rectangle stays, so the same area shows
    // other lines. The stored scroll offset is not touched here and has to be set by the caller.
    if (dv == 0) return;
    OffsetRect(&(*te)->destRect, 0, Clamp16(dv));
    RedrawTextRecord(object, te);
}

// Draws the object within the rectangle (window coordinates) of its visible bounds.
void RedrawObjectWithin(VFormObject* object, const Rect* within) {
    FormObjectClip clip(object, false);
    Rect area = clip.GetBounds();
    // An empty intersection ends the call before anything is drawn. A null rectangle means the
    // whole visible bounds.
    if (within && !SectRect(&area, within, &area)) return;
    ClipRect(&area);
    object->Draw(nullptr, false);
}

// The block a text-area scroll bar's action procedure reads while the bar is tracked.
struct TextAreaTracking {
    int16_t lineHeight = 1;
    Rect rect{0, 0, 0, 0};
    bool hasTextRecord = false;
    VFormObject* object = nullptr;
    int32_t pageLines = 0;
    int32_t maximum = 0;
};

// Formats a scalar value as entry text (Mac bytes).
bool ScalarEntryText(const ValueCell& cell, int32_t dateFormat, std::vector<uint8_t>* out) {
    uint8_t text[256];
    text[0] = 0;
    switch (cell.fType) {
    case ValueKind::kReal: {
        const double x = cell.uValue.fReal;
        RealToText(&x, text);
        break;
    }
    case ValueKind::kInteger:
        NumberToPString(cell.uValue.fInteger, text);
        break;
    case ValueKind::kLongint:
        NumberToPString(cell.uValue.fLongint, text);
        break;
    case ValueKind::kTime:
        TimeToText(cell.uValue.fTime, text, kEntryTimeFormat);
        break;
    case ValueKind::kBoolean:
        BooleanToText(cell.uValue.fBoolean != 0, text);
        break;
    case ValueKind::kDate: {
        const DateRecord date{cell.uValue.fDate.fDay, cell.uValue.fDate.fMonth,
                              cell.uValue.fDate.fYear};
        DateToText(date, text, dateFormat);
        break;
    }
    case ValueKind::kString: {
        const int32_t n = std::clamp<int32_t>(cell.uValue.fString.fString[0], 0, 255);
        out->assign(cell.uValue.fString.fString + 1, cell.uValue.fString.fString + 1 + n);
        return true;
    }
    case ValueKind::kStringField: {
        const uint8_t* s = cell.uValue.fStringField.fString;
        const int32_t n = std::min<int32_t>(s[0], kStringFieldMax);
        out->assign(s + 1, s + 1 + n);
        return true;
    }
    case ValueKind::kText: {
        Handle h = cell.uValue.fText.fHandle.get();
        if (h && *h) {
            // Caps the text at 32767 bytes, the most a TextEdit record can hold with its 16-bit
            // length.
            const int32_t n = std::min<int32_t>(int32_t(GetHandleSize(h)), kMaxEntryText);
            out->assign(reinterpret_cast<uint8_t*>(*h), reinterpret_cast<uint8_t*>(*h) + n);
        }
        return true;
    }
    case ValueKind::kInteger64: {
        const CellInteger64 v = cell.uValue.fInteger64;
        Int64ToText(&v, text);
        break;
    }
    default:
        return false;
    }
    out->assign(text + 1, text + 1 + text[0]);
    return true;
}

bool IsEntryArrayKind(ValueKind kind) {
    switch (kind) {
    case ValueKind::kArrayReal:
    case ValueKind::kArrayInteger:
    case ValueKind::kArrayLongint:
    case ValueKind::kArrayDate:
    case ValueKind::kArrayText:
    case ValueKind::kArrayString:
    case ValueKind::kArrayInteger64:
        return true;
    default:
        return false;
    }
}

// The value's entry text: scalars by their kind, arrays by their current element when it lies
// in 0 .. count (else nothing).
std::vector<uint8_t> EntryTextOfValue(const ValueCell& value, int32_t dateFormat) {
    std::vector<uint8_t> bytes;
    if (IsEntryArrayKind(value.fType)) {
        const CellArray& a = value.uValue.fArray;
        // Element 0 is allowed, so an array of 5 elements accepts a current element from 0 to 5;
        // -1 or 6 gives an empty text.
        if (a.fCurrent < 0 || a.fCurrent > a.fNbElements) return bytes;
        ValueCell element;
        Undefine(element);
        GetArrayElement(value, a.fCurrent, -1, false, &element);
        ScalarEntryText(element, dateFormat, &bytes);
        return bytes;
    }
    ScalarEntryText(value, dateFormat, &bytes);
    return bytes;
}

void EmptyTextRecord(TEHandle te) {
    TESetText("", 0, te);
    TECalText(te);
    TESetSelect(0, 0, te);
}

// The object's entry filter text (a length-byte string in its extended properties).
void FilterTextOf(VFormObject* object, Str255 out) {
    controlsupport::EntryFilterTextOf(object ? object->GetExtendedProperties(false) : nullptr, out);
}

// The entry refers to the control without owning it: removing entries never disposes a control,
// and a control may be disposed while its entry remains. RedrawObjectControls therefore checks
// each handle before use.
struct ObjectControlEntry {
    ControlRef control;
    int16_t objectNumber;
    uint8_t flags;
};

// The block of the scroll bar tracked now (null: none), and each form window's native controls.
struct TextAreaState {
    TextAreaTracking* tracking = nullptr;
    std::map<WindowRef, std::vector<ObjectControlEntry>> controls;
};
TextAreaState gTextAreas;

std::map<WindowRef, std::vector<ObjectControlEntry>>& ControlLists() {
    return gTextAreas.controls;
}

} // namespace

// ---- measuring ----

int32_t CountTextLines(const uint8_t* text, int32_t length, const Rect& rect, int16_t font,
                       int16_t size, int16_t face, int16_t* lineHeight) {
    // Set from the font before the early returns, so that a caller gets a line height even for
    // empty text. Once a record has been laid out, its own line height replaces this one.
    if (lineHeight) *lineHeight = controlsupport::LineHeightOf(FontNumberOf(font), size, face);
    if (!text || length <= 0) return 0;
    TEHandle te = TENew(&rect, &rect);
    if (!te || !*te) return 0;
    controlsupport::RemeasureTextRecord(te, FontNumberOf(font), size, uint8_t(face));
    TESetText(text, std::min(length, kMaxEntryText), te);
    TECalText(te);
    const int32_t lines = (*te)->nLines;
    if (lineHeight) *lineHeight = std::max<int16_t>((*te)->lineHeight, 1);
    TEDispose(te);
    return lines;
}

// Converts a pixel scroll position to scroll bar values in lines. With 20 lines of 12 pixels in a
// rectangle 120 pixels high, 10 lines show and the maximum is 20 - 10 + 1 = 11; a scroll of 30
// pixels gives the value 2. Negative scrolls count as 0, and values beyond the maximum are cut to
// it.
void ComputeTextScrollValues(const uint8_t* text, int32_t length, const Rect& rect, int16_t font,
                             int16_t size, int16_t face, int32_t scroll, int32_t* value,
                             int32_t* maximum) {
    int16_t lineHeight = 1;
    const int32_t lines = CountTextLines(text, length, rect, font, size, face, &lineHeight);
    lineHeight = std::max<int16_t>(lineHeight, 1);
    const int32_t shown = (rect.bottom - rect.top) / lineHeight;
    const int32_t max = lines == 0 ? 0 : std::max<int32_t>(lines - shown + 1, 0);
    if (maximum) *maximum = max;
    if (value) *value = std::clamp<int32_t>(std::max(scroll, 0) / lineHeight, 0, max);
}

// An object being edited is measured from its live text record, any other from its displayed text
// laid out anew. For an object whose text does not scroll the answer is false, with an empty
// rectangle, line height 0 and maximum 0; callers that divide by the height raise it to 1 first.
bool GetTextAreaScrollInfo(VFormObject* object, Rect* rect, int16_t* lineHeight, int32_t* maximum,
                           bool* hasTextRecord) {
    Rect r{0, 0, 0, 0};
    int16_t height = 1;
    int32_t max = 0;
    TEHandle te = IsTextAreaObject(object) ? TextRecordOf(object) : nullptr;
    const bool known = IsTextAreaObject(object);
    if (known) {
        object->GetBoundsInWindow(&r, -1);
        if (te) {
            height = std::max<int16_t>((*te)->lineHeight, 1);
            const int32_t shown = ((*te)->viewRect.bottom - (*te)->viewRect.top) / height;
            max = std::max<int32_t>((*te)->nLines - shown, 0);
        } else {
            const ObjectFont f = FontOf(object);
            const std::vector<uint8_t> text = DisplayedTextOf(object);
            const int32_t lines = CountTextLines(text.data(), int32_t(text.size()), r, f.font,
                                                 f.size, f.face, &height);
            height = std::max<int16_t>(height, 1);
            const int32_t shown = (r.bottom - r.top) / height;
            max = lines == 0 ? 0 : std::max<int32_t>(lines - shown + 1, 0);
        }
    }
    if (rect) *rect = r;
    if (lineHeight) *lineHeight = known ? height : 0;
    if (maximum) *maximum = max;
    if (hasTextRecord) *hasTextRecord = te != nullptr;
    return known;
}

// ---- the offset ----

int16_t GetTextAreaScrollOffset(VFormObject* object) {
    FormRecordHandle r = object ? object->GetRecord() : nullptr;
    if (IsFieldRecord(r)) return RecordAs<FieldRecord>(r)->scrollPosition;
    if (IsActiveRecord(r)) return RecordAs<ActiveObjectRecord>(r)->scrollPosition;
    return 0;
}

void SetTextAreaScrollOffset(VFormObject* object, int32_t offset) {
    FormRecordHandle r = object ? object->GetRecord() : nullptr;
    const int16_t value = int16_t(std::clamp<int32_t>(offset, 0, INT16_MAX));
    if (IsFieldRecord(r)) RecordAs<FieldRecord>(r)->scrollPosition = value;
    if (IsActiveRecord(r)) RecordAs<ActiveObjectRecord>(r)->scrollPosition = value;
}

// ---- scrolling ----

void ScrollTextAreaTo(VFormObject* object, const Rect&, int16_t lineHeight, int32_t line,
                      bool hasTextRecord) {
    if (!IsTextAreaObject(object)) return;
    lineHeight = std::max<int16_t>(lineHeight, 1);
    SetTextAreaScrollOffset(object, std::max(line, 0) * lineHeight);
    // Read back because the setter may have limited it; the text record must follow the stored
    // offset, not the requested one.
    const int32_t offset = GetTextAreaScrollOffset(object);
    TEHandle te = hasTextRecord ? TextRecordOf(object) : nullptr;
    if (!te) {
        RedrawObjectWithin(object, nullptr);
        return;
    }
    TERec& record = **te;
    record.destRect.top = Clamp16(record.viewRect.top - offset);
    record.destRect.bottom = kDestinationBottom;
    TECalText(te);
    RedrawTextRecord(object, te);
}

// Scrolls an object without a text record by moving the pixels already on screen and drawing only
// the strip that came free. Positive lines move the picture down, towards the start of the text.
// The caller has stored the new offset before this call.
void ScrollTextAreaBy(int32_t lines, VFormObject* object, const Rect& rect, int16_t lineHeight) {
    if (lines == 0 || !object) return;
    const int32_t dv = lines * std::max<int16_t>(lineHeight, 1);
    WindowRef window = WindowOf(object);
    if (!window) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
    if (RgnHandle uncovered = NewRgn()) {
        // ScrollRect works in the current port, hence the switch to the window's port around it.
        // The uncovered region is thrown away because the strip to redraw is computed below.
        ScrollRect(&rect, 0, Clamp16(dv), uncovered);
        DisposeRgn(uncovered);
    }
    SetPort(saved);
    // The strip is the scrolled distance plus 2 pixels. One line of 12 pixels in a rectangle from
    // 100 to 200 redraws 100 to 114 when moving down and 186 to 200 when moving up. The minimum
    // and maximum keep the strip inside the rectangle on a large scroll.
    const int32_t band = std::abs(dv) + kBandMargin;
    Rect strip = rect;
    if (dv > 0)
        strip.bottom = Clamp16(std::min<int32_t>(rect.bottom, rect.top + band));
    else
        strip.top = Clamp16(std::max<int32_t>(rect.top, rect.bottom - band));
    Rect visible{0, 0, 0, 0};
    if (VFormContext* context = VFormContext::FromObject(object->GetFormContext()))
        context->GetOriginInWindow(&visible, true);
    if (!SectRect(&strip, &visible, &strip)) return;
    RedrawObjectWithin(object, &strip);
}

// Called repeatedly by the Control Manager while the mouse is held. Each call derives the current
// line from the stored offset, so successive steps build on one another; offset, picture and
// control value change together.
void TextAreaScrollAction(ControlRef control, ControlPartCode part) {
    TextAreaTracking* t = gTextAreas.tracking;
    // The control's reference must be the address of the block being tracked; a call for another
    // control, or outside tracking, does nothing.
    if (!t || !control || GetControlReference(control) != reinterpret_cast<long>(t)) return;
    const int32_t height = std::max<int16_t>(t->lineHeight, 1);
    const int32_t line = GetTextAreaScrollOffset(t->object) / height;
    TEHandle te = t->hasTextRecord ? TextRecordOf(t->object) : nullptr;
    switch (part) {
    case kControlUpButtonPart:
        if (line <= 0) return;
        SetTextAreaScrollOffset(t->object, (line - 1) * height);
        if (te)
            ScrollTextRecordBy(t->object, te, height);
        else
            ScrollTextAreaBy(1, t->object, t->rect, t->lineHeight);
        SetControlValue(control, Clamp16(line - 1));
        return;
    case kControlDownButtonPart:
        if (line >= t->maximum) return;
        SetTextAreaScrollOffset(t->object, (line + 1) * height);
        if (te)
            ScrollTextRecordBy(t->object, te, -height);
        else
            ScrollTextAreaBy(-1, t->object, t->rect, t->lineHeight);
        SetControlValue(control, Clamp16(line + 1));
        return;
    case kControlPageUpPart:
    case kControlPageDownPart: {
        const int32_t target = part == kControlPageUpPart
                                   ? std::max(line - t->pageLines, 0)
                                   : std::min(line + t->pageLines, t->maximum);
        ScrollTextAreaTo(t->object, t->rect, t->lineHeight, target, t->hasTextRecord);
        SetControlValue(control, Clamp16(target));
        return;
    }
    // While the indicator is dragged the control already carries the new value, so it is read as
    // the target line and not set again.
    case kControlIndicatorPart:
        ScrollTextAreaTo(t->object, t->rect, t->lineHeight, GetControlValue(control),
                         t->hasTextRecord);
        return;
    default:
        return;
    }
}

ControlActionUPP GetTextAreaScrollAction() {
    static const ControlActionUPP action = &TextAreaScrollAction;
    return action;
}

void TrackTextAreaScrollBar(VFormObject* object, const EventRecord& mouseDown, ControlRef control) {
    if (!control || !IsValidControlHandle(control) || !IsTextAreaObject(object)) return;
    TextAreaTracking block;
    block.object = object;
    GetTextAreaScrollInfo(object, &block.rect, &block.lineHeight, &block.maximum,
                          &block.hasTextRecord);
    block.lineHeight = std::max<int16_t>(block.lineHeight, 1);
    block.pageLines = (block.rect.bottom - block.rect.top) / block.lineHeight;
    Point local = mouseDown.where;
    if (WindowRef window = GetControlOwner(control)) {
        GrafPtr saved = nullptr;
        GetPort(&saved);
        SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
        // The event gives the mouse in global coordinates and the control needs the window's local
        // ones. GlobalToLocal converts by the current port, so the window's port has to be set
        // first.
        GlobalToLocal(&local);
        SetPort(saved);
    }
    // The control's reference and the published block are both saved and put back after the click.
    // The block is a local variable, so neither may point to it once this function returns;
    // restoring the outer block also lets trackings nest.
    const long kept = GetControlReference(control);
    TextAreaTracking* outer = gTextAreas.tracking;
    gTextAreas.tracking = &block;
    SetControlReference(control, reinterpret_cast<long>(&block));
    HandleControlClick(control, local, mouseDown.modifiers, GetTextAreaScrollAction());
    SetControlReference(control, kept);
    gTextAreas.tracking = outer;
}

// A positive delta scrolls towards the start. With value 5 and delta 3 the bar goes to 2 and the
// text moves down 3 lines.
void ScrollTextAreaByWheel(VFormObject* object, int32_t delta, ControlRef control) {
    if (!control || !IsValidControlHandle(control) || !IsTextAreaObject(object)) return;
    Rect rect;
    int16_t lineHeight = 1;
    int32_t maximum = 0;
    bool hasTextRecord = false;
    GetTextAreaScrollInfo(object, &rect, &lineHeight, &maximum, &hasTextRecord);
    lineHeight = std::max<int16_t>(lineHeight, 1);
    const int32_t value = GetControlValue(control);
    const int32_t minimum = GetControl32BitMinimum(control);
    const int32_t top = GetControl32BitMaximum(control);
    int32_t target = value - delta;
    int32_t step = delta;
    // At an end the step shrinks to the lines that are left. Value 2 with delta 3 gives target 0
    // and step 2; value 8 with delta -5 and a maximum of 10 gives target 10 and step -2. At the
    // end already, the step is 0 and nothing is redrawn.
    if (target <= minimum) {
        target = 0;
        step = value;
    } else if (target >= top) {
        target = top;
        step = value - top;
    }
    if (step == 0) return;
    const int32_t line = GetTextAreaScrollOffset(object) / lineHeight;
    SetTextAreaScrollOffset(object, (line - step) * lineHeight);
    if (TEHandle te = hasTextRecord ? TextRecordOf(object) : nullptr)
        ScrollTextRecordBy(object, te, step * lineHeight);
    else
        ScrollTextAreaBy(step, object, rect, lineHeight);
    SetControlValue(control, Clamp16(target));
}

// Takes the position from the text record, which TextEdit may have scrolled by itself during
// typing, and carries it to the bar and then to the object's stored offset.
void SyncTextAreaScrollBar(TEHandle text, ControlRef control, VFormObject* object) {
    if (!text || !*text || !control || !IsValidControlHandle(control)) return;
    const TERec& r = **text;
    const int32_t height = std::max<int16_t>(r.lineHeight, 1);
    const int32_t shown = (r.viewRect.bottom - r.viewRect.top) / height;
    // The maximum has to be set before the value, because the control limits a value to its
    // current range. The offset is then taken from the control, so it follows the limited value.
    SetControl32BitMaximum(control, std::max<int32_t>(r.nLines - shown + 1, 0));
    SetControlValue(control, Clamp16((r.viewRect.top - r.destRect.top) / height));
    SetTextAreaScrollOffset(object, GetControlValue(control) * height);
}

void SyncFocusedTextScrollBar(saisierec* context) {
    if (!context) return;
    auto* object = dynamic_cast<VFormObject_Control*>(
        context->focusObject && *context->focusObject
            ? FromRef32As<VFormObject>((*context->focusObject)->runtimeObject)
            : nullptr);
    if (!object) return;
    TEHandle te = TextRecordOf(object);
    if (!te) return;
    // The focused object is marked modified even when it has no scroll bar; only the
    // synchronisation below depends on one.
    object->SetModified(true);
    Handle extras = object->GetExtendedProperties(false);
    // The size is tested before the byte is read, since the extended properties may be too short
    // to contain the scroll bar setting.
    const bool asksForBar = extras && *extras &&
                            GetHandleSize(extras) > controlsupport::kExtrasVerticalScrollBar &&
                            (*extras)[controlsupport::kExtrasVerticalScrollBar] != 0;
    ControlRef control = object->GetRecordControl();
    if (asksForBar && control) SyncTextAreaScrollBar(te, control, object);
}

// ---- entry text ----

void LoadValueIntoEntryText(const ValueCell& value, ConstStr255Param filterText, TEHandle text) {
    if (!text || !*text) return;
    Str255 templateText;
    templateText[0] = 0;
    const Str255 none = {0};
    Handle filter = ParseEntryFilter(filterText ? filterText : none, templateText);
    // The filter decides the form of a date: exactly 8 entry slots select format 7, any other
    // count format 4.
    const int32_t dateFormat =
        EntryFilterSlotCount(filter) == kLongDateSlots ? kLongDateFormat : kShortDateFormat;
    std::vector<uint8_t> bytes = EntryTextOfValue(value, dateFormat);
    if (templateText[0] > 0) {
        std::vector<uint8_t> shown(templateText + 1, templateText + 1 + templateText[0]);
        Handle locked =
            value.fType == ValueKind::kText ? value.uValue.fText.fHandle.get() : nullptr;
        if (locked) HLock(locked);
        FillEntryFilterTemplate(filter, shown.data(), int32_t(shown.size()), bytes.data(),
                                int32_t(bytes.size()));
        if (locked) HUnlock(locked);
        TESetText(shown.data(), int32_t(shown.size()), text);
        TECalText(text);
    } else {
        const int16_t before = (*text)->teLength;
        const bool wasEmpty = (*text)->selStart == (*text)->selEnd;
        TESetText(bytes.data(), int32_t(bytes.size()), text);
        TECalText(text);
        const int16_t after = (*text)->teLength;
        // The selection is set anew only when the length changed. Going from 3 to 5 characters, a
        // plain insertion point moves to 5, while a selected range becomes 0 to 5, the whole text.
        if (after != before) {
            if (wasEmpty)
                TESetSelect(after, after, text);
            else
                TESetSelect(0, after, text);
        }
    }
    if (filter) DisposeHandle(filter);
}

void LoadVariableIntoEntryText(VFormObject* object, TEHandle text) {
    if (!object || !text || !*text || !IsActiveRecord(object->GetRecord())) return;
    ValueCell value;
    Undefine(value);
    object->GetValue(&value, nullptr, true);
    Str255 filter;
    FilterTextOf(object, filter);
    LoadValueIntoEntryText(value, filter, text);
}

// Without a buffer or an object the text is emptied. A given table takes precedence over the
// field's own source table, but the field number comes from the object in either case.
void LoadFieldIntoEntryText(Handle table, Handle buffer, VFormObject* object, TEHandle text) {
    if (!text || !*text) return;
    if (!buffer || !object) {
        EmptyTextRecord(text);
        return;
    }
    int16_t field = 0;
    Handle sourceTable = nullptr;
    object->GetFieldSource(&sourceTable, &field, nullptr);
    if (!table) table = sourceTable;
    const FieldType type = table && field > 0 ? GetFieldType(table, field) : FieldType::kNone;
    ValueCell value;
    Undefine(value);
    switch (type) {
    // Picture and boolean fields leave the entry text exactly as it was.
    case FieldType::kPicture:
    case FieldType::kBoolean:
        return;
    case FieldType::kAlpha:
    case FieldType::kReal:
    case FieldType::kText:
    case FieldType::kDate:
    case FieldType::kInteger:
    case FieldType::kLongInteger:
    case FieldType::kTime:
    case FieldType::kInteger64:
        object->GetValue(&value, nullptr, true);
        break;
    // A field of another type, or one without a table or a positive number, keeps the undefined
    // value, which loads as empty text or as the unfilled template.
    default:
        break;
    }
    Str255 filter;
    FilterTextOf(object, filter);
    LoadValueIntoEntryText(value, filter, text);
}

// True means that the object is a field or a variable and was passed on to its loader, not that
// the text changed: a picture field also answers true.
bool LoadObjectIntoEntryText(VFormObject* object, TEHandle text) {
    if (!object || !text || !*text) return false;
    FormRecordHandle r = object->GetRecord();
    if (IsFieldRecord(r)) {
        Handle table = nullptr, buffer = nullptr;
        int16_t field = 0;
        object->GetFieldSource(&table, &field, &buffer);
        LoadFieldIntoEntryText(table, buffer, object, text);
        return true;
    }
    if (IsActiveRecord(r)) {
        LoadVariableIntoEntryText(object, text);
        return true;
    }
    return false;
}

// ---- combo boxes ----

void DrawComboBoxObject(VFormObject* object) {
    FormRecordHandle r = object ? object->GetRecord() : nullptr;
    if (!IsActiveRecord(r)) return;
    const auto* a = RecordAs<ActiveObjectRecord>(r);
    if (a->displayKind != 21 && a->displayKind != 25 && a->displayKind != 26) return;
    // A display format consisting of the single character "!" suppresses the drawing; the first
    // byte is the string's length.
    if (a->displayFormat[0] == 1 && a->displayFormat[1] == '!') return;
    RGBColor fore{}, back{};
    GetForeColor(&fore);
    GetBackColor(&back);
    object->ApplyStoredColors(false);
    VFormContext* context = VFormContext::FromObject(object->GetFormContext());
    saisierec* entry = context ? context->GetRecordContext() : nullptr;
    DrawControlFormObject(r, entry ? entry->focusObject : nullptr);
    // The entry text is drawn after the control, which would otherwise paint over it while the box
    // is being edited.
    if (TEHandle te = TextRecordOf(object)) {
        const Rect view = (*te)->viewRect;
        EraseRect(&view);
        TEUpdate(&view, te);
    }
    RGBForeColor(&fore);
    RGBBackColor(&back);
}

// Has the signature of QuickDraw's rectangle drawing procedure and draws nothing, so a port that
// uses it shows no rectangles.
void IgnoreRectProc(GrafVerb, const Rect*) {}

// ---- the native controls of a form window ----

void AddObjectControl(WindowRef window, ControlRef control, int16_t objectNumber, uint8_t flags) {
    if (!window || !control) return;
    ControlLists()[window].push_back({control, objectNumber, flags});
}

int32_t CountObjectControls(WindowRef window) {
    auto found = ControlLists().find(window);
    return found == ControlLists().end() ? 0 : int32_t(found->second.size());
}

void RedrawObjectControls(WindowRef window, int16_t objectNumber) {
    auto found = ControlLists().find(window);
    if (!window || found == ControlLists().end()) return;
    GrafPtr saved = nullptr;
    GetPort(&saved);
    SetPort(reinterpret_cast<GrafPtr>(GetWindowPort(window)));
    // Works on a copy, so that a list changed during drawing cannot invalidate the loop. Controls
    // added last are drawn first, and entries with non-zero flags are skipped.
    const std::vector<ObjectControlEntry> entries = found->second;
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) {
        if (it->flags != 0 || it->objectNumber != objectNumber) continue;
        if (!IsValidControlHandle(it->control)) continue;
        if (GetControlOwner(it->control) == window && IsControlVisible(it->control))
            DrawControlInCurrentPort(it->control);
        else
            Draw1Control(it->control);
    }
    SetPort(saved);
}

// Drops the window's entries only; the controls themselves are not disposed here. An unknown
// window is ignored.
void DisposeObjectControlList(WindowRef window) {
    ControlLists().erase(window);
}

void ForgetObjectControlLists() {
    gTextAreas.controls.clear();
}

// True when no scroll bar is being tracked and no window has a control list, the state in which
// the program starts.
bool AreTextAreasAtStart() {
    return !gTextAreas.tracking && gTextAreas.controls.empty();
}
