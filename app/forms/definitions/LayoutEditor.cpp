/*
 * Loads a form from its resource into pages of linked layout objects, keeps them in entry order
 * and writes them back as a resource. Load tells stream data from the older record format and
 * hands the result to TakePages. The chain ends of the current page live in the editor's own
 * fields while it is current, and Pages copies them back into the page array, so code that reads
 * the array or changes page must go through Pages or SetCurrentPage. Resource calls run with the
 * form's file selected for their scope. The end of the code gathers changed rectangles into one
 * area and invalidates it.
 */
#include "forms/definitions/LayoutEditor.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>
#include <kzmac/StoredFields.h>

#include <cstring>

#include "dbfiles/PseudoResFile.h"
#include "dbfiles/PseudoResManager.h"
#include "dbfiles/PseudoResources.h"
#include "dbfiles/StructureOpen.h"
#include "forms/definitions/DesignReader.h"
#include "forms/definitions/EditableObjects.h"
#include "forms/definitions/GroupObjects.h"
#include "shell/processes/ProcessRecords.h"
#include "shell/windows/FormRecords.h"
#include "storage/Tables.h"
#include "toolbox/core/ServiceSlot.h"

namespace {

int32_t gLivingEditors = 0;

// Legacy data that begins with this byte has a four-byte header with the page count at offset 2;
// other legacy data is a single page without header.
constexpr uint8_t kLegacyLayoutMark = 13;
// Events 11 and 12 of the form's first mask word, set on every load.
constexpr uint32_t kLoadedFormEvents = 0x1800;
constexpr FormEventMask kLegacyFormEventMask{{0x1EBD3FFFu, 0u}};
constexpr int16_t kSameRowDistance = 4;
constexpr int32_t kVariableRuntimeType = 9;

bool InApplicationResourcesMode() {
    return gCurrentProcessRecord && gCurrentProcessRecord->applicationResourcesMode != 0;
}

// Either byte order of the mark is accepted; the size is tested first so that shorter data is not
// read past its end.
bool IsStreamData(const uint8_t* p, int32_t size) {
    return size >= 4 && (std::memcmp(p, "FORM", 4) == 0 || std::memcmp(p, "MROF", 4) == 0);
}

// Selects the file for the scope of one resource call.
class UseFile {
public:
    // The destructor selects the former file again, so early returns inside the scope need no
    // clean-up of their own.
    explicit UseFile(int16_t ref) : fSaved(PseudoCurResFile()) { PseudoUseResFile(ref); }
    ~UseFile() { PseudoUseResFile(fSaved); }
    UseFile(const UseFile&) = delete;
    UseFile& operator=(const UseFile&) = delete;

private:
    int16_t fSaved;
};

// Tops at 10 and 14 count as one row and the left edges decide; tops at 10 and 15 are two rows and
// the higher object comes first.
bool ComesBefore(const LayoutObject* a, const LayoutObject* b) {
    const int32_t dy = int32_t(a->bounds.top) - b->bounds.top;
    if (dy > kSameRowDistance || dy < -kSameRowDistance) return a->bounds.top < b->bounds.top;
    return a->bounds.left < b->bounds.left;
}

// Exchanges the places of a and b in the chain whose ends are first and last.
void SwapInChain(LayoutObject** first, LayoutObject** last, LayoutObject* a, LayoutObject* b) {
    // a must stand before b in the chain: the code below updates *first for a's place and *last
    // for b's place, not the other way round.
    if (a == b) return;
    // Neighbours need their own case: the general exchange would give b its own address as next,
    // because a's old next is b.
    if (a->next == b) {
        LayoutObject* before = a->previous;
        LayoutObject* after = b->next;
        b->previous = before;
        b->next = a;
        a->previous = b;
        a->next = after;
        if (before)
            before->next = b;
        else
            *first = b;
        if (after)
            after->previous = a;
        else
            *last = a;
        return;
    }
    LayoutObject* ap = a->previous;
    LayoutObject* an = a->next;
    LayoutObject* bp = b->previous;
    LayoutObject* bn = b->next;
    a->previous = bp;
    a->next = bn;
    b->previous = ap;
    b->next = an;
    if (ap)
        ap->next = b;
    else
        *first = b;
    if (an) an->previous = b;
    if (bp) bp->next = a;
    if (bn)
        bn->previous = a;
    else
        *last = a;
}

// A bubble sort over the entry order objects, repeated until a pass swaps nothing. Other objects
// keep their places: from A, line, B with B higher up comes B, line, A. Objects at equal positions
// are not swapped.
void SortChain(LayoutObject** first, LayoutObject** last, bool selectedOnly) {
    bool swapped = true;
    while (swapped) {
        swapped = false;
        // Each pass starts again from *first, which a swap may have changed.
        LayoutObject* a = FindNextEntryOrderObject(*first, true, selectedOnly);
        while (a) {
            LayoutObject* b = FindNextEntryOrderObject(a, false, selectedOnly);
            if (!b) break;
            if (ComesBefore(b, a)) {
                SwapInChain(first, last, a, b);
                swapped = true;
                // a now stands where b stood: it is compared with what follows.
            } else {
                a = b;
            }
        }
    }
}

} // namespace

// A saveId of 0 means saving under formId, and no file means the structure file.
LayoutEditor::LayoutEditor(int16_t formId, int16_t saveId, CPseudoResFile* file)
    : fSaveId(saveId != 0 ? saveId : formId), fFormId(formId),
      fFile(file ? file : GetPseudoStructureFile()) {
    // These values stand for a form that is not read from a resource, and are the starting values
    // that a stream's own properties are read over.
    fProperties.eventMask = kDefaultFormEventMask;
    fProperties.minimumWidth = fProperties.minimumHeight = 0;
    fProperties.maximumWidth = fProperties.maximumHeight = kUnboundedSize;
    fProperties.sizeOption = fProperties.fixedWidth = fProperties.fixedHeight = 1;
    fProperties.automaticSize = 1;
    ++gLivingEditors;
}

LayoutEditor::~LayoutEditor() {
    // Writes the current chain ends back into the page array first, so that the disposal starts
    // from the present first object and not from one that was unlinked or moved since.
    SetCurrentPage(fCurrentPage);
    DisposeDesignPages(&fPages);
    --gLivingEditors;
}

// Axis 0 is vertical and 1 horizontal, as FormToWindowPoint uses them; any other axis is ignored.
void LayoutEditor::SetOriginOffsets(int32_t axis, int16_t a, int16_t b, int16_t c) {
    if (axis < 0 || axis > 1) return;
    fOrigin[axis][0] = a;
    fOrigin[axis][1] = b;
    fOrigin[axis][2] = c;
}

int16_t LayoutEditor::OriginOffset(int32_t axis) const {
    if (axis < 0 || axis > 1) return 0;
    return int16_t(fOrigin[axis][0] + fOrigin[axis][1] + fOrigin[axis][2]);
}

Point FormToWindowPoint(const LayoutEditor* editor, Point point) {
    if (!editor) return point;
    auto map = [&](int16_t v, int32_t axis) {
        // The nudge away from zero makes up for inexact products before the fraction is cut off:
        // 28.9999 becomes 29 and not 28, -28.9999 becomes -29.
        const double scaled = v * editor->Zoom() + (v < 0 ? -0.01 : 0.01);
        return int16_t(int32_t(scaled) + editor->OriginOffset(axis));
    };
    return Point{map(point.v, 0), map(point.h, 1)};
}

int32_t CountLayoutEditors() {
    return gLivingEditors;
}

int16_t LayoutEditor::FileRef() const {
    return fFile ? fFile->GetFileRef() : PseudoCurResFile();
}

// The returned struct shares the editor's page array; it is not a copy of the objects. The ends
// are stored first because sorting and unlinking change just the current fields.
DesignPages LayoutEditor::Pages() {
    if (fPages.pages && fCurrentPage >= 0 && fCurrentPage <= fPages.count) {
        fPages.pages[fCurrentPage].first = fCurrentFirst;
        fPages.pages[fCurrentPage].last = fCurrentLast;
    }
    return fPages;
}

void LayoutEditor::SetCurrentPage(int16_t page) {
    // Must run before fCurrentPage changes, or the old page's ends would be stored under the new
    // page's number.
    Pages();
    fCurrentPage = page;
    if (fPages.pages && page >= 0 && page <= fPages.count) {
        fCurrentFirst = fPages.pages[page].first;
        fCurrentLast = fPages.pages[page].last;
    } else {
        // A page outside 0 to count leaves an empty current chain, and Pages then stores nothing.
        fCurrentFirst = fCurrentLast = nullptr;
    }
}

// Takes over the pages and disposes of the former ones; the caller must not free them.
void LayoutEditor::TakePages(const DesignPages& pages) {
    fCurrentFirst = fCurrentLast = nullptr;
    DisposeDesignPages(&fPages);
    fPages = pages;
    // With no page current, the write-back inside SetCurrentPage is skipped. Were the old number 1
    // kept, the cleared ends would overwrite page 1 of the new pages and its objects would be
    // lost.
    fCurrentPage = -1;
    SetCurrentPage(1);
}

// Returns true on each path, so callers learn of a failure from fLastResult. A form id of 0 loads
// nothing and leaves fLastResult alone.
bool LayoutEditor::Load() {
    if (fFormId == 0) return true;
    Handle data = nullptr;
    // While a built-in dialog shows its form, forms come from the application's resources.
    const bool ownFile = !InApplicationResourcesMode();
    if (!ownFile) {
        data = GetResource(kFormResourceType, fFormId);
        fLastResult = ResError();
    } else {
        UseFile use(FileRef());
        data = PseudoGet1Resource(kFormResourceType, fFormId);
        fLastResult = gPseudoLastError;
    }
    if (!data || fLastResult != 0) {
        if (fLastResult == 0) fLastResult = kPseudoErrMissing;
        return true;
    }
    // bytes points into the block, so it must neither move nor be purged until the readers are
    // done.
    HLock(data);
    HNoPurge(data);
    fDroppedFields = false;
    ClearObjectNameCounters();
    fProperties.eventMask.words[0] |= kLoadedFormEvents;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*data);
    const int32_t size = int32_t(GetHandleSize(data));
    if (IsStreamData(bytes, size)) {
        LoadStream(data);
    } else {
        // Older data carries none of these properties, so fixed values replace the defaults. The
        // mask already holds the two events set above: its low half 0x3FFF includes 0x1800.
        fProperties.eventMask = kLegacyFormEventMask;
        fProperties.sizeOption = fProperties.fixedWidth = fProperties.fixedHeight = 0;
        fProperties.automaticSize = 0;
        fProperties.optionByte = 0;
        LoadLegacy(bytes, size, size >= 1 && bytes[0] == kLegacyLayoutMark);
    }
    // Both readers leave their name counters in the process table; the editor keeps its own copy
    // for Save.
    std::memcpy(fNameCounters, ProcessNameCounters(), kNameCountersSize);
    SetCurrentPage(1);
    HUnlock(data);
    HPurge(data);
    fConversion = (fProperties.formStamp == 0 || fLayerReset) ? 1 : 0;
    // Conversion is noted here just for forms from the editor's own file, not for those read from
    // the application's resources.
    fConversionOwnFile = ownFile ? fConversion : 0;
    return true;
}

void LayoutEditor::LoadStream(Handle data) {
    FormReadState state;
    state.properties = fProperties;
    state.tableCount = GetDatabaseTableCount();
    DesignPages pages;
    const int32_t result = ReadFormDefinitionForDesign(data, &state, this, &pages);
    // Properties are taken over even when the read failed, while the pages are replaced on success
    // alone.
    fProperties = state.properties;
    if (fLayerReset)
        for (int32_t i = 0; i < kFormLayerCount; ++i)
            fProperties.layerFlag1[i] = fProperties.layerFlag2[i] = 1;
    fLastResult = result;
    // Load copies the counters from the process table afterwards, so they have to be put there
    // first.
    std::memcpy(ProcessNameCounters(), state.nameCounters, kNameCountersSize);
    if (result == kIffOk) TakePages(pages);
    fLookNumber = int16_t(fProperties.look);
    fLookHandler = LookHandlerFor(fLookNumber);
}

// A negative remaining is the failure mark for all steps: once it is set, no further page is read
// and the clean-up below runs.
void LayoutEditor::LoadLegacy(const uint8_t* data, int32_t size, bool paged) {
    DesignPages pages;
    const uint8_t* cursor = data;
    int32_t remaining = size;
    int32_t count = 1;
    if (paged) {
        count = size >= 4 ? LoadS16BE(data + 2) : -1;
        cursor += 4;
        // With 10 bytes in all, 6 remain here: a count of 3 fits, a count of 4 would need 8 and is
        // refused before anything is allocated for it.
        remaining -= 4;
        // Every page takes at least its end unit.
        if (count < 0 || int64_t(count) * 2 > remaining) remaining = -1;
    }
    if (remaining >= 0) {
        // Pages are numbered from 1, hence one slot more than count. The cleared memory gives slot
        // 0 and pages not yet read empty chains, which the disposal after a failure relies on.
        pages.pages = static_cast<DesignPage*>(
            static_cast<void*>(NewPtrClear(Size(sizeof(DesignPage)) * (count + 1))));
        pages.count = count;
        if (!pages.pages) remaining = -1;
    }
    for (int32_t p = 1; p <= count && remaining >= 0; ++p) {
        LayoutObject* last = nullptr;
        // Moves cursor and remaining on, so the next page begins where this one ended. The ends
        // are stored even when reading failed, so that what was made can be freed.
        LayoutObject* first = ReadLegacyDesignObjects(&cursor, &remaining, this, &last);
        pages.pages[p].first = first;
        pages.pages[p].last = last;
    }
    if (remaining < 0) {
        DisposeDesignPages(&pages);
        fLastResult = kIffMalformed;
        // Failed data still leaves one empty page, number 1, to work on; if that allocation fails
        // too, there are no pages at all.
        pages.pages =
            static_cast<DesignPage*>(static_cast<void*>(NewPtrClear(Size(sizeof(DesignPage)) * 2)));
        pages.count = pages.pages ? 1 : 0;
    } else {
        fLastResult = 0;
    }
    TakePages(pages);
}

bool LayoutEditor::Save() {
    return Save(fFile);
}

bool LayoutEditor::Save(CPseudoResFile* file) {
    if (!file) {
        fLastResult = kPseudoErrMissing;
        return false;
    }
    int16_t id = fSaveId;
    bool created = false;
    // Only whether the resource exists is asked: its data is replaced, never read.
    int16_t typeIndex = 0, entryIndex = 0;
    // When the file has no form under this id, a new unique id is taken there and the form is
    // added under it.
    if (!file->FindEntry(kFormResourceType, id, &typeIndex, &entryIndex, false)) {
        UseFile use(file->GetFileRef());
        id = PseudoUnique1ID(kFormResourceType);
        if (gPseudoLastError != 0) {
            fLastResult = gPseudoLastError;
            return false;
        }
        created = true;
    }
    // The stored order follows the objects' positions unless the form has a custom entry order,
    // which SortEntryOrder leaves as it is.
    SortEntryOrder(false);
    Pages();
    SortEntryOrder(false);
    fProperties.look = fLookNumber;
    Handle out = NewHandle(0);
    if (!out) {
        fLastResult = kObjectNotMade;
        return false;
    }
    if (!WriteFormDefinition(out, Pages(), fProperties, fNameCounters)) {
        DisposeHandle(out);
        fLastResult = kObjectNotMade;
        return false;
    }
    // A bare pointer into the block is passed on, so the block must not move during the call.
    HLock(out);
    const bool written =
        file->AddResourceFromData(*out, int32_t(GetHandleSize(out)), kFormResourceType, id, 0);
    DisposeHandle(out);
    if (!written) {
        // The fallback keeps a false answer from coming with a result of 0.
        fLastResult = gPseudoLastError != 0 ? gPseudoLastError : kObjectNotMade;
        return false;
    }
    // The ids change after a successful write alone, so a failed save can be tried again under the
    // old ones.
    fSaveId = id;
    if (created) fFormId = id;
    fLastResult = 0;
    return true;
}

void LayoutEditor::SortEntryOrder(bool selectedOnly) {
    // A custom order blocks the sort of the whole form, but not a sort of the selected objects,
    // which touches the current page alone.
    if (fProperties.customEntryOrder && !selectedOnly) return;
    const int16_t before = fCurrentPage;
    if (selectedOnly) {
        SortChain(&fCurrentFirst, &fCurrentLast, true);
        return;
    }
    if (!fPages.pages) return;
    for (int32_t p = fPages.count; p >= 0; --p) {
        // Making each page current lets SortChain work on the current ends; the next
        // SetCurrentPage stores them, and the one after the loop stores those of page 0.
        SetCurrentPage(int16_t(p));
        SortChain(&fCurrentFirst, &fCurrentLast, false);
    }
    SetCurrentPage(before);
}

// The object must be on the current page, as no other page's ends are corrected. It is not
// deleted, and its parentGroup stays.
void LayoutEditor::UnlinkObject(LayoutObject* object) {
    if (!object) return;
    if (object->previous) object->previous->next = object->next;
    if (object->next) object->next->previous = object->previous;
    if (fCurrentFirst == object) fCurrentFirst = object->next;
    if (fCurrentLast == object) fCurrentLast = object->previous;
    object->next = object->previous = nullptr;
}

void LayoutEditor::MakeUniqueObjectName(LayoutObject* object) {
    ::MakeUniqueObjectName(object->name, object, this);
}

int32_t LayoutEditor::GetDatabaseTableCount() const {
    if (!fFile) return 0;
    UseFile use(FileRef());
    Handle prefs = PseudoGet1Resource(kStructureHeaderType, 0);
    if (!prefs || GetHandleSize(prefs) < 2) return 0;
    const int32_t count = LoadS16BE(reinterpret_cast<const uint8_t*>(*prefs) + kPrefsTableCountAt);
    return count < 0 ? 0 : count;
}

Handle LayoutEditor::GetTableDescriptor(int16_t table) const {
    if (!fFile || table < 1) return nullptr;
    UseFile use(FileRef());
    Handle prefs = PseudoGet1Resource(kStructureHeaderType, 0);
    // The table's entry is a two-byte resource id and must lie wholly inside the header; the id
    // then leads to the descriptor itself.
    if (!prefs || GetHandleSize(prefs) < PrefsTableEntryAt(table) + 2) return nullptr;
    const int16_t id =
        LoadS16BE(reinterpret_cast<const uint8_t*>(*prefs) + PrefsTableEntryAt(table));
    Handle descriptor = PseudoGet1Resource(kTableDescriptorType, id);
    if (!descriptor || GetHandleSize(descriptor) < kTableDescriptorHeaderSize) return nullptr;
    return descriptor;
}

// Answers the new id, or 0 when nothing was added. The handle is not disposed of here.
int16_t LayoutEditor::AddMethodResource(Handle method) {
    if (!fFile || !method) return 0;
    int16_t id = 0;
    {
        UseFile use(FileRef());
        id = PseudoUnique1ID(kMethodResourceType);
        if (gPseudoLastError != 0) return 0;
    }
    HLock(method);
    const bool added = fFile->AddResourceFromData(*method, int32_t(GetHandleSize(method)),
                                                  kMethodResourceType, id, 0);
    HUnlock(method);
    return added ? id : 0;
}

Handle LayoutEditor::GetMethodResource(int16_t id, int32_t* error) {
    UseFile use(FileRef());
    Handle method = PseudoGet1Resource(kMethodResourceType, id);
    *error = gPseudoLastError;
    // A missing method thus comes with a nonzero error even if the resource call reported none.
    // error must not be null.
    if (!method && *error == 0) *error = resNotFound;
    return method;
}

bool IsEntryOrderObject(const LayoutObject* object) {
    switch (object->GetRuntimeType()) {
    case 1: {
        const auto* f = static_cast<const FieldObject*>(object);
        // A field without extended properties counts as enterable.
        if (!f->extendedProperties || !*f->extendedProperties) return true;
        return reinterpret_cast<const uint8_t*>(*f->extendedProperties)[kExtrasEnterable] != 0;
    }
    case kVariableRuntimeType: {
        switch (static_cast<const VarObject*>(object)->displayKind) {
        case 0:
        case 2:
        case 3:
        case 4:
        case 6:
        case 11:
        case 21:
        case 23:
        case 25:
        case 26:
        case 28:
        case 29:
            return true;
        default:
            return false;
        }
    }
    case 11:
    case 22:
        return true;
    case 18:
        // One fitting member at any depth is enough, and an empty group does not count. The group
        // then moves through the sort as one object, since its members have a chain of their own.
        for (const LayoutObject* m = GetFirstMember(object); m; m = m->next)
            if (IsEntryOrderObject(m)) return true;
        return false;
    default:
        return false;
    }
}

LayoutObject* FindNextEntryOrderObject(LayoutObject* object, bool includeThis, bool selectedOnly) {
    // No object gives none, so an empty chain needs no test by the caller.
    LayoutObject* o = object ? (includeThis ? object : object->next) : nullptr;
    for (; o; o = o->next)
        if (IsEntryOrderObject(o) && (!selectedOnly || o->selected)) return o;
    return nullptr;
}

// --- the areas of the design frames ---

namespace {

// Inherits the empty InvalidateWindowRect, so invalidating through it does nothing.
class NoDesignWindows final : public IDesignWindows {};
ServiceSlot<IDesignWindows, NoDesignWindows> gDesignWindows;

} // namespace

void IDesignWindows::InvalidateWindowRect(WindowRef, const Rect&) {}

void SetDesignWindows(IDesignWindows* windows) {
    gDesignWindows.Install(windows);
}

IDesignWindows& DesignWindows() {
    return gDesignWindows.Get();
}

void AddRectToDesignArea(DesignArea* area, const Rect& rect) {
    Rect r = rect;
    OffsetRect(&r, area->origin.h, area->origin.v);
    // The margin is added before the union, so each rectangle gets it once and the gathered bounds
    // do not grow again with every call.
    InsetRect(&r, -kDesignAreaMargin, -kDesignAreaMargin);
    if (EmptyRect(&area->bounds))
        area->bounds = r;
    else
        UnionRect(&area->bounds, &r, &area->bounds);
}

void AddObjectToDesignArea(DesignArea* area, const LayoutObject* object) {
    AddRectToDesignArea(area, object->bounds);
}

void InvalidateDesignArea(const DesignArea* area) {
    // An empty area must be left out before the inset, which would otherwise widen it into a real
    // rectangle. The margin goes on a copy, so repeated calls do not enlarge the area.
    if (EmptyRect(&area->bounds) || !area->window) return;
    Rect r = area->bounds;
    InsetRect(&r, -kDesignAreaInvalidationMargin, -kDesignAreaInvalidationMargin);
    DesignWindows().InvalidateWindowRect(area->window, r);
}
