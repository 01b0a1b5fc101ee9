/*
 * Holds the behaviour form objects share at run time: many virtual operations default to doing
 * nothing, while geometry, list bands, redraw and the merging of static text are worked out here.
 * An object reads and writes its definition through a record handle and asks the contexts service
 * for window mapping, list lines, pages and invalidation. Changes set fDirty, which
 * UpdateAtCycleEnd turns into a refresh or a redraw. Static text with references keeps its source
 * aside, and each refresh merges a copy of it into the record. Pointers into the record must be
 * fetched again after a call that can move memory.
 */
#include "forms/objects/VFormObject.h"

#include <kzmac/MacMemory.h>
#include <kzmac/QDCursors.h>
#include <kzmac/QDPorts.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "drawing/quickdraw/PictureDrawing.h"
#include "forms/definitions/Splitters.h"
#include "forms/objects/FormObjectKinds.h"
#include "forms/objects/FormObjectServices.h"
#include "forms/objects/VFormObjectRef.h"
#include "language/ValueCells.h"
#include "shell/globals/MemoryHelpers.h"
#include "shell/helpers/TextComparison.h"
#include "shell/windows/LayoutExtras.h"
#include "toolbox/core/VString.h"
#include "toolbox/system/VIntlManagerRoot.h"
#include "toolbox/system/VIntlMgr.h"
#include "ui/VDragDropProperties.h"

namespace {

using namespace formobjectkinds;

IFormObjectContexts& Contexts() {
    return FormObjectContexts();
}

// Returns a copy, which stays good when the record's handle block moves.
Rect BoundsOf(FormRecordHandle record) {
    return (*record)->bounds;
}

bool SameRect(const Rect& a, const Rect& b) {
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// A "<" followed anywhere later by a ">"; the second byte of a two-byte character counts as
// neither.
bool TextHasReference(Handle text, const VIntlMgr* manager) {
    if (!text || !*text) return false;
    const int32_t size = GetHandleSize(text);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*text);
    // In "x > y < z" the > comes before any <, so the answer is false; a < that is never closed
    // gives false as well.
    bool open = false;
    for (int32_t i = 0; i < size; ++i) {
        const uint8_t c = bytes[i];
        if (manager && manager->StartsTwoByteChar(c)) {
            ++i;
            continue;
        }
        if (c == '<')
            open = true;
        else if (c == '>' && open)
            return true;
    }
    return false;
}

// The line's rectangle widened to the pen for horizontal and vertical lines.
Rect WidenLine(FormRecordHandle record, Rect r) {
    const ShapeRecord* line = RecordAs<ShapeRecord>(record);
    const int16_t penWidth = line->penWidth;
    const int16_t penHeight = line->penHeight;
    const bool direction = line->fillOrDirection != 0;
    // A flat line at top 10, bottom 10 with pen height 3 becomes 10 to 13, or 7 to 10 when the
    // direction flag is set. A line more than 1 apart both ways is slanted and comes back
    // unchanged.
    if (std::abs(r.bottom - r.top) <= 1) {
        const int16_t w = penHeight > 1 ? penHeight : 1;
        if (direction)
            r.top = int16_t(r.bottom - w);
        else
            r.bottom = int16_t(r.top + w);
    } else if (std::abs(r.right - r.left) <= 1) {
        const int16_t w = penWidth > 1 ? penWidth : 1;
        if (direction)
            r.left = int16_t(r.right - w);
        else
            r.right = int16_t(r.left + w);
    }
    return r;
}

// How far OutsetByBorder pushes each edge outward; a variant outside 1 to 7 gives 0 and leaves the
// rectangle alone.
int16_t Outset(int32_t variant) {
    switch (variant) {
    case 1:
    case 2:
        return 2;
    case 3:
    case 4:
        return 3;
    case 5:
        return 4;
    case 6:
        return 3;
    case 7:
        return 2;
    default:
        return 0;
    }
}

// Takes the edges in the order Rect holds them. SetRectRgn wants left before top, and since all
// four are plain integers a swapped pair would compile without complaint.
void SetRectShape(RgnHandle shape, int16_t top, int16_t left, int16_t bottom, int16_t right) {
    SetRectRgn(shape, left, top, right, bottom);
}

// A name holding an encoded reference to a compiled variable: 5 characters, the first a code
// from 0 to 7, then the reference's 32-bit value. Such names are matched byte for byte: the
// language's text comparison would take two different values for the same name (letters
// with and without diacritics compare equal), and the value is never an address here.
bool IsEncodedNameReference(const uint8_t* name) {
    return name[0] == 5 && name[1] <= 7;
}

} // namespace

bool IsPluginAreaObject(FormRecordHandle record) {
    // The type is checked before the cast, because displayKind has a meaning only in an active
    // object record.
    if (TypeOf(record) != kActiveObjectRecordType) return false;
    const uint8_t kind = RecordAs<ActiveObjectRecord>(record)->displayKind;
    return kind == 10 || kind == 11;
}

VFormObject::VFormObject(VFormContext* context, FormRecordHandle record, int32_t page)
    : fRecord(record), fContext(context), fPage(page) {
    // The destructor releases this reference; GetIntlMgr adds another for its caller.
    fIntlMgr = GetIntlMgrForLanguage(LanguageOfRecord(record));
    if (IsStaticTextType(TypeOf(record))) {
        Handle text = HandleFromRef(RecordAs<TextRecord>(record)->text);
        if (TextHasReference(text, fIntlMgr)) {
            Handle empty = NewHandle(0);
            // Without memory for the empty text the object keeps the text as it is and shows
            // it unmerged.
            if (empty) {
                // From here the object owns the original text and the record holds the empty one.
                // RefreshStaticText replaces the record's text only, so the source keeps its
                // references for the next merge.
                fStaticTextSource = text;
                RecordAs<TextRecord>(record)->text = ToRef32(empty);
            }
        }
    }
}

VFormObject::~VFormObject() {
    // Lines of a method still running (one that closed this form) go when its run ends.
    int32_t count = fMethodLineCount;
    fRunWatches.DisposeLines(&fMethodLines, &count);
    fMethodLineCount = 0;
    if (fValueCell) {
        DisposeValue(*fValueCell);
        DisposePtr(reinterpret_cast<Ptr>(fValueCell));
    }
    // Only the unmerged source is freed; the merged text stays in the record's field.
    if (fStaticTextSource) DisposeHandle(fStaticTextSource);
    ReleaseFormatObject();
    if (fEntryFilter) DisposeHandle(fEntryFilter);
    if (fIntlMgr) fIntlMgr->Release();
}

// ---- the virtual operations' defaults ----

int16_t VFormObject::GetMarginH() {
    return 0;
}
int16_t VFormObject::GetMarginV() {
    return 0;
}
int16_t VFormObject::GetVScrollBarWidth() {
    return 0;
}
int16_t VFormObject::GetHScrollBarHeight() {
    return 0;
}

void VFormObject::GetContentRect(Rect* out, bool) {
    if (!out) return;
    Rect r = Contexts().MapRectToWindow(fContext, BoundsOf(fRecord), -1);
    // Widening has to come before the outset: a flat line outset by 2 on each side would be 4
    // high, and WidenLine would no longer take it for a horizontal one.
    if (TypeOf(fRecord) == kLineRecordType) r = WidenLine(fRecord, r);
    OutsetByBorder(&r);
    *out = r;
}

void VFormObject::SetHidden(bool hidden, bool quiet, void* reference) {
    // No change means no dirty mark and no ApplyVisibility call, so subclasses hear only of real
    // switches.
    if (IsHidden() == hidden) return;
    uint8_t flags = (*fRecord)->flags;
    flags =
        hidden ? uint8_t(flags | kFormRecordHiddenFlag) : uint8_t(flags & ~kFormRecordHiddenFlag);
    (*fRecord)->flags = flags;
    // A quiet change touches the record's flag alone: no redraw is noted and ApplyVisibility isn't
    // called.
    if (quiet) return;
    if (!SkipsRedrawInDetailPass()) fDirty = 1;
    ApplyVisibility(hidden, reference);
}

void VFormObject::GetText(VString* sink) {
    if (sink) sink->ClearChars(false);
}
void VFormObject::SetText(const VString*) {}
bool VFormObject::IsTextKind() {
    return false;
}

// The shape is also working space: frames and thin lines overwrite it with their own region. The
// accumulated region is the result, and the record type and its settings decide whether the shape
// is added to it, cut from it or ignored.
void VFormObject::AddVisibleRegion(RgnHandle shape, RgnHandle accumulated) {
    if (!shape || !accumulated) return;
    enum { kNone, kAdd, kSubtract } action = kNone;
    const Rect r = BoundsOf(fRecord);
    switch (TypeOf(fRecord)) {
    case kRectRecordType: {
        const ShapeRecord* rect = RecordAs<ShapeRecord>(fRecord);
        // An unfilled rectangle covers just its frame, built from four edge strips. A strip is as
        // thick as the pen but at least 1, or at least 2 for variants 3 and 4: pen width 1 with
        // variant 3 gives side strips 2 wide.
        if (!rect->fillOrDirection) {
            const int32_t variant = rect->themeVariant;
            const int16_t t = (variant == 3 || variant == 4) ? 2 : 1;
            const int16_t w = std::max<int16_t>(rect->penWidth, t);
            const int16_t h = std::max<int16_t>(rect->penHeight, t);
            RgnHandle strip = NewRgn();
            // Leaves before either region has been changed.
            if (!strip) return;
            SetEmptyRgn(shape);
            SetRectShape(strip, r.top, r.left, r.bottom, int16_t(r.left + w));
            UnionRgn(shape, strip, shape);
            SetRectShape(strip, r.top, int16_t(r.right - w), r.bottom, r.right);
            UnionRgn(shape, strip, shape);
            SetRectShape(strip, r.top, r.left, int16_t(r.top + h), r.right);
            UnionRgn(shape, strip, shape);
            SetRectShape(strip, int16_t(r.bottom - h), r.left, r.bottom, r.right);
            UnionRgn(shape, strip, shape);
            DisposeRgn(strip);
        }
        action = kAdd;
        break;
    }
    case kRoundRectRecordType:
        action = RecordAs<ShapeRecord>(fRecord)->fillOrDirection ? kAdd : kNone;
        break;
    case kTextRecordType:
        action = RecordAs<TextRecord>(fRecord)->opaque ? kAdd : kNone;
        break;
    case kLineRecordType:
        // A slanted line leaves the accumulated region alone, as its bounding rectangle covers far
        // more than the line itself.
        if (std::abs(r.bottom - r.top) <= 1 || std::abs(r.right - r.left) <= 1) {
            const Rect line = WidenLine(fRecord, r);
            RectRgn(shape, &line);
            action = kAdd;
        }
        break;
    case kFieldRecordType:
        // IsInVisibleRows is also false outside a list context, so a field on a plain page is cut
        // from the region whatever its auto flag says.
        if (IsInVisibleRows(false))
            action = RecordAs<FieldRecord>(fRecord)->autoFlag ? kAdd : kNone;
        else
            action = kSubtract;
        break;
    case kActiveObjectRecordType: {
        const ActiveObjectRecord* active = RecordAs<ActiveObjectRecord>(fRecord);
        if (active->displayKind == 29) {
            Rect line = r;
            // RectRgn makes an empty region from a rectangle without height or width, so a flat
            // line is first made 2 high or 2 wide.
            if (r.bottom - r.top < 2 && r.right - r.left >= r.bottom - r.top)
                line.bottom = int16_t(r.top + 2);
            else if (r.right - r.left < 2)
                line.right = int16_t(r.left + 2);
            RectRgn(shape, &line);
            action = kAdd;
        } else if (active->displayKind == 0 || active->displayKind == 1) {
            if (IsInVisibleRows(false))
                action = active->autoFlag ? kAdd : kNone;
            else
                action = kSubtract;
        }
        break;
    }
    case kPictureRecordType:
    case kLibraryPictureRecordType:
        if (IsInVisibleRows(false))
            action = RecordAs<PictureRecord>(fRecord)->transparent ? kAdd : kNone;
        else
            action = kSubtract;
        break;
    default:
        break;
    }
    if (action == kAdd)
        UnionRgn(accumulated, shape, accumulated);
    else if (action == kSubtract)
        DiffRgn(accumulated, shape, accumulated);
}

// ContainsPoint tests geometry alone, so the hidden state has to be checked here.
bool VFormObject::HitTest(Point point, int32_t row) {
    if (IsHidden()) return false;
    return ContainsPoint(point, row);
}

void VFormObject::GetFormatText(Str255 out) {
    if (out) out[0] = 0;
}
void VFormObject::SetFormatText(ConstStr255Param) {}
void VFormObject::GetTitle(Str255 out) {
    GetFormatText(out);
}
void VFormObject::SetTitle(ConstStr255Param text) {
    SetFormatText(text);
}

bool VFormObject::IsEnterable() {
    return false;
}
void VFormObject::SetEnterable(bool) {}
void VFormObject::SetExtText(ConstStr255Param) {}
void VFormObject::SetExtLong(int32_t) {}
void VFormObject::SetScrollBars(bool, bool) {}
void VFormObject::GotoRow(int32_t) {}
void VFormObject::ScrollToRow(int32_t, bool) {}

bool VFormObject::MatchesRef(const VFormObjectRef* reference) {
    if (!reference) return false;
    // A reference with a name is decided by the name alone; the data source is compared only when
    // there is none.
    if (reference->HasName()) {
        // Both names are length-byte strings of at most 31 characters; a name that holds an
        // encoded variable reference is compared as the bytes it holds.
        uint8_t own[kFormRecordNameSize];
        std::memcpy(own, (*fRecord)->name, sizeof own);
        // The name is copied out first, so an oversized length byte can be cut without changing
        // the record.
        if (own[0] > kFormRecordNameMax) own[0] = kFormRecordNameMax;
        uint8_t name[kFormRecordNameSize];
        reference->GetName(name);
        // The byte comparison covers own[0] + 1 bytes, length byte included, so names of different
        // lengths already differ at the first byte.
        if (IsEncodedNameReference(own) || IsEncodedNameReference(name))
            return std::memcmp(own, name, size_t(own[0]) + 1) == 0;
        return CompareNameStrings(own, name) == kCompareEqual;
    }
    const VKzPointer* pointer = reference->GetPointer();
    // A null pointer matches nothing, not even an object whose own data source is empty.
    if (!pointer || pointer->IsNull(kCurrentElement)) return false;
    PointerBlock own;
    GetDataSourceRef(&own);
    return EqualPointerRecords(own, pointer->GetBlock());
}

void VFormObject::GetNavigationKeys(uint8_t set[32]) {
    if (!set) return;
    // The set has one bit for each of 256 key codes. Key 13 sets bit 5 of byte 1, as 13 / 8 = 1
    // and 13 % 8 = 5. Bits already set are kept, so the caller must pass an initialized set.
    for (const uint8_t key : {uint8_t(9), uint8_t(13), uint8_t(3)})
        set[key / 8] = uint8_t(set[key / 8] | (1u << (key % 8)));
}

void VFormObject::UpdateEditCommands(uint32_t*) {}

void VFormObject::UpdateAtCycleEnd() {
    if (IsOnCurrentPage()) {
        bool dirty = fDirty != 0;
        // Cleared before the refresh, so that a change noted while it runs is kept for the next
        // cycle.
        fDirty = 0;
        // An object in the list's rows is refreshed only while a row is being edited; otherwise
        // just a pending redraw is carried out.
        const bool rowWithoutEdit = IsInVisibleRows(false) && Contexts().GetEditedRow(fContext) < 0;
        // A refresh that answers true has already invalidated the object, so the pending redraw is
        // dropped to avoid a second one.
        if (!rowWithoutEdit && RefreshDynamicContent(dirty)) dirty = false;
        // Forced, because an object that was just hidden must still have its old place redrawn,
        // and without force InvalidateIfVisible skips hidden objects.
        if (dirty) InvalidateIfVisible(true);
        return;
    }
    // Off the current page fDirty is left set, so the redraw waits until the page is shown.
    if (IsInVisibleRows(false)) return;
    NotifyRecordEvent();
}

void VFormObject::GetDataSourceRef(PointerBlock* out) {
    if (!out) return;
    std::memset(out, 0, sizeof *out);
    out->fClass = kPointerClassTableOrField;
}

void VFormObject::ShowHelpTip(int32_t) {}

bool VFormObject::IsSameRadioGroup(VFormObject*) {
    return false;
}
void VFormObject::Undo() {}
void VFormObject::Redo() {}
void VFormObject::Cut() {
    // Copy has to come first, while the content is still there. Both calls are virtual, so a
    // subclass that overrides Copy and Clear gets a working Cut.
    Copy();
    Clear();
}
void VFormObject::Copy() {}
void VFormObject::Paste() {}
void VFormObject::Clear() {}
void VFormObject::SelectAll() {}
void VFormObject::SetSelectionRange(int32_t, int32_t) {}
bool VFormObject::HasView() {
    return false;
}

void VFormObject::Draw(VPainter*, bool) {
    const uint8_t type = TypeOf(fRecord);
    switch (type) {
    case kTextRecordType:
    case kGroupBoxRecordType: {
        bool changed = false;
        // Merging right before drawing puts the current text in the record that DrawStaticObject
        // is given. The changed answer isn't needed, since the object is being drawn anyway.
        RefreshStaticText(&changed);
        [[fallthrough]];
    }
    case kRectRecordType:
    case kRoundRectRecordType:
    case kOvalRecordType:
    case kLineRecordType:
    case kPictureRecordType:
    case kLibraryPictureRecordType:
    case kGroupRecordType:
    case kMatrixRecordType:
        Contexts().DrawStaticObject(this, fRecord);
        break;
    // Other record types draw nothing here; their subclasses have to override Draw.
    default:
        break;
    }
}

void VFormObject::DrawWithFlag(VPainter* painter) {
    Draw(painter, true);
}
VFrame* VFormObject::GetView() {
    return nullptr;
}
bool VFormObject::CanStartDrag() {
    return false;
}
void VFormObject::SetLanguage(int32_t) {}
void VFormObject::Press() {}
void VFormObject::SetActive(bool, bool) {}
void VFormObject::Idle() {}
void VFormObject::Click(const EventRecord&) {}
bool VFormObject::HandleEvent(const EventRecord&) {
    return false;
}

bool VFormObject::KeyDown(const EventRecord&) {
    return false;
}

void VFormObject::UpdateFromValue(bool) {}
void VFormObject::AttachToPage(bool) {}
void VFormObject::DetachFromPage(bool) {}
void VFormObject::ApplyVisibility(bool, void*) {}
void VFormObject::Offset(const Rect&, const Rect&) {}

bool VFormObject::ContainsPoint(Point point, int32_t row) {
    Rect r;
    GetBoundsInWindow(&r, row);
    return PtInRect(point, &r);
}

bool VFormObject::RefreshDynamicContent(bool) {
    if (!IsStaticTextType(TypeOf(fRecord))) return false;
    bool changed = false;
    RefreshStaticText(&changed);
    // Invalidates before answering true, which UpdateAtCycleEnd counts on when it drops its own
    // redraw.
    if (changed) InvalidateIfVisible(false);
    return changed;
}

void VFormObject::NotifyRecordEvent() {}

// ---- accessors ----

void VFormObject::GetDefinitionRect(Rect* out) const {
    if (out) *out = BoundsOf(fRecord);
}

void VFormObject::GetBoundsInWindow(Rect* out, int32_t row) const {
    if (out) *out = Contexts().MapRectToWindow(fContext, BoundsOf(fRecord), row);
}

// The caller gets a reference of its own and must release it; null means the object has no
// manager.
VIntlMgr* VFormObject::GetIntlMgr() const {
    if (fIntlMgr) fIntlMgr->Retain();
    return fIntlMgr;
}

uint32_t VFormObject::GetTextEncoding() const {
    return fIntlMgr ? fIntlMgr->GetTextEncoding() : 0;
}

Handle VFormObject::GetExtendedProperties(bool create) {
    uint32_t* field = nullptr;
    switch (TypeOf(fRecord)) {
    case kFieldRecordType:
        field = &RecordAs<FieldRecord>(fRecord)->extendedProperties;
        break;
    case kActiveObjectRecordType:
        field = &RecordAs<ActiveObjectRecord>(fRecord)->extendedProperties;
        break;
    default:
        return nullptr;
    }
    uint32_t ref = 0;
    std::memcpy(&ref, field, sizeof ref);
    // Without create a missing block is left missing. With it the new block's reference goes into
    // the record, so later calls find the same block.
    if (ref == 0 && create) {
        Handle block = NewLayoutObjectExtras();
        if (!block) return nullptr;
        ref = ToRef32(block);
        // The record may have moved while the block was made.
        if (TypeOf(fRecord) == kFieldRecordType)
            RecordAs<FieldRecord>(fRecord)->extendedProperties = ref;
        else
            RecordAs<ActiveObjectRecord>(fRecord)->extendedProperties = ref;
    }
    return HandleFromRef(ref);
}

void* VFormObject::GetDragDropProperties() const {
    switch (TypeOf(fRecord)) {
    case kFieldRecordType:
        return FromRef32(RecordAs<FieldRecord>(fRecord)->dragDrop);
    case kActiveObjectRecordType:
        return FromRef32(RecordAs<ActiveObjectRecord>(fRecord)->dragDrop);
    case kListBoxRecordType:
        return FromRef32(RecordAs<ListBoxRecord>(fRecord)->dragDrop);
    default:
        return nullptr;
    }
}

bool VFormObject::GetAutoSizeInfo(int16_t* orientation) const {
    return IsSplitterObject(fRecord, orientation);
}

void VFormObject::ReleaseFormatObject() {
    if (fFormatObject) fFormatObject->Release();
    // With the field cleared, a second call, such as the destructor's, finds nothing to release.
    fFormatObject = nullptr;
}

// ---- bounds, bands, visibility and redraw ----

bool VFormObject::IsHidden() const {
    return ((*fRecord)->flags & kFormRecordHiddenFlag) != 0;
}

bool VFormObject::SkipsRedrawInDetailPass() const {
    // Partly is true here, so an object that only overlaps the row band is skipped as well.
    return Contexts().IsDisplayDetailPass() && IsInVisibleRows(true);
}

void VFormObject::NoteAttributeChange() {
    if (!SkipsRedrawInDetailPass() && !IsHidden()) fDirty = 1;
}

int32_t VFormObject::GetThemeVariant() const {
    // Each record type keeps the variant at its own place, so the type must pick the cast. Types
    // without one answer 0, for which Outset adds nothing.
    switch (TypeOf(fRecord)) {
    case kFieldRecordType:
        return RecordAs<FieldRecord>(fRecord)->themeVariant;
    case kRectRecordType:
    case kRoundRectRecordType:
    case kOvalRecordType:
    case kLineRecordType:
        return RecordAs<ShapeRecord>(fRecord)->themeVariant;
    case kTextRecordType:
        return RecordAs<TextRecord>(fRecord)->themeVariant;
    case kActiveObjectRecordType:
        return RecordAs<ActiveObjectRecord>(fRecord)->themeVariant;
    case kSubformRecordType:
        return RecordAs<SubformRecord>(fRecord)->themeVariant;
    case kGroupRecordType:
        return RecordAs<GroupRecord>(fRecord)->themeVariant;
    case kMatrixRecordType:
        return RecordAs<MatrixRecord>(fRecord)->themeVariant;
    case kListBoxRecordType:
        return RecordAs<ListBoxRecord>(fRecord)->themeVariant;
    default:
        return 0;
    }
}

void VFormObject::OutsetByBorder(Rect* rect) const {
    if (!rect) return;
    const int16_t d = Outset(GetThemeVariant());
    // A negative inset grows the rectangle: variant 5 turns edges 10 and 20 into 6 and 24.
    if (d) InsetRect(rect, int16_t(-d), int16_t(-d));
}

bool VFormObject::IsOnCurrentPage() const {
    // An object on page 0 belongs to every page.
    return fPage == 0 || fPage == Contexts().GetCurrentPage(fContext);
}

bool VFormObject::IsInVisibleRows(bool partly) const {
    if (!Contexts().IsListContext(fContext)) return false;
    const FormListLines lines = Contexts().GetListLines(fContext);
    const Rect r = BoundsOf(fRecord);
    // The rows lie between the header and detail lines. With header 20 and detail 50, bounds from
    // 15 to 30 overlap the band but don't fit inside it, so they count only when partly is set.
    if (partly) return r.top < lines.detail && r.bottom > lines.header;
    return r.top >= lines.header && r.bottom <= lines.detail;
}

bool VFormObject::IsInHeaderBand(bool useTop) const {
    if (!Contexts().IsListContext(fContext)) return false;
    const Rect r = BoundsOf(fRecord);
    // With useTop an object that starts above the header line counts even if it reaches past it;
    // without it the bottom edge must be above the line too.
    return (useTop ? r.top : r.bottom) < Contexts().GetListLines(fContext).header;
}

bool VFormObject::IsInFooterBand(bool useBottom, bool belowFooterAllowed) const {
    if (!Contexts().IsListContext(fContext)) return false;
    const FormListLines lines = Contexts().GetListLines(fContext);
    const Rect r = BoundsOf(fRecord);
    // With the break line at 80, bounds from 70 to 90 pass only with useBottom. An edge exactly on
    // the break line still belongs to the band above.
    if ((useBottom ? r.bottom : r.top) <= lines.breakLine) return false;
    return belowFooterAllowed || r.bottom <= lines.footer;
}

bool VFormObject::IsVisibleInContext(int32_t selector) const {
    // Has to be caught first: -1 has every bit set and would otherwise be read as all options at
    // once, the inversion included.
    if (selector == -1) return true;
    const int32_t bands = selector & kSelectAllBands;
    const bool partly = (selector & kSelectPartly) != 0;
    bool selected = false;
    // All bands together select the object outside a list context too. With fewer bands, an object
    // that isn't in a list stays unselected up to the inversion.
    if (bands == kSelectAllBands) {
        selected = true;
    } else if (Contexts().IsListContext(fContext)) {
        const FormListLines lines = Contexts().GetListLines(fContext);
        const Rect r = BoundsOf(fRecord);
        if (bands & kSelectRowBand) selected = IsInVisibleRows(partly);
        if (!selected && (bands & kSelectHeaderBand)) selected = IsInHeaderBand(partly);
        if (!selected && (bands & kSelectFooterBand)) selected = IsInFooterBand(partly, true);
        if (!selected && (bands & kSelectBreakBand)) {
            selected = partly ? (lines.detail < r.bottom && r.bottom <= lines.breakLine) ||
                                    (lines.detail <= r.top && r.top < lines.breakLine)
                              : r.top >= lines.detail && r.bottom <= lines.breakLine;
        }
    }
    // The order of these steps matters. The inversion affects the band result alone; opaque kinds
    // are then added back, and the plug-in and row state tests come last, so they can still drop
    // an object that any earlier step selected.
    if (selector & kSelectInvert) selected = !selected;
    if (!selected && (selector & kSelectOpaqueKinds) && IsOpaqueKind()) selected = true;
    if (selected && (selector & kSelectNoPluginAreas) && IsPluginAreaObject(fRecord))
        selected = false;
    if (selected && (selector & kSelectRowStateBits)) {
        // The upper 16 bits are the row states wanted, and all of them must be present: wanted 5
        // against a state of 4 fails. The cast to unsigned keeps a set top bit from being spread
        // by the shift.
        const uint32_t wanted = static_cast<uint32_t>(selector) >> 16;
        if ((fRowStateBits & wanted) != wanted) selected = false;
    }
    return selected;
}

bool VFormObject::IsOpaqueKind() const {
    const uint8_t type = TypeOf(fRecord);
    switch (type) {
    case kRectRecordType:
    case kRoundRectRecordType:
    case kOvalRecordType:
        return RecordAs<ShapeRecord>(fRecord)->fillOrDirection != 0;
    case kTextRecordType:
        return RecordAs<TextRecord>(fRecord)->opaque != 0;
    case kLineRecordType:
    case kPictureRecordType:
    case kSubformRecordType:
        return false;
    default:
        // Types from kGroupRecordType to kLibraryPictureRecordType are not opaque unless a case
        // above says otherwise; types outside that range are.
        return type < kGroupRecordType || type > kLibraryPictureRecordType;
    }
}

void VFormObject::GetVisibleBounds(Rect* out) const {
    if (!out) return;
    // Starts from the context's whole rectangle and cuts it by band: rows keep the part between
    // the header and detail lines, objects above the header end there, and those below the break
    // line start at the detail line. An object that straddles a line keeps the whole rectangle.
    Rect r = Contexts().GetOriginInWindow(fContext, true);
    if (Contexts().IsListContext(fContext)) {
        const FormListLines lines = Contexts().GetListLines(fContext);
        const Rect b = BoundsOf(fRecord);
        if (IsInVisibleRows(false)) {
            r.top = Contexts().GetHeaderLine(fContext, false);
            r.bottom = Contexts().GetDetailLine(fContext, false);
        } else if (b.bottom < lines.header) {
            r.bottom = Contexts().GetHeaderLine(fContext, false);
        } else if (b.top > lines.breakLine) {
            r.top = Contexts().GetDetailLine(fContext, false);
        }
    }
    *out = r;
}

void VFormObject::InvalidateIfVisible(bool force) {
    if (SkipsRedrawInDetailPass()) return;
    if (IsHidden() && !force) return;
    if (!IsOnCurrentPage()) return;
    Rect content, visible, r;
    GetContentRect(&content, true);
    GetVisibleBounds(&visible);
    // SectRect answers false when the two don't meet, so an object scrolled out of sight causes no
    // update.
    if (!SectRect(&content, &visible, &r)) return;
    Contexts().InvalidateRect(fContext, r);
}

void VFormObject::MarkDirty(bool force) {
    if (SkipsRedrawInDetailPass()) return;
    if (force || !IsHidden()) fDirty = 1;
}

bool VFormObject::SetBounds(const Rect& rect, bool redraw) {
    if (SameRect(rect, BoundsOf(fRecord))) return false;
    const bool was = IsInVisibleRows(false);
    // The new bounds go into the record for a moment, just to ask whether they lie in the rows.
    // The old ones must be back before DetachFromPage and the first invalidation, which work on
    // the place being left.
    const Rect old = BoundsOf(fRecord);
    (*fRecord)->bounds = rect;
    const bool now = IsInVisibleRows(false);
    (*fRecord)->bounds = old;
    // Crossing the border of the row band detaches the object and attaches it again; a move that
    // doesn't cross it only updates the window rectangle.
    if (was != now) {
        DetachFromPage(false);
        if (redraw) InvalidateIfVisible(false);
        (*fRecord)->bounds = rect;
        AttachToPage(false);
        if (redraw) InvalidateIfVisible(false);
    } else {
        // Invalidating on both sides of the change covers the old place and the new one.
        if (redraw) InvalidateIfVisible(false);
        (*fRecord)->bounds = rect;
        UpdateWindowRect();
        if (redraw) InvalidateIfVisible(false);
    }
    // The layout counts as changed even when no redraw was asked for.
    Contexts().MarkLayoutChanged(fContext, this);
    return true;
}

void VFormObject::UpdateWindowRect() {
    const Rect w = Contexts().MapRectToWindow(fContext, BoundsOf(fRecord), -1);
    if (SameRect(w, fWindowRect)) return;
    // Offset takes references, so it is given a copy: the old rectangle then stays steady even if
    // an override changes fWindowRect. The field is set to the new rectangle once Offset is done.
    const Rect cached = fWindowRect;
    Offset(cached, w);
    fWindowRect = w;
}

namespace {

// Makes the form window's port current with an empty clip for the life of the guard, so that
// nothing drawn meanwhile reaches the window; the later update draws the object.
class EmptyClipGuard {
public:
    explicit EmptyClipGuard(GrafPtr port) {
        if (!port) return;
        GetPort(&fPrevious);
        SetPort(port);
        fSaved = NewRgn();
        // At this point fPrevious is set and fPort is not, so the destructor puts the port back
        // but leaves the clip alone. Each field records a step that has to be undone.
        if (!fSaved) return;
        GetClip(fSaved);
        RgnHandle empty = NewRgn();
        if (empty) {
            SetClip(empty);
            // SetClip copies the region into the port, so this one can go at once.
            DisposeRgn(empty);
        }
        fPort = port;
    }
    ~EmptyClipGuard() {
        if (fPort) {
            GrafPtr current = nullptr;
            GetPort(&current);
            // SetClip works on the current port, so the form's port must be current again before
            // its saved clip is put back; what ran meanwhile may have switched ports.
            if (current != fPort) SetPort(fPort);
            SetClip(fSaved);
        }
        if (fSaved) DisposeRgn(fSaved);
        if (fPrevious) SetPort(fPrevious);
    }
    EmptyClipGuard(const EmptyClipGuard&) = delete;
    EmptyClipGuard& operator=(const EmptyClipGuard&) = delete;

private:
    GrafPtr fPort = nullptr;
    GrafPtr fPrevious = nullptr;
    RgnHandle fSaved = nullptr;
};

} // namespace

void VFormObject::AttachToPageClipped(bool flag) {
    EmptyClipGuard guard(Contexts().GetWindowPort(fContext));
    // Set directly and before AttachToPage, so that the attaching code finds the present place and
    // no Offset call is made for the difference.
    fWindowRect = Contexts().MapRectToWindow(fContext, BoundsOf(fRecord), -1);
    AttachToPage(flag);
}

void VFormObject::DetachFromPageClipped(bool flag) {
    EmptyClipGuard guard(Contexts().GetWindowPort(fContext));
    DetachFromPage(flag);
}

void VFormObject::ScrollIntoView() {
    // The subform objects that show the chain of enclosing subform list contexts, innermost
    // first; the walk stops at a context that is no subform list or a chain that loops.
    constexpr int32_t kMaxDepth = 64;
    VFormObject* holders[kMaxDepth];
    int32_t count = 0;
    VFormContext* context = fContext;
    while (count < kMaxDepth) {
        VFormObject* holder = Contexts().GetSubformObject(context);
        if (!holder) break;
        holders[count++] = holder;
        context = Contexts().GetParentContext(context);
        if (!context) break;
    }
    // The holders were collected from the inside out, so counting down scrolls the outermost
    // subform first. The object itself comes last, when the areas around it are already in place.
    for (int32_t i = count - 1; i >= 0; --i)
        Contexts().ScrollRectIntoView(holders[i]->fContext, BoundsOf(holders[i]->fRecord), -1);
    Contexts().ScrollRectIntoView(fContext, BoundsOf(fRecord), -1);
}

bool VFormObject::IsBeingEdited() const {
    if (Contexts().GetObjectInEntry(fContext) != this) return false;
    // For an object in the list's rows being the entry object isn't enough: the context must also
    // have a row under edit.
    if (IsInVisibleRows(true)) return Contexts().GetEditedRow(fContext) != -1;
    return true;
}

void VFormObject::DrawPictureInRect(PicHandle picture, const Rect& rect, uint8_t mode) {
    if (picture) DrawPictureWithBitsHook(picture, &rect, mode != 0);
}

void VFormObject::RefreshStaticText(bool* changed) {
    if (changed) *changed = false;
    if (!fStaticTextSource || !IsStaticTextType(TypeOf(fRecord))) return;
    Handle merged = fStaticTextSource;
    // HandToHand replaces the handle with one to a copy of its block, so the merge works on the
    // copy and the source stays unmerged.
    if (HandToHand(&merged) != noErr || !merged) return;
    // A failed merge leaves the record's text as it was and reports no change.
    if (!Contexts().MergeReferences(fContext, merged)) {
        DisposeHandle(merged);
        return;
    }
    Handle current = HandleFromRef(RecordAs<TextRecord>(fRecord)->text);
    bool differs = !current;
    if (current) {
        // The sizes are compared first, so memcmp reads no further than both blocks reach.
        const int32_t size = GetHandleSize(merged);
        differs = size != GetHandleSize(current) ||
                  (size > 0 && std::memcmp(*merged, *current, static_cast<size_t>(size)) != 0);
    }
    if (differs) {
        // The record gets the merged text before the old one is disposed, so its field never names
        // a freed handle.
        RecordAs<TextRecord>(fRecord)->text = ToRef32(merged);
        if (current) DisposeHandle(current);
    } else {
        // Equal text keeps the block the record has, and the caller sees no change to redraw.
        DisposeHandle(merged);
    }
    if (changed) *changed = differs;
}

VFormObjectRef* VFormObjectRefFromRecord(FormRecordHandle record) {
    if (!record || !*record) return nullptr;
    PointerBlock block;
    // Cleared first, because the block is passed on even when the record has no runtime object to
    // fill it.
    std::memset(&block, 0, sizeof block);
    if (auto* object = static_cast<VFormObject*>(FromRef32((*record)->runtimeObject)))
        object->GetDataSourceRef(&block);
    return VFormObjectRefOfRecordSource(record, block);
}

// The default of the contexts' interface (FormObjectServices.h): the object sends the event.
void IFormObjectContexts::RunObjectClickEvent(VFormContext*, FormRecordHandle record,
                                              int32_t event) {
    if (!record || !*record) return;
    auto* object = FromRef32As<VFormObject>((*record)->runtimeObject);
    // A record without a runtime object ignores the event. The object isn't used after the call,
    // since a method it runs may close the form and delete it.
    if (object) object->SendEvent(event, 1);
}
