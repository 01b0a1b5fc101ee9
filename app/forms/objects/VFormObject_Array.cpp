// The scrollable area of an array: its rows, its scroll bar, its clicks and its wheel, and the
// chain of linked areas that scroll and select with it.
#include "forms/objects/VFormObject_Array.h"

#include <kzmac/Appearance.h>
#include <kzmac/CFString.h>
#include <kzmac/Controls.h>
#include <kzmac/MacMemory.h>
#include <kzmac/MacWindows.h>
#include <kzmac/QDPorts.h>
#include <kzmac/QuickDraw.h>
#include <kzmac/Script.h>
#include <kzmac/TextEdit.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "drawing/printing/PrintJobs.h"
#include "drawing/quickdraw/PictureDrawing.h"
#include "drawing/quickdraw/ScreenMetrics.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObjectControlSupport.h"
#include "language/ArrayElements.h"
#include "language/Integer64.h"
#include "language/LanguageArrays.h"
#include "language/NumberTexts.h"
#include "language/ValueCells.h"
#include "language/ValueConversions.h"
#include "looks/core/VIObj.h"
#include "looks/core/VI_Handler.h"
#include "shell/globals/ApplicationTextGlobals.h"
#include "shell/globals/ScriptDirection.h"
#include "shell/globals/StartupValues.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/AppWindows.h"
#include "textedit/VFrameTextEdit.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/VIntlMgr.h"
#include "ui/VClic.h"

using namespace formobjectkinds;
using namespace controlsupport;

namespace {

constexpr uint16_t kMouseWheelKind = 39;
constexpr int32_t kClickEvent = 4;
constexpr int32_t kDoubleClickEvent = 13;
constexpr int32_t kActionGotoPage = 15;
constexpr int16_t kThemeLookNumber = 5;
constexpr uint8_t kArrayAreaKind = 6;
// Matches none of the cases in ScrollBarAction's switch, so a wheel turn passes the bar's value
// through as HandleEvent has just set it.
constexpr ControlPartCode kWheelPart = 129;
// The weight of the look's highlight colour against the row's background.
constexpr int32_t kHighlightWeight = 150;
// Look colour codes of the highlight and its text.
constexpr int32_t kHighlightBefore103 = -7;
constexpr int32_t kHighlight = -13;
constexpr int32_t kInactiveHighlight = -11;
constexpr int32_t kHighlightText = -12;
constexpr int32_t kInactiveHighlightText = 0;
// The longest text an alphanumeric display format takes.
constexpr int32_t kAlphaFormatTextMax = 80;
constexpr uint8_t kCarriageReturn = 13;

// One action pointer shared by the scroll bars of all areas; the constructor fills it in the first
// time an area is made.
ControlActionUPP gAreaScrollAction = nullptr;

IFormObjectContexts& Contexts() {
    return FormObjectContexts();
}

void Undefine(ValueCell& cell) {
    cell.fType = ValueKind::kUndefined;
    cell.fFiller = 0;
}

// Rows, coordinates and element numbers are worked out in 32 bits and stored in 16. Clamping pins
// an outsized value at the limit, where a plain cast would wrap it: 40000 becomes 32767, not
// -25536.
int16_t Clamp16(int32_t v) {
    return int16_t(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
}

// Tests the handle, its block and the record type before the cast, because displayKind has a
// meaning only in an active object record.
bool IsAreaRecord(FormRecordHandle r) {
    return r && *r && (*r)->type == kActiveObjectRecordType &&
           RecordAs<ActiveObjectRecord>(r)->displayKind == kArrayAreaKind;
}

VFormObject_Array* AreaOf(FormRecordHandle r) {
    if (!IsAreaRecord(r)) return nullptr;
    // Gives null for a record that has no runtime object yet or has one of another class, so
    // callers must test the result before using it.
    return dynamic_cast<VFormObject_Array*>(FromRef32As<VFormObject>((*r)->runtimeObject));
}

// Whether the value kind is one of the language's arrays that an area shows (13 to 22).
bool IsAreaArrayKind(ValueKind kind) {
    const auto k = uint8_t(kind);
    return k >= 13 && k <= 22;
}

// The format code of a display format: its first character when that is a control character,
// else its length; the default for an empty format.
int32_t FormatCode(const uint8_t* format, int32_t fallback) {
    if (format[0] == 0) return fallback;
    // A format of length 1 holding the byte 7 gives 7; a format of five printable characters gives
    // 5.
    return format[1] < 32 ? format[1] : format[0];
}

void SetPString(uint8_t* out, const uint8_t* bytes, int32_t length) {
    // The length byte of a Pascal string holds at most 255, so longer input is cut and a negative
    // length gives an empty string.
    const int32_t n = std::clamp<int32_t>(length, 0, 255);
    out[0] = uint8_t(n);
    if (n > 0) std::memcpy(out + 1, bytes, size_t(n));
}

bool IsRightToLeftSystem() {
    // Both tests must hold: a Roman system script counts as left to right whatever the text
    // direction says.
    return GetScriptManagerVariable(smSysScript) != smRoman && GetSystemTextDirection() == -1;
}

// Saves the port's text settings and puts them back.
class TextSettingsSaver {
public:
    // Reads from the current port and restores into whatever port is current at destruction, so
    // the port must not be switched while a saver is alive.
    TextSettingsSaver() {
        GrafPtr port = nullptr;
        GetPort(&port);
        CGrafPtr c = reinterpret_cast<CGrafPtr>(port);
        fFont = GetPortTextFont(c);
        fSize = GetPortTextSize(c);
        fFace = GetPortTextFace(c);
        fMode = GetPortTextMode(c);
    }
    ~TextSettingsSaver() {
        TextFont(fFont);
        TextSize(fSize);
        TextFace(fFace);
        TextMode(fMode);
    }
    TextSettingsSaver(const TextSettingsSaver&) = delete;
    TextSettingsSaver& operator=(const TextSettingsSaver&) = delete;

private:
    int16_t fFont = 0;
    int16_t fSize = 0;
    Style fFace = 0;
    int16_t fMode = 0;
};

// Clips to the rectangle within the clip there was, and puts that clip back.
class ClipWithin {
public:
    // The new clip is the overlap with the old one, so clips nest: DrawRow's clip lies inside
    // Draw's, and a last row that hangs over the bottom edge is cut there. If a region can't be
    // allocated, the clip stays as it was.
    explicit ClipWithin(const Rect& rect) {
        fSaved = NewRgn();
        if (!fSaved) return;
        GetClip(fSaved);
        RgnHandle inside = NewRgn();
        if (!inside) return;
        RectRgn(inside, &rect);
        SectRgn(inside, fSaved, inside);
        SetClip(inside);
        DisposeRgn(inside);
    }
    ~ClipWithin() {
        // A null region means nothing was saved and the constructor left the clip alone, so there
        // is nothing to put back.
        if (!fSaved) return;
        SetClip(fSaved);
        DisposeRgn(fSaved);
    }
    ClipWithin(const ClipWithin&) = delete;
    ClipWithin& operator=(const ClipWithin&) = delete;

private:
    RgnHandle fSaved = nullptr;
};

// Saves the port's fore and back colours and puts them back.
class ColorSaver {
public:
    // Used at two levels: Draw guards the colours of the whole area, and DrawRow guards them for
    // each row, so one row's highlight does not reach the next.
    ColorSaver() {
        GetForeColor(&fFore);
        GetBackColor(&fBack);
    }
    ~ColorSaver() {
        RGBForeColor(&fFore);
        RGBBackColor(&fBack);
    }
    ColorSaver(const ColorSaver&) = delete;
    ColorSaver& operator=(const ColorSaver&) = delete;

private:
    RGBColor fFore{};
    RGBColor fBack{};
};

} // namespace

// ---- construction ----

VFormObject_Array::VFormObject_Array(VFormContext* context, FormRecordHandle record, int32_t page)
    : VFormObject_Control(context, record, page) {
    if (!gAreaScrollAction) gAreaScrollAction = &VFormObject_Array::ScrollBarAction;
}

VFormObject_Array::~VFormObject_Array() = default;

ControlActionUPP VFormObject_Array::GetScrollBarAction() {
    return gAreaScrollAction;
}

// ---- record fields ----

int32_t VFormObject_Array::GetTopRow() const {
    // The top row counts the rows scrolled off above the area, so the first element shown is
    // topRow + 1. An inactive object reports 0.
    return IsActive() ? RecordAs<ActiveObjectRecord>(fRecord)->topRow : 0;
}

void VFormObject_Array::SetTopRow(int32_t top) {
    if (IsActive()) RecordAs<ActiveObjectRecord>(fRecord)->topRow = Clamp16(top);
}

bool VFormObject_Array::HasScrollBarFlag() const {
    return IsActive() && RecordAs<ActiveObjectRecord>(fRecord)->hasScrollBar != 0;
}

FormRecordHandle VFormObject_Array::GetLinkedRecord() const {
    if (!IsActive()) return nullptr;
    // The link is a stored 32-bit reference to the next area's record; ChainFromHead follows these
    // forward, and FindChainHead searches for them backward.
    return FormRecordFromRef(RecordAs<ActiveObjectRecord>(fRecord)->groupLink);
}

// ---- values ----

bool VFormObject_Array::ReadArray(ValueCell* cell, int32_t* size, int32_t* current) {
    // The outputs are cleared before anything can fail, because CreateScrollBar and SpreadToChain
    // ignore the result and go on with a size or current element of 0. The cell shares its
    // elements with the variable, so callers must not dispose of it.
    Undefine(*cell);
    if (size) *size = 0;
    if (current) *current = 0;
    // A variable that holds something other than an array counts as unreadable, and the area then
    // shows no rows.
    if (!GetValue(cell, nullptr, false) || !IsAreaArrayKind(cell->fType)) return false;
    const int32_t count = GetArraySize(*cell);
    if (count < 0) return false;
    if (size) *size = count;
    if (current) *current = cell->uValue.fArray.fCurrent;
    return true;
}

bool VFormObject_Array::SetCurrentElement(int32_t element) {
    ValueCell cell;
    int32_t current = 0;
    // Returns true just when a store was made. Click relies on this to know whether the selection
    // moved.
    if (!ReadArray(&cell, nullptr, &current) || current == element) return false;
    // The read shares the variable's elements, which the store releases before it copies what
    // it is given: the store is given a copy of its own.
    ValueCell copy;
    Undefine(copy);
    DuplicateValue(cell, copy);
    // A failed duplication shows as a different type; storing that cell would replace the array
    // with something else, so the method gives up with the variable untouched.
    if (copy.fType != cell.fType) return false;
    copy.uValue.fArray.fCurrent = Clamp16(element);
    // The copy is disposed of once the store is done; the cell that was read is not, as its
    // elements belong to the variable.
    SetValue(copy, true);
    DisposeValue(copy);
    return true;
}

// ---- geometry ----

int16_t VFormObject_Array::GetRowHeight() {
    // The height is worked out once and kept. SetTextStyle sets the field to -1, which fails this
    // test and forces a new calculation.
    if (fRowHeight >= 1) return fRowHeight;
    // A fixed line height in the record wins; 0 asks for one measured from the font.
    int32_t height = IsActive() ? RecordAs<ActiveObjectRecord>(fRecord)->lineHeight : 0;
    if (height == 0) height = MeasureLineHeight();
    // A zero metric or a damaged form's negative fixed height still gives rows 1 pixel high.
    fRowHeight = int16_t(std::max<int32_t>(height, 1));
    return fRowHeight;
}

int32_t VFormObject_Array::RowsIn(int32_t height, bool roundUp) {
    // Scrolling limits count whole rows, while drawing also counts a partly shown one. With 95
    // pixels and rows of 20, rounding down gives 4 and rounding up gives 5. Both divisions rely on
    // GetRowHeight's floor of 1.
    const int32_t row = GetRowHeight();
    if (height <= 0) return 0;
    return roundUp ? (height + row - 1) / row : height / row;
}

// ---- the chain ----

std::vector<FormRecordHandle> VFormObject_Array::PageAreas() const {
    // Collects the page's areas in the order of the page's object list, without duplicates. Links
    // are trusted by the chain methods just when they lead to a record in this list.
    std::vector<FormRecordHandle> areas;
    constexpr int32_t kWalkLimit = 100000;
    FormRecordHandle first = Contexts().GetPageObjects(fContext);
    if (!first) first = fRecord;
    // The guard ends the walk if the object list runs in a circle.
    int32_t guard = 0;
    for (FormRecordHandle r = first; r && *r && guard < kWalkLimit;
         r = FormRecordFromRef((*r)->next), ++guard) {
        if (IsAreaRecord(r) && std::find(areas.begin(), areas.end(), r) == areas.end())
            areas.push_back(r);
    }
    // The area's own record is added even when the page list lacks it, so the result is never
    // empty and the chain walks can start from it.
    if (std::find(areas.begin(), areas.end(), fRecord) == areas.end()) areas.push_back(fRecord);
    return areas;
}

VFormObject_Array* VFormObject_Array::FindChainHead() {
    // Walks the links backward from this area to the first one that has a scroll bar. Links point
    // forward, so each step searches the page for the area that links to the present one. With A
    // linking to B and B to C, and the scroll bar on A, the walk from C goes through B to A.
    const std::vector<FormRecordHandle> areas = PageAreas();
    FormRecordHandle at = fRecord;
    std::vector<FormRecordHandle> seen{at};
    while (!RecordAs<ActiveObjectRecord>(at)->hasScrollBar) {
        FormRecordHandle before = nullptr;
        for (FormRecordHandle r : areas)
            if (r != at && FormRecordFromRef(RecordAs<ActiveObjectRecord>(r)->groupLink) == at) {
                // If several areas link to the same one, the first in page order is taken.
                before = r;
                break;
            }
        // No area links to this one: the walk ends with nothing and the area heads itself.
        if (!before) return this;
        // Links that run in a circle have no head either.
        if (std::find(seen.begin(), seen.end(), before) != seen.end()) return this;
        seen.push_back(before);
        at = before;
    }
    // A record without a live area object can't act as head, so this area stands in for it.
    VFormObject_Array* head = AreaOf(at);
    return head ? head : this;
}

std::vector<VFormObject_Array*> VFormObject_Array::ChainFromHead() {
    // Starts at the head and follows the links forward. The walk stops at a record off the page,
    // at one without an area object, or at an area met before, which ends circular links.
    std::vector<VFormObject_Array*> chain;
    VFormObject_Array* head = FindChainHead();
    const std::vector<FormRecordHandle> areas = PageAreas();
    FormRecordHandle at = head->GetRecord();
    while (at && std::find(areas.begin(), areas.end(), at) != areas.end()) {
        VFormObject_Array* area = AreaOf(at);
        if (!area || std::find(chain.begin(), chain.end(), area) != chain.end()) break;
        chain.push_back(area);
        at = area->GetLinkedRecord();
    }
    // This area is added if the links did not reach it, so callers such as Click can count on it
    // being in the result.
    if (std::find(chain.begin(), chain.end(), this) == chain.end()) chain.push_back(this);
    return chain;
}

void VFormObject_Array::SpreadToChain() {
    // Copies this area's top row and current element to the rest of the chain. If the array can't
    // be read, the current element passed on is 0.
    int32_t current = 0;
    ValueCell cell;
    ReadArray(&cell, nullptr, &current);
    const int32_t top = GetTopRow();
    for (VFormObject_Array* other : ChainFromHead()) {
        if (other == this) continue;
        // An area with its own scroll bar whose array changed refreshes itself.
        if (other->HasScrollBarFlag() && other->HasValueChanged(false)) continue;
        // The top row is set before UpdateScrollBar, which then lowers it to what the other area's
        // own array allows, so a shorter array does not scroll past its end.
        other->SetTopRow(top);
        other->SetCurrentElement(current);
        other->UpdateScrollBar(false);
        other->InvalidateIfVisible(false);
    }
}

// ---- the scroll bar ----

void VFormObject_Array::CreateScrollBar() {
    // Needs the record's flag and no bar yet, so a second call does nothing and the first bar is
    // not lost.
    if (!HasScrollBarFlag() || GetRecordControl()) return;
    WindowRef window = Contexts().GetWindowRef(fContext);
    if (!window) return;
    Rect bounds{0, 0, 0, 0};
    GetBoundsInWindow(&bounds, -1);
    const int32_t visible = RowsIn(bounds.bottom - bounds.top, false);
    ValueCell cell;
    int32_t size = 0;
    ReadArray(&cell, &size, nullptr);
    // The maximum is the highest top row that still fills the area. With 10 elements and 4 whole
    // rows it is 6, and a top row of 6 shows elements 7 to 10. An array that fits gives 0.
    const int32_t maximum = std::clamp<int32_t>(size - visible, 0, INT16_MAX);
    const Rect barRect{bounds.top, Clamp16(bounds.right - GetScrollBarWidth()), bounds.bottom,
                       bounds.right};
    const int16_t value = Clamp16(std::clamp<int32_t>(GetTopRow(), 0, maximum));
    // The control is made hidden and shown once its action and view size are set. Its reference
    // value carries the record, which is how ScrollBarAction finds the area again.
    ControlRef bar =
        NewControl(window, &barRect, nullptr, false, value, 0, int16_t(maximum), kLiveScrollBarProc,
                   long(ToRef32(reinterpret_cast<Handle>(fRecord))));
    if (!bar) return;
    SetRecordControl(bar);
    SetControlAction(bar, gAreaScrollAction);
    SetControlViewSize(bar, visible);
    SetControlVisibility(bar, true, false);
}

void VFormObject_Array::UpdateScrollBar(bool keepCurrentVisible) {
    // Brings the top row, the current element and the bar back within what the array's size and
    // the area's height allow. It works without a bar too, since linked areas need their top row
    // corrected as well.
    Rect bounds{0, 0, 0, 0};
    GetBoundsInWindow(&bounds, -1);
    const int32_t visible = RowsIn(bounds.bottom - bounds.top, false);
    int32_t top = std::max<int32_t>(GetTopRow(), 0);
    int32_t maxTop = 0;
    ValueCell cell;
    int32_t size = 0, current = 0;
    if (ReadArray(&cell, &size, &current)) {
        maxTop = std::max<int32_t>(size - visible, 0);
        // Pulls back a current element left over from a longer array: with 12 elements and 5
        // visible rows the bound is 5 + 7 = 12, so a current element of 15 becomes 12.
        const int32_t clamped = std::clamp<int32_t>(current, 0, visible + maxTop);
        if (clamped != current) {
            SetCurrentElement(clamped);
            current = clamped;
        }
    }
    top = std::min(top, maxTop);
    if (keepCurrentVisible) {
        // Moves the least distance that shows the current element. With 5 visible rows, element 3
        // under a top row of 5 gives 2, making it the first row; element 8 under a top row of 0
        // gives 3, making it the last.
        if (current - 1 < top && current > 0) top = current - 1;
        if (top + visible < current) top = current - visible;
    }
    // Stored before the test for a bar, so areas that have none keep the corrected value.
    SetTopRow(top);
    ControlRef bar = GetRecordControl();
    if (!bar) return;
    // The bar is hidden while its maximum, value and view size change, because the Control Manager
    // redraws a visible control at such calls and would show half-updated states. Its former
    // visibility is then put back without drawing.
    const bool shown = IsControlVisible(bar);
    SetControlVisibility(bar, false, false);
    SetControl32BitMaximum(bar, std::min<int32_t>(maxTop, INT16_MAX));
    SetControl32BitValue(bar, top);
    SetControlViewSize(bar, visible);
    SetControlVisibility(bar, shown, false);
}

void VFormObject_Array::ScrollBarAction(ControlRef control, ControlPartCode part) {
    // Called by the Control Manager during tracking and directly by HandleEvent. The control, the
    // record it refers to and the area are each checked, since all of them are reached through a
    // bare reference value.
    if (!gCurrentProcessRecord || !control || !IsValidControlHandle(control)) return;
    auto record = FormRecordFromRef(uint32_t(GetControlReference(control)));
    if (!IsLiveHandle(reinterpret_cast<Handle>(record))) return;
    VFormObject_Array* area = AreaOf(record);
    // Only the area's own scroll bar is its to follow.
    if (!area || area->GetRecordControl() != control) return;
    Rect definition{0, 0, 0, 0};
    area->GetDefinitionRect(&definition);
    // Paging moves by the number of rows drawn, a partly shown one included.
    const int32_t visible = area->RowsIn(definition.bottom - definition.top, true);
    const int32_t value = GetControl32BitValue(control);
    const int32_t maximum = GetControl32BitMaximum(control);
    int32_t next = value;
    switch (part) {
    case kControlUpButtonPart:
        if (value > 0) next = value - 1;
        break;
    case kControlDownButtonPart:
        if (value < maximum) next = value + 1;
        break;
    case kControlPageUpPart:
        next = std::max<int32_t>(value - visible, 0);
        break;
    case kControlPageDownPart:
        next = std::min<int32_t>(value + visible, maximum);
        break;
    // Parts without a step of their own, such as the thumb and the wheel part, leave the value as
    // the control already has it.
    default:
        break;
    }
    // Skipped when the value stands, but the areas below are updated either way: after a thumb
    // drag or a wheel turn the bar has moved already and the rows have yet to follow.
    if (next != value) SetControl32BitValue(control, next);
    // Along the links from the scroll bar's area, each area once.
    const std::vector<FormRecordHandle> areas = area->PageAreas();
    std::vector<VFormObject_Array*> done;
    for (FormRecordHandle at = record;
         at && std::find(areas.begin(), areas.end(), at) != areas.end();) {
        VFormObject_Array* each = AreaOf(at);
        if (!each || std::find(done.begin(), done.end(), each) != done.end()) break;
        done.push_back(each);
        // The bar's value is the top row itself, so it goes to each linked area unchanged.
        each->SetTopRow(next);
        each->InvalidateIfVisible(false);
        at = each->GetLinkedRecord();
    }
    // Requested here because TrackControl keeps calling this action until the mouse button is
    // released, and the rows have to follow the bar in the meantime.
    Contexts().RedrawFromRoot(area->GetFormContext());
}

// ---- slots ----

void VFormObject_Array::SetScrollBars(bool, bool vertical) {
    if (!IsActive()) return;
    ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(fRecord);
    ControlRef bar = GetRecordControl();
    if (vertical) {
        if (bar) return;
        // The flag is set before CreateScrollBar, which does nothing without it. Off the current
        // page the flag alone is kept, and AttachToPage makes the bar later.
        r->hasScrollBar = 1;
        if (IsOnCurrentPage()) {
            CreateScrollBar();
            MarkDirty(false);
        }
        return;
    }
    if (!bar) return;
    SetControlVisibility(bar, false, false);
    DisposeControl(bar);
    // The record must drop the control once it is disposed of; Draw, Offset and UpdateScrollBar
    // treat a non-null control as live.
    SetRecordControl(nullptr);
    // The record is looked up afresh, not through the earlier pointer, as the control calls in
    // between may have moved its block.
    RecordAs<ActiveObjectRecord>(fRecord)->hasScrollBar = 0;
    MarkDirty(false);
}

void VFormObject_Array::ScrollToRow(int32_t row, bool force) {
    ValueCell cell;
    int32_t size = 0, current = 0;
    if (!ReadArray(&cell, &size, &current)) return;
    // A negative row stands for the current element. Elements outside 1 to size are refused, so an
    // area with nothing selected does not scroll.
    const int32_t element = row < 0 ? current : row;
    if (element < 1 || element > size) return;
    const int32_t top = GetTopRow();
    if (!force) {
        Rect definition{0, 0, 0, 0};
        GetDefinitionRect(&definition);
        const int32_t visible = RowsIn(definition.bottom - definition.top, true);
        // With a top row of 3 and 5 visible rows, elements 4 to 8 need no scrolling. A partly
        // shown last row counts as visible; force skips this test.
        if (top < element && element <= top + visible) return;
    }
    if (element == top + 1) return;
    SetTopRow(element - 1);
    // The element is asked for as the first row, but near the end the top row is lowered: with 10
    // elements and 4 whole rows, element 9 asks for 8 and gets 6. SpreadToChain must come after
    // this, so that it passes on the corrected value.
    UpdateScrollBar(false);
    SpreadToChain();
    MarkDirty(false);
}

void VFormObject_Array::Draw(VPainter*, bool) {
    if (!IsActive()) return;
    const ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(fRecord);
    // The record's fields are copied out before any drawing, so nothing later depends on the
    // record's block staying where it is.
    const bool transparent = r->autoFlag != 0;
    const int16_t font = r->fontNumber, size = r->fontSize;
    const uint8_t face = r->face;
    const int32_t borderKind = r->themeVariant;
    Rect clip{0, 0, 0, 0};
    GetBoundsInWindow(&clip, -1);
    const Rect bounds = clip;
    if (ControlRef bar = GetRecordControl()) {
        // Rows are drawn and clipped to the left of the bar, while the frame further down uses the
        // full bounds and so encloses the bar too.
        clip.right = Clamp16(clip.right - GetScrollBarWidth());
        DrawControlNow(bar);
    }
    ColorSaver colors;
    {
        // This block ends the clipping before the frame is drawn; otherwise the part of the frame
        // beside the scroll bar would be cut off.
        ClipWithin clipped(clip);
        PenNormal();
        ApplyStoredColors(false);
        if (!transparent) EraseRect(&clip);
        ValueCell cell;
        int32_t count = 0, current = 0;
        if (ReadArray(&cell, &count, &current)) {
            TextSettingsSaver text;
            TextFont(font);
            TextSize(size);
            TextFace(Style(face));
            TextMode(srcOr);
            const int16_t rowHeight = GetRowHeight();
            const int32_t visible = RowsIn(clip.bottom - clip.top, true);
            const int32_t top = GetTopRow();
            const bool printing = IsPrintingPort();
            // The loop is bounded by the array's count as well as by the area's height. DrawRow
            // still checks each element, because a top row above 0 can take top + j past the end.
            for (int32_t j = 1; j <= std::min(visible, count); ++j) {
                const int32_t element = top + j;
                const int32_t rowTop = clip.top + (j - 1) * rowHeight;
                const Rect row{Clamp16(rowTop), clip.left, Clamp16(rowTop + rowHeight), clip.right};
                // The selection is a screen matter: on a printing port no row is highlighted.
                DrawRow(element, row, rowHeight, element == current && !printing);
            }
        }
        // Done after the rows and inside the clip, so it dims what has been drawn and leaves the
        // scroll bar alone.
        if (IsDisabled()) EmbossRectContents(&clip);
    }
    if (borderKind != 0 || HasFocus()) {
        VIObj descriptor = VIObj::VIObjFromFormObject(this);
        descriptor.fBounds = bounds;
        descriptor.fWidth = int16_t(bounds.right - bounds.left);
        descriptor.fHeight = int16_t(bounds.bottom - bounds.top);
        descriptor.fKind = kVIKindFrame;
        descriptor.SetObjectType(kArrayAreaKind, false);
        // The focus flag is cleared first and set again just for a focused area in the active
        // window, whatever the descriptor brought along.
        uint8_t flags = uint8_t(descriptor.fFlags & ~kVIFlagFocus);
        if (HasFocus() && Contexts().IsInActiveWindow(fContext)) flags |= kVIFlagFocus;
        descriptor.fFlags = flags;
        descriptor.Draw(kVIModeFromWindow, nullptr);
    }
    NormalizeThemeDrawingState();
    PenNormal();
}

namespace {

// The text an element is shown as, and its default justification (Text Edit values).
struct ElementText {
    uint8_t text[256 + kCarriedRealSize] = {0};
    bool hasText = false;
    int16_t justification = teFlushDefault;
};

// A number's text through the display format, flush to the side numbers go.
void NumberElementText(const double& value, const uint8_t* format, bool rightToLeft,
                       ElementText* shown) {
    // The caller has already written the plain text, which stays when the format is empty.
    if (format[0] > 0) ApplyNumericDisplayFormat(shown->text, format, &value);
    shown->justification = rightToLeft ? teFlushLeft : teFlushRight;
    shown->hasText = true;
}

// The text up to its first return, or through an alphanumeric display format.
void TextElementText(const ValueCell& cell, const uint8_t* format, ElementText* shown) {
    // The length is the smaller of the stored size and the handle's real size, so a wrong size
    // can't make the copy read past the block. Empty text leaves hasText false and nothing is
    // drawn.
    Handle h = cell.uValue.fText.fHandle.get();
    const int32_t length =
        h && *h ? std::min<int32_t>(cell.uValue.fText.fSize, GetHandleSize(h)) : 0;
    if (length <= 0) return;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*h);
    if (format[0] > 0) {
        SetPString(shown->text, bytes, std::min(length, kAlphaFormatTextMax));
        ApplyAlphaDisplayFormat(shown->text, format);
    } else {
        // Without a return the search ends at the end of the text, and all of it is taken, up to
        // the 255 bytes SetPString allows.
        const auto* end = std::find(bytes, bytes + length, kCarriageReturn);
        SetPString(shown->text, bytes, int32_t(end - bytes));
    }
    shown->hasText = true;
}

// A format "yes;no" names the two values' texts; without the separator the standard texts.
void BooleanElementText(bool value, const uint8_t* format, ElementText* shown) {
    const uint16_t separator = FormatCharacters[kFormatSectionSeparator];
    const uint8_t* at = separator > 0 && separator < 256 && format[0] > 0
                            ? std::find(format + 1, format + 1 + format[0], uint8_t(separator))
                            : nullptr;
    if (!at || at == format + 1 + format[0]) {
        BooleanToText(value, shown->text);
    } else {
        // For "Yes;No" the length byte is 6 and the separator is at index 4: true takes 4 - 1 = 3
        // characters from index 1, and false takes 6 - 4 = 2 characters from index 5.
        const int32_t p = int32_t(at - format);
        if (value)
            SetPString(shown->text, format + 1, p - 1);
        else
            SetPString(shown->text, format + p + 1, format[0] - p);
    }
    shown->hasText = true;
}

// The text of an element of any kind but a picture (none for the kinds without one).
ElementText ElementTextOf(const ValueCell& cell, const uint8_t* format, bool rightToLeft) {
    ElementText shown;
    switch (cell.fType) {
    case ValueKind::kReal: {
        const double value = cell.uValue.fReal;
        RealToText(&value, shown.text);
        NumberElementText(value, format, rightToLeft, &shown);
        break;
    }
    case ValueKind::kLongint: {
        NumberToPString(cell.uValue.fLongint, shown.text);
        NumberElementText(double(cell.uValue.fLongint), format, rightToLeft, &shown);
        break;
    }
    case ValueKind::kInteger64: {
        // The cell's payload is packed: the halves are read into an aligned copy.
        const CellInteger64 halves = cell.uValue.fInteger64;
        // The plain text comes from the full 64-bit value; the conversion to double serves the
        // display format.
        Int64ToText(&halves, shown.text);
        NumberElementText(double(Int64Value(halves)), format, rightToLeft, &shown);
        break;
    }
    case ValueKind::kText:
        TextElementText(cell, format, &shown);
        break;
    case ValueKind::kDate: {
        const DateRecord date{cell.uValue.fDate.fDay, cell.uValue.fDate.fMonth,
                              cell.uValue.fDate.fYear};
        DateToText(date, shown.text, FormatCode(format, 4));
        shown.hasText = true;
        break;
    }
    case ValueKind::kTime:
        // The remainder keeps the code within 0 to 7 even when it comes from the length of a long
        // format; an empty format gives 1.
        TimeToText(cell.uValue.fTime, shown.text, FormatCode(format, 1) % 8);
        shown.hasText = true;
        break;
    case ValueKind::kBoolean:
        BooleanElementText(cell.uValue.fBoolean != 0, format, &shown);
        break;
    default:
        break;
    }
    return shown;
}

// The picture keeps its own size and is moved to the row's top left corner; the clip set by
// DrawRow cuts off what does not fit.
void DrawPictureElement(const ValueCell& cell, const Rect& rowRect, bool selected) {
    auto* picture = reinterpret_cast<PicHandle>(cell.uValue.fPicture.fHandle.get());
    if (!picture || !*picture || GetHandleSize(reinterpret_cast<Handle>(picture)) <= 0) return;
    Rect frame = PictureFrameOf(picture);
    OffsetRect(&frame, int16_t(rowRect.left - frame.left), int16_t(rowRect.top - frame.top));
    DrawPictureWithBitsHook(picture, &frame, selected);
}

// The theme's text box, centred in the row's height; a right-flush text cut at its end moves
// to the row's right edge.
void DrawThemeRowText(const uint8_t* text, const Rect& rowRect, int16_t justification) {
    CFStringRef made = CFStringCreateWithPascalString(nullptr, text, kCFStringEncodingMacRoman);
    if (!made) return;
    // A mutable copy is needed because TruncateThemeText shortens the string in place. The first
    // string is released at once, so the early return after it leaks nothing.
    CFMutableStringRef string = CFStringCreateMutableCopy(nullptr, 0, made);
    CFRelease(made);
    if (!string) return;
    Point dimensions{0, 0};
    int16_t baseline = 0;
    GetThemeTextDimensions(string, kThemeCurrentPortFont, kThemeStateActive, false, &dimensions,
                           &baseline);
    const int32_t textHeight = dimensions.v;
    // A row from 100 to 120 with text 14 high gives a top of 100 + (20 - 14) / 2 = 103.
    const int32_t top = rowRect.top + (rowRect.bottom - rowRect.top - textHeight) / 2;
    Rect box{Clamp16(top), rowRect.left, Clamp16(top + textHeight), rowRect.right};
    Boolean truncated = false;
    TruncateThemeText(string, kThemeCurrentPortFont, kThemeStateActive,
                      int16_t(rowRect.right - rowRect.left), truncEnd, &truncated);
    if (justification == teFlushRight && truncated) {
        // The shortened string is measured again, as the earlier width no longer applies. The box
        // then starts that width before the right edge, so default justification ends the text
        // there.
        Point again{0, 0};
        GetThemeTextDimensions(string, kThemeCurrentPortFont, kThemeStateActive, false, &again,
                               &baseline);
        box.left = Clamp16(rowRect.right - again.h);
        justification = teFlushDefault;
    }
    DrawThemeTextBox(string, kThemeCurrentPortFont, kThemeStateActive, false, &box, justification,
                     nullptr);
    CFRelease(string);
}

} // namespace

void VFormObject_Array::DrawRow(int32_t element, const Rect& rowRect, int16_t rowHeight,
                                bool selected) {
    if (!IsActive()) return;
    const int16_t h = std::max<int16_t>(rowHeight, 1);
    ClipWithin clipped(rowRect);
    const bool rightToLeft = IsRightToLeftSystem();
    const ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(fRecord);
    const bool transparent = r->autoFlag != 0;
    const int32_t justificationCode = r->justification;
    Str255 format;
    SetPString(format, r->displayFormat + 1, r->displayFormat[0]);

    // The array cell shares the variable's elements and is left alone at the end, while the
    // element's own cell is disposed of. An element outside the array leaves that cell undefined,
    // so it yields no picture and no text.
    ValueCell array;
    int32_t size = 0;
    ValueCell cell;
    Undefine(cell);
    if (ReadArray(&array, &size, nullptr) && element >= 1 && element <= size)
        GetArrayElement(array, element, -1, true, &cell);

    ColorSaver colors;
    // Must come before the picture and the text, since it erases the row. It also leaves the
    // port's colours changed, which DrawTextInRect then picks up.
    if (selected) HighlightRow(rowRect, transparent);
    if (cell.fType == ValueKind::kPicture) DrawPictureElement(cell, rowRect, selected);
    const ElementText shown = ElementTextOf(cell, format, rightToLeft);
    if (shown.hasText && shown.text[0] > 0) {
        int16_t justification = shown.justification;
        // A code of 0 keeps the element's default, such as the number side. Other codes are Text
        // Edit values plus 10: 9 becomes -1, flush right, and 11 becomes 1, centred. Codes outside
        // 8 to 11 are ignored.
        if (justificationCode != 0) {
            const int32_t te = justificationCode - 10;
            if (te >= teFlushLeft && te <= teCenter) justification = int16_t(te);
        }
        if (IsPrintingPort() || LookNumber() != kThemeLookNumber) {
            VText string;
            string.SetFromBlock(shown.text + 1, 0, shown.text[0], kCharSetMac, nullptr);
            // Turned back into the record's form, as DrawTextInRect takes codes and not Text Edit
            // values.
            const int16_t code = int16_t(justification + 10);
            // Draw passes rectangles one row high, which makes this 0; a taller rectangle would
            // have the text line centred in it.
            const int16_t middle = int16_t((rowRect.bottom - rowRect.top - h) / 2);
            const Rect box{Clamp16(rowRect.top + middle), rowRect.left,
                           Clamp16(rowRect.top + middle + h), rowRect.right};
            DrawTextInRect(string, box, 0, &code);
        } else {
            DrawThemeRowText(shown.text, rowRect, justification);
        }
    }
    DisposeValue(cell);
}

// The look's highlight colour blended into the row's background, and from 10.3 on the look's
// highlight text colour.
void VFormObject_Array::HighlightRow(const Rect& rowRect, bool transparent) {
    RGBColor background{0xFFFF, 0xFFFF, 0xFFFF};
    // A transparent area has no erased background to blend with, so white stands in for it.
    if (!transparent) GetBackColor(&background);
    VI_Handler* handler = GetLookHandler();
    const bool active = Contexts().IsInActiveWindow(fContext);
    const int32_t code = !active               ? kInactiveHighlight
                         : gRunningOnMacOSX103 ? kHighlight
                                               : kHighlightBefore103;
    RGBColor look{0, 0, 0};
    if (handler) handler->ResolveLookColor(MakeFormColor(code), &look);
    RGBColor highlight{};
    BlendColors(look, background, kHighlightWeight, true, &highlight);
    // EraseRect fills with the back colour, so the blended colour has to be set before the erase
    // at the end. The caller restores both colours; DrawRow does so through its ColorSaver.
    RGBBackColor(&highlight);
    if (gRunningOnMacOSX103 && handler) {
        RGBColor textColor{0, 0, 0};
        handler->ResolveLookColor(MakeFormColor(active ? kHighlightText : kInactiveHighlightText),
                                  &textColor);
        RGBForeColor(&textColor);
    }
    EraseRect(&rowRect);
}

void VFormObject_Array::DrawTextInRect(const VString& text, const Rect& rect, int32_t flags,
                                       const int16_t* justification) {
    VFrameTextEdit* engine = GetSharedEngine(false);
    if (!GetCurrentSharedEngine() || !engine || !IsActive()) return;
    const ActiveObjectRecord* r = RecordAs<ActiveObjectRecord>(fRecord);
    // A null pointer means the record's own justification; DrawRow passes the code it has settled
    // for the element.
    const int16_t code = justification ? *justification : int16_t(r->justification);
    int32_t alignment = AlignmentFromCode(code);
    if (code == 0 && fIntlMgr && fIntlMgr->IsRightToLeft()) alignment = 2;
    SetCurrentEngine(engine);
    // The engine is shared, so each setting sent to it here is also noted in its cache, to keep
    // the two in step for the next user. A new setting has to be added in both places.
    SharedEngineCache& cache = CacheOf(false);
    constexpr uint32_t kAreaTextOptions = 0x50;
    cache.options = kAreaTextOptions;
    engine->SetOptions(kAreaTextOptions);
    ++cache.sends;
    engine->SetText(text, false);
    engine->SetPosition(rect.left, rect.top, false);
    engine->SetSize(rect.right - rect.left, rect.bottom - rect.top, false);
    GrafPtr port = nullptr;
    GetPort(&port);
    CGrafPtr c = reinterpret_cast<CGrafPtr>(port);
    RGBColor textColor{0, 0, 0}, backColor{0xFFFF, 0xFFFF, 0xFFFF};
    // Colours, font, size and face come from the port and not from the record, so the text takes
    // the highlight colours HighlightRow set and the font Draw chose.
    GetForeColor(&textColor);
    GetBackColor(&backColor);
    const int16_t font = GetPortTextFont(c), size = GetPortTextSize(c);
    const Style face = GetPortTextFace(c);
    cache.textColor = PackTextEditColor(textColor);
    engine->SetTextColorRGB(cache.textColor, kTextEditScopeAll);
    cache.backColor = PackTextEditColor(backColor);
    engine->SetBackColor(cache.backColor);
    cache.font = font;
    engine->SetFont(font, kTextEditScopeAll);
    cache.size = size;
    engine->SetFontSize(size, kTextEditScopeAll);
    cache.face = uint8_t(face);
    engine->SetBold((face & bold) != 0, kTextEditScopeAll);
    engine->SetItalic((face & italic) != 0, kTextEditScopeAll);
    engine->SetUnderline((face & underline) != 0, kTextEditScopeAll);
    engine->SetOutline((face & outline) != 0, kTextEditScopeAll);
    cache.alignment = alignment;
    engine->SetAlignment(alignment, false);
    cache.sends += 6;
    cache.firstUse = false;
    const VRect area(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    engine->DrawTextInRect(nullptr, area, flags != 0, nullptr);
}

void VFormObject_Array::SetTextStyle(const int16_t*, const uint8_t*, const int16_t*) {
    // Drops the kept row height, since a measured one depends on the font; GetRowHeight works it
    // out again at its next call.
    fRowHeight = -1;
}

void VFormObject_Array::Click(const EventRecord& event) {
    IFormObjectContexts& contexts = Contexts();
    WindowRef window = contexts.GetWindowRef(fContext);
    VClic click(event, window);
    click.CountClicks();
    // Recorded before the row is known, and withdrawn below if the click turns out to change the
    // selection.
    contexts.SetDoubleClick(fContext, click.IsMultiClick());
    const Point local = WindowLocalPoint(window, event.where);
    ControlPartCode part = kControlNoPart;
    if (IsClickInControl(local, &part)) {
        // A click on the scroll bar only scrolls: the areas follow the bar while it is tracked.
        ControlRef bar = GetRecordControl();
        TrackControl(bar, local, gAreaScrollAction);
        HiliteControl(bar, kControlNoPart);
        return;
    }
    // Tested after the scroll bar, so a disabled area can still be scrolled but not selected in.
    if (IsDisabled()) return;
    Rect bounds{0, 0, 0, 0};
    GetBoundsInWindow(&bounds, -1);
    const int32_t offset = local.v - bounds.top;
    const int32_t rowHeight = GetRowHeight();
    // Rows above the area's top (a click just outside it) count as no element.
    const int32_t row = offset < 0 ? -1 : offset / rowHeight;
    // A click 45 pixels below the top with rows of 20 falls in row 2; with a top row of 3 that is
    // element 2 + 3 + 1 = 6.
    int32_t element = row + GetTopRow() + 1;
    bool changed = false;
    for (VFormObject_Array* area : ChainFromHead()) {
        ValueCell cell;
        int32_t size = 0, current = 0;
        if (!area->ReadArray(&cell, &size, &current)) continue;
        if (element < 1 || element > size) element = 0;
        // Each area of the chain stores the selection in its own array, and just those whose
        // element changed are redrawn.
        if (element != current && area->SetCurrentElement(element)) {
            area->InvalidateIfVisible(false);
            changed = true;
        }
    }
    // Two quick clicks on different rows are two single clicks: a double click counts when its
    // second click finds the row already selected.
    if (changed) contexts.SetDoubleClick(fContext, false);
    RunActionAndClickEvent(contexts.IsDoubleClick(fContext) ? kDoubleClickEvent : kClickEvent);
}

bool VFormObject_Array::HandleEvent(const EventRecord& event) {
    if (event.what != kMouseWheelKind) return false;
    VFormObject_Array* head = FindChainHead();
    // The head is the area whose bar moves the chain, so the event is handed to it. It finds
    // itself as head, so the call goes one level deep.
    if (head != this) return head->HandleEvent(event);
    ControlRef bar = GetRecordControl();
    if (!bar || !HasScrollBarFlag()) return false;
    const int32_t delta = int32_t(event.message);
    const int32_t value = GetControl32BitValue(bar);
    const int32_t maximum = GetControl32BitMaximum(bar);
    // Subtracted in 64 bits so an extreme delta can't overflow before the clamp. A positive delta
    // moves towards the top: value 5 and delta 3 give 2.
    const int64_t wanted = int64_t(value) - int64_t(delta);
    const int32_t next = int32_t(std::clamp<int64_t>(wanted, 0, std::max<int32_t>(maximum, 0)));
    if (next != value) {
        SetControl32BitValue(bar, next);
        // Called directly, as setting the value by program does not run the control's action; this
        // is what moves the rows along the chain. At either end of the range nothing changes, yet
        // the event still counts as handled.
        ScrollBarAction(bar, kWheelPart);
    }
    return true;
}

void VFormObject_Array::UpdateFromValue(bool) {
    if (FormObjectContexts().IsBuiltInDialog(fContext) == false) {
        SetCurrentElement(0);
        SetTopRow(0);
    }
    Contexts().ReloadArrayChoices(fRecord);
}

void VFormObject_Array::AttachToPage(bool) {
    if (RowSituation() == 2) return;
    ValueCell cell;
    int32_t size = 0;
    // For the page-changing action the current element follows the page number, held to the
    // array's size: page 7 with 5 elements selects 5.
    if (GetActionCode() == kActionGotoPage && ReadArray(&cell, &size, nullptr))
        SetCurrentElement(std::min<int32_t>(size, Contexts().GetCurrentPage(fContext)));
    CreateScrollBar();
}

void VFormObject_Array::DetachFromPage(bool) {
    if (RowSituation() == 2) return;
    // The control goes but the record's flag stays, so AttachToPage can make the bar again.
    if (ControlRef bar = GetRecordControl()) DisposeControl(bar);
    SetRecordControl(nullptr);
}

void VFormObject_Array::Offset(const Rect&, const Rect& newRect) {
    if (ControlRef bar = GetRecordControl()) {
        const bool shown = IsControlVisible(bar);
        // Hidden during the move so the bar is not drawn at its old place or halfway; its former
        // visibility is put back afterwards.
        SetControlVisibility(bar, false, false);
        const Rect moved{newRect.top, Clamp16(newRect.right - GetScrollBarWidth()), newRect.bottom,
                         newRect.right};
        SetControlBounds(bar, &moved);
        SetControlVisibility(bar, shown, false);
    }
    // A new height changes how many rows fit, and with that the bar's maximum and the highest top
    // row.
    if (IsOnCurrentPage()) UpdateScrollBar(false);
}

bool VFormObject_Array::RefreshDynamicContent(bool dirty) {
    ValueCell cell;
    Undefine(cell);
    if (!GetValue(&cell, nullptr, false)) return false;
    // Returning here when nothing changed spares the redraw and the spreading to the chain.
    if (!HasValueChanged(true)) return false;
    int32_t size = 0;
    if (GetActionCode() == kActionGotoPage && ReadArray(&cell, &size, nullptr))
        SetCurrentElement(std::min<int32_t>(size, Contexts().GetCurrentPage(fContext)));
    InvalidateIfVisible(dirty);
    // The order matters: this brings the current element into view and settles the top row, which
    // SpreadToChain then copies to the linked areas.
    UpdateScrollBar(true);
    SpreadToChain();
    return true;
}
