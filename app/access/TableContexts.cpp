/*
 * Gives tables and subtables one interface for counting, moving through, creating and deleting the
 * records of a selection. A table context works on the running process's table state, whose
 * selection is a flat list, a paged list or a bitmap of record numbers. A subtable context works
 * on sub-records chained from a field of the parent's current record, and takes a fresh view of
 * them on each call. Methods that change a table's selection must keep its size, its stamp and, in
 * bitmap form, its leading run in step. The free functions at the end append, locate and
 * mass-delete through a table context, and fill a new record from related tables.
 */
#include "access/TableContexts.h"

#include <kzmac/MacMemory.h>
#include <kzmac/Resources.h>

#include <algorithm>
#include <cstring>

#include "access/AccessServices.h"
#include "access/CurrentRecords.h"
#include "access/ProcessTableState.h"
#include "access/RecordBuffers.h"
#include "access/RecordDeletion.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "access/TableRights.h"
#include "access/VUserSet.h"
#include "storage/DataFile.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"
#include "toolbox/core/StoredFields.h"

namespace {

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

void ShowMessage(int16_t list, int16_t item) {
    Str255 text = {0};
    GetIndString(text, list, item);
    AccessDialogServices().AlertMessage(text);
}

// --- selections of a table context ---

// The selection's entries after position n move one place down and the selection shrinks by
// one. In bitmap form r's bit is cleared and the size lowered; recount the leading run after.
void RemoveSelectionPosition(const DataFileContext& db, ProcessTableState* state, int16_t t,
                             int32_t n, int32_t r) {
    // Position n matters only to the list forms; a bitmap needs only r. With size 5 and n = 1 in a
    // flat list, three entries (12 bytes) move from index 2 to index 1 and the size becomes 4.
    const int32_t size = state->fRecord.fSelectionSize;
    if (state->fBitmap) {
        Handle bitmap = Ref(state->fSelection);
        // Record 13 is bit 5 of byte 1. The bounds test keeps a number beyond the bitmap from
        // touching memory after the handle's block.
        if (bitmap && r >= 0 && r / 8 < GetHandleSize(bitmap))
            (*bitmap)[r / 8] = static_cast<char>((*bitmap)[r / 8] & ~(1 << (r % 8)));
        state->fRecord.fSelectionSize = size - 1;
        // This branch returns before ResizeTableSelection, so it adjusts the size and the stamp
        // itself.
        ++state->fSelectionStamp;
        return;
    }
    if (state->fPaged) {
        // Copying upwards from n reads each entry before it is overwritten.
        for (int32_t i = n; i + 1 < size; ++i)
            SetSelectedRecordNumber(i, t, GetSelectedRecordNumber(i + 1, t));
    } else if (Handle flat = Ref(state->fSelection); flat && n + 1 < size) {
        int32_t* numbers = reinterpret_cast<int32_t*>(*flat);
        std::memmove(numbers + n, numbers + n + 1, static_cast<size_t>(size - n - 1) * 4);
    }
    ResizeTableSelection(db, t, size - 1);
}

// The selection of a bitmap form becomes a list of the same records (the bitmap is freed).
// False, with the selection as it was, when the list could not be made.
bool EndBitmapForm(const DataFileContext& db, ProcessTableState* state, int16_t t) {
    Handle bitmap = Ref(state->fSelection);
    Handle empty = CacheNewHandle(4, kCacheKindSelection);
    // The new handle is obtained before any state changes, so a failure here leaves nothing to
    // undo.
    if (!empty) return false;
    std::memset(*empty, 0, 4);
    const int32_t size = state->fRecord.fSelectionSize;
    const int32_t run = state->fLeadingRun;
    // The state must describe an empty list before SelectionFromRecordSet fills it. The old bitmap
    // stays in a local, both as the source of the fill and as the way back.
    state->fSelection = ToRef32(empty);
    state->fBitmap = 0;
    state->fLeadingRun = -1;
    state->fRecord.fSelectionSize = 0;
    SelectionFromRecordSet(db, bitmap, t);
    // The size is the test of success: a list with fewer entries than the bitmap had members
    // counts as a failure, and the old bitmap, run and size are put back together.
    if (state->fRecord.fSelectionSize != size) {
        ResizeTableSelection(db, t, 0);
        CacheDisposeHandle(Ref(state->fSelection));
        state->fSelection = ToRef32(bitmap);
        state->fBitmap = 1;
        state->fLeadingRun = run;
        state->fRecord.fSelectionSize = size;
        return false;
    }
    CacheDisposeHandle(bitmap);
    return true;
}

// The members of a set's bitmap of `bits` meaningful bits.
int32_t CountSetBits(Handle bitmap, int32_t bits) {
    if (!bitmap || !*bitmap) return 0;
    // Both limits count: 20 meaningful bits in a 2-byte handle scan only 16, and 20 bits in a
    // 4-byte handle scan 20, so padding bits are not counted.
    const int32_t limit = std::min<int32_t>(bits, GetHandleSize(bitmap) * 8);
    const auto* p = reinterpret_cast<const uint8_t*>(*bitmap);
    int32_t count = 0;
    for (int32_t i = 0; i < limit; ++i)
        if (p[i / 8] & (1 << (i % 8))) ++count;
    return count;
}

bool SetBitIsSet(Handle bitmap, int32_t bits, int32_t r) {
    // A negative r has to be rejected before the shift, since r % 8 would then be negative too.
    return bitmap && *bitmap && r >= 0 && r < bits && r / 8 < GetHandleSize(bitmap) &&
           ((*bitmap)[r / 8] & (1 << (r % 8))) != 0;
}

// --- sub-record chains ---

Handle NextSelected(Handle sub) {
    // Sub-records carry two independent links: this one runs through the sub-selection, fAllLink
    // through all sub-records of the parent. A sub-record can be in the second chain without being
    // in the first.
    return Ref(BufferHeader(sub)->fSubselectionLink);
}

Handle NextInAll(Handle sub) {
    return Ref(BufferHeader(sub)->fAllLink);
}

} // namespace

// --- the base ---

int16_t VDBTableContext::GetSubtableLink(Handle* link, int16_t* field) {
    // The outputs are cleared even though the answer is 0, so a caller that ignores the result
    // sees no stale link. The subtable context overrides this and answers 1.
    if (link) *link = nullptr;
    if (field) *field = 0;
    return 0;
}

// --- a table ---

namespace {

// The context's table state when it is the running process's (a context works only there).
ProcessTableState* BoundState(void* link, int16_t t) {
    // The state is looked up again on each call and compared with the one kept at construction.
    // While another process runs the result is null, and the methods answer as if there were no
    // selection.
    ProcessTableState* state = GetCurrentTableState(t);
    return state && state == link ? state : nullptr;
}

} // namespace

VDBTableContext_Table::VDBTableContext_Table(DataFileContext* db, Handle descriptor, int16_t t)
    : VDBTableContext(db, descriptor, t, GetCurrentTableState(t), t) {}

int32_t VDBTableContext_Table::CountRecords() {
    ProcessTableState* state = BoundState(fStateLink, fNumber);
    return state ? state->fRecord.fSelectionSize : 0;
}

int32_t VDBTableContext_Table::SelectionStamp() {
    ProcessTableState* state = BoundState(fStateLink, fNumber);
    return state ? state->fSelectionStamp : 0;
}

Handle VDBTableContext_Table::CurrentRecordBuffer() {
    ProcessTableState* state = BoundState(fStateLink, fNumber);
    // A position can be set without a loaded record, as SetCurrentPosition does, so null here does
    // not mean that there is no position.
    return state && state->fRecord.fLoaded ? Ref(state->fRecord.fBuffer) : nullptr;
}

int32_t VDBTableContext_Table::CurrentPosition() {
    ProcessTableState* state = BoundState(fStateLink, fNumber);
    if (!state) return -1;
    const int32_t p = state->fRecord.fPosition;
    // The stored position is checked against the size as it is now: position 4 in a selection
    // shrunk to 4 records reads as -1.
    return p >= 0 && p < state->fRecord.fSelectionSize ? p : -1;
}

// Moves the position without loading the record there; GotoPosition is the one that loads. A
// position outside the selection leaves none.
void VDBTableContext_Table::SetCurrentPosition(int32_t n) {
    ProcessTableState* state = BoundState(fStateLink, fNumber);
    if (!state || !fDb || n == CurrentPosition()) return;
    UnloadCurrentRecord(*fDb, fNumber);
    state->fRecord.fPosition = -1;
    // The new position is taken only if the unload really left no current record; otherwise the
    // position stays -1.
    if (state->fRecord.fCurrentRecord == kNoCurrentRecord && n >= 0 &&
        n < state->fRecord.fSelectionSize)
        state->fRecord.fPosition = n;
}

int16_t VDBTableContext_Table::GotoPosition(int32_t n, bool lock, bool skip) {
    ProcessTableState* state = BoundState(fStateLink, fNumber);
    // A negative n (the -1 of "none" among them) lies outside the selection as much as one past
    // its end: it would read the entry before the selection.
    if (!state || !fDb || n < 0 || n >= state->fRecord.fSelectionSize) return 0;
    // The same position without a buffer goes on to load the record. When the buffer is there
    // nothing is reloaded, so lock and skip play no part.
    if (n == state->fRecord.fPosition && CurrentRecordBuffer()) return 1;
    LoadCurrentRecord(*fDb, GetSelectedRecordNumber(n, fNumber), fNumber, lock, skip);
    // The position moves even when the load gave no buffer, so a 0 answer for a valid n still
    // means that the position is now n.
    state->fRecord.fPosition = n;
    return CurrentRecordBuffer() ? 1 : 0;
}

int16_t VDBTableContext_Table::UnloadCurrent(bool keepPosition) {
    ProcessTableState* state = BoundState(fStateLink, fNumber);
    if (!state || !fDb) return 1;
    UnloadCurrentRecord(*fDb, fNumber);
    if (!keepPosition) state->fRecord.fPosition = -1;
    return 1;
}

int16_t VDBTableContext_Table::DeleteAtPosition(int32_t n, bool emptySelection) {
    ProcessTableState* state = BoundState(fStateLink, fNumber);
    if (!state || !fDb || n < 0 || n >= state->fRecord.fSelectionSize) return 0;
    // The number is read before the deletion, because the selection entry at n goes afterwards and
    // the bitmap form needs r to find its bit.
    const int32_t r = GetSelectedRecordNumber(n, fNumber);
    // Cleared first so that the locked-record test below sees only an error of this deletion, and
    // cleared again at the end so that none is left for the caller.
    gAccessError = 0;
    const bool deleted = DeleteTableRecord(*fDb, fNumber, r, false, false);
    if (gAccessError == kErrRecordLocked) ShowMessage(kTableContextMessages, kRecordInUseItem);
    if (deleted) {
        if (emptySelection) {
            ResizeTableSelection(*fDb, fNumber, 0);
        } else {
            RemoveSelectionPosition(*fDb, state, fNumber, n, r);
            // RemoveSelectionPosition leaves the leading run as it was; a stale run would make
            // PositionOfRecord answer wrongly for records in it.
            if (state->fBitmap) state->fLeadingRun = SelectionLeadingRun(Ref(state->fSelection));
        }
    }
    gAccessError = 0;
    return deleted ? 1 : 0;
}

// Loads a blank record, copies related values into it, saves it and appends its number to the
// selection. The answer is 1 only when both the save and the append worked.
int16_t VDBTableContext_Table::CreateRecord() {
    ProcessTableState* state = BoundState(fStateLink, fNumber);
    if (!state || !fDb) return 0;
    if (!CurrentUserHasTableRight(fNumber, TableRight::kCreate)) {
        ShowMessage(kRecordEntryMessages, kNoCreateRightItem);
        return 0;
    }
    // Kept because loading the new record disturbs the current one; both failure paths put it
    // back.
    const int32_t position = state->fRecord.fPosition;
    int16_t made = 0;
    state->fCreatedThroughContext = 1;
    DataFileContext& db = *fDb;
    LoadCurrentRecord(db, kNewRecordNumber, fNumber, true, false);
    if (Handle buffer = Ref(state->fRecord.fBuffer); buffer && state->fRecord.fLoaded) {
        SetBufferBit(BufferHeader(buffer)->fChangeBits, 0);
        // Has to come before the save, or the copied values would not be part of the saved record.
        CopyAutomaticRelatedValues(db, fNumber);
        SaveNewRecord(db, fNumber, -1);
    }
    const int32_t r = state->fRecord.fCurrentRecord;
    // A save that worked replaces kNewRecordNumber with a real number, so finding the placeholder
    // still there means the record was not saved.
    if (r == kNewRecordNumber || r == kNoCurrentRecord || !state->fRecord.fBuffer) {
        UnloadCurrentRecord(db, fNumber);
        state->fRecord.fPosition = position;
    } else if (AppendRecord(this, r)) {
        // Last in a list; in bitmap form where its number puts it.
        state->fRecord.fPosition =
            state->fBitmap ? PositionOfRecord(this, r) : state->fRecord.fSelectionSize - 1;
        made = 1;
    } else {
        // Saved, but the selection could not take it: the position stays where it was.
        state->fRecord.fPosition = position;
    }
    state->fSequenceConsumed = 1;
    return made;
}

bool VDBTableContext_Table::HasPrevious() {
    return CurrentPosition() > 0;
}

bool VDBTableContext_Table::HasNext() {
    const int32_t p = CurrentPosition();
    // Without the -1 test, no position at all would count as having a next record, since -1 + 1 is
    // less than any count above 0.
    return p != -1 && p + 1 < CountRecords();
}

// --- a subtable ---

namespace {

// The entry is a plain pointer into memory that can move, unlike the two handles. Methods
// therefore call ViewOf again, rather than reuse the entry, after changing the current sub-record.
struct SubtableView {
    Handle ownerDescriptor = nullptr;
    Handle parent = nullptr;
    FieldInfoEntry* entry = nullptr;
};

// What a subtable context works on now: the descriptor of the table that holds the field, that
// table's current record, and the field's entry (valid until memory moves).
SubtableView ViewOf(const DataFileContext* db, void* link, int16_t field) {
    SubtableView v;
    Handle info = static_cast<Handle>(link);
    // Without field information or a valid field number all three parts stay null, which the
    // helpers below read as an empty sub-selection.
    if (!info || field <= 0) return v;
    v.entry = GetFieldInfoEntry(info, field);
    v.ownerDescriptor = FieldInfoDescriptor(info);
    v.parent = v.ownerDescriptor ? GetTableRecordBuffer(db, v.ownerDescriptor) : nullptr;
    return v;
}

Handle Subselection(const SubtableView& v, int16_t field) {
    return v.parent ? GetSubrecordChain(v.ownerDescriptor, v.parent, field) : nullptr;
}

// The n-th member of the sub-selection; null for none.
Handle MemberAt(const SubtableView& v, int16_t field, int32_t n) {
    // The walk costs n steps and ends early at the end of the chain: with three members, n = 2
    // gives the last and n = 3 gives null.
    if (n < 0) return nullptr;
    Handle r = Subselection(v, field);
    for (int32_t i = 0; r && i < n; ++i)
        r = NextSelected(r);
    return r;
}

Handle CurrentOf(const SubtableView& v) {
    return v.entry ? Ref(v.entry->fCurrentSubrecord) : nullptr;
}

// Makes the sub-record the field's current one; the sub-records below it start without a
// current sub-record of their own.
void MakeCurrentSubrecord(DataFileContext* db, const SubtableView& v, Handle descriptor,
                          Handle sub) {
    // The view must have an entry; callers test that first. It is written before
    // ResetSubtableStates, after which the pointer may be stale. A null sub leaves the field
    // without a current sub-record.
    v.entry->fCurrentSubrecord = ToRef32(sub);
    if (db) ResetSubtableStates(*db, descriptor);
}

void MarkParentChanged(int16_t topTable) {
    // However deep the subtable lies, the change flag goes to the top table's current record.
    if (ProcessTableState* top = GetCurrentTableState(topTable)) top->fRecord.fChanged = 1;
}

} // namespace

namespace {

int16_t TopTableOf(const DataFileContext* db, Handle descriptor) {
    Handle top = FindParentTableOfSubtable(db, descriptor);
    return top ? DescriptorTableNumber(top) : 0;
}

void* OwnerInfoOf(const DataFileContext* db, Handle descriptor, int16_t* field) {
    Handle info = nullptr;
    int32_t n = 0;
    if (!FindSubtableOwner(db, descriptor, &info, &n)) {
        *field = 0;
        return nullptr;
    }
    *field = static_cast<int16_t>(n);
    return info;
}

} // namespace

VDBTableContext_SubTable::VDBTableContext_SubTable(DataFileContext* db, Handle descriptor)
    : VDBTableContext(db, descriptor, TopTableOf(db, descriptor), nullptr, 0) {
    // Here the link is the field-information handle of the owning table and the number is that of
    // the field in it, whereas a table context links to a process's table state. OwnerInfoOf fills
    // both, leaving null and 0 when there is no owner.
    fStateLink = OwnerInfoOf(db, descriptor, &fNumber);
}

int32_t VDBTableContext_SubTable::CountRecords() {
    const SubtableView v = ViewOf(fDb, fStateLink, fNumber);
    int32_t count = 0;
    // No size is stored for a sub-selection, so each count walks the whole chain.
    for (Handle r = Subselection(v, fNumber); r; r = NextSelected(r))
        ++count;
    return count;
}

int32_t VDBTableContext_SubTable::SelectionStamp() {
    const SubtableView v = ViewOf(fDb, fStateLink, fNumber);
    // Counter 0 also rises when only the current sub-record changes, as in GotoPosition and
    // UnloadCurrent, so a new stamp does not prove that the members differ.
    return v.entry ? v.entry->fChangeCounters[0] : 0;
}

Handle VDBTableContext_SubTable::CurrentRecordBuffer() {
    return CurrentOf(ViewOf(fDb, fStateLink, fNumber));
}

int32_t VDBTableContext_SubTable::CurrentPosition() {
    const SubtableView v = ViewOf(fDb, fStateLink, fNumber);
    Handle current = CurrentOf(v);
    if (!current) return -1;
    int32_t i = 0;
    for (Handle r = Subselection(v, fNumber); r; r = NextSelected(r), ++i)
        if (r == current) return i;
    // The field can have a current sub-record that is not in the sub-selection; it then has no
    // position.
    return -1;
}

void VDBTableContext_SubTable::SetCurrentPosition(int32_t n) {
    if (n == CurrentPosition()) return;
    UnloadCurrent(false);
    // The view is taken after UnloadCurrent, which may have replaced the current sub-record and
    // let memory move.
    const SubtableView v = ViewOf(fDb, fStateLink, fNumber);
    if (!v.entry) return;
    Handle member = MemberAt(v, fNumber, n);
    MakeCurrentSubrecord(fDb, v, fDescriptor, member);
    if (member) ++ViewOf(fDb, fStateLink, fNumber).entry->fChangeCounters[1];
}

int16_t VDBTableContext_SubTable::GotoPosition(int32_t n, bool, bool) {
    const SubtableView v = ViewOf(fDb, fStateLink, fNumber);
    Handle member = MemberAt(v, fNumber, n);
    if (!member || !v.entry) return 0;
    // Going to the sub-record that is already current changes no counter and leaves the states of
    // the subtables below it alone.
    if (member != CurrentOf(v)) {
        MakeCurrentSubrecord(fDb, v, fDescriptor, member);
        ++ViewOf(fDb, fStateLink, fNumber).entry->fChangeCounters[0];
    }
    return 1;
}

int16_t VDBTableContext_SubTable::UnloadCurrent(bool keepPosition) {
    const SubtableView v = ViewOf(fDb, fStateLink, fNumber);
    if (!keepPosition && CurrentOf(v)) {
        MakeCurrentSubrecord(fDb, v, fDescriptor, nullptr);
        ++ViewOf(fDb, fStateLink, fNumber).entry->fChangeCounters[0];
    }
    return 1;
}

int16_t VDBTableContext_SubTable::DeleteAtPosition(int32_t n, bool dropSubselection) {
    const SubtableView v = ViewOf(fDb, fStateLink, fNumber);
    Handle member = MemberAt(v, fNumber, n);
    // Nothing at the position: nothing was deleted, and the answer says so.
    if (!member || !v.entry) return 0;
    // DeleteSubrecord is given no sub-record, only the field, so the one to delete must be made
    // current first.
    if (member != CurrentOf(v)) {
        MakeCurrentSubrecord(fDb, v, fDescriptor, member);
        ++ViewOf(fDb, fStateLink, fNumber).entry->fChangeCounters[0];
    }
    if (fDb) DeleteSubrecord(*fDb, v.ownerDescriptor, v.parent, fNumber, dropSubselection);
    MarkParentChanged(fTopTable);
    return 1;
}

// Puts a new sub-record at the end of both chains and makes it current. With A and B in all and
// only B selected, a new C is linked after B in each chain.
int16_t VDBTableContext_SubTable::CreateRecord() {
    SubtableView v = ViewOf(fDb, fStateLink, fNumber);
    if (!v.parent || !v.entry) return 0;
    Handle buffer = nullptr;
    NewRecordBuffer(fDescriptor, &buffer, fDb);
    if (!buffer) return 0;
    ClearRecordChangeBits(fDescriptor, buffer);
    SetBufferBit(BufferHeader(buffer)->fChangeBits, 0);

    // The all-records chain: its head is the field's value; the first link may have to grow
    // the parent record, which can fail.
    uint8_t value[kFieldValueBlockSize] = {0};
    GetFieldValue(v.ownerDescriptor, v.parent, fNumber, value);
    Handle last = Ref(LoadU32Native(value));
    if (!last) {
        Store32Native(value, ToRef32(buffer));
        SetFieldValue(v.ownerDescriptor, v.parent, fNumber, value);
        // The write reports nothing, so the value is read back: if the head is not the new buffer,
        // the parent did not take it, and the buffer is disposed while nothing yet refers to it.
        uint8_t check[kFieldValueBlockSize] = {0};
        GetFieldValue(v.ownerDescriptor, v.parent, fNumber, check);
        if (Ref(LoadU32Native(check)) != buffer) {
            DisposeRecordBuffer(fDescriptor, buffer);
            return 0;
        }
    } else {
        while (Handle next = NextInAll(last))
            last = next;
        BufferHeader(last)->fAllLink = ToRef32(buffer);
    }
    Handle tail = GetSubrecordChain(v.ownerDescriptor, v.parent, fNumber);
    if (!tail) {
        SetSubrecordChain(v.ownerDescriptor, v.parent, fNumber, buffer);
    } else {
        while (Handle next = NextSelected(tail))
            tail = next;
        BufferHeader(tail)->fSubselectionLink = ToRef32(buffer);
    }
    MarkParentChanged(fTopTable);
    // Storing the first link may have grown the parent and moved memory, so the entry from the
    // start of the method can no longer be used.
    v = ViewOf(fDb, fStateLink, fNumber);
    MakeCurrentSubrecord(fDb, v, fDescriptor, buffer);
    FieldInfoEntry* e = ViewOf(fDb, fStateLink, fNumber).entry;
    ++e->fChangeCounters[0];
    ++e->fChangeCounters[1];
    return 1;
}

int16_t VDBTableContext_SubTable::GetSubtableLink(Handle* link, int16_t* field) {
    if (link) *link = static_cast<Handle>(fStateLink);
    if (field) *field = fNumber;
    return 1;
}

bool VDBTableContext_SubTable::HasPrevious() {
    return CurrentPosition() > 0;
}

bool VDBTableContext_SubTable::HasNext() {
    Handle current = CurrentRecordBuffer();
    // The position test rules out a current sub-record outside the sub-selection, whose link says
    // nothing about what follows.
    return current && CurrentPosition() >= 0 && NextSelected(current) != nullptr;
}

// --- the operations on contexts ---

VDBTableContext* MakeTableContext(DataFileContext* db, Handle descriptor) {
    if (!descriptor) return nullptr;
    const int16_t t = DescriptorTableNumber(descriptor);
    // A table number of 0 marks the descriptor of a subtable. The context is made with new and
    // kept nowhere here, so deleting it falls to the caller.
    if (t != 0) return new VDBTableContext_Table(db, descriptor, t);
    return new VDBTableContext_SubTable(db, descriptor);
}

uint16_t TableContextRecordSerial(VDBTableContext* context) {
    Handle buffer = context ? context->CurrentRecordBuffer() : nullptr;
    return buffer && IsRecordBuffer(buffer) ? BufferHeader(buffer)->fSerial : 0;
}

namespace {

// The running process's state of a table context's table; null for a subtable context.
ProcessTableState* TableStateOf(VDBTableContext* context) {
    // The cast gives null for a null context as well, so callers need only test the state before
    // using the context.
    if (!dynamic_cast<VDBTableContext_Table*>(context)) return nullptr;
    return GetCurrentTableState(context->Number());
}

} // namespace

int16_t AppendRecord(VDBTableContext* context, int32_t r) {
    ProcessTableState* state = TableStateOf(context);
    const DataFileContext* db = context ? context->Database() : nullptr;
    // The selection is sized for the table of the context's database.
    if (!state || !db || r < 0) return 0;
    const int16_t t = context->Number();
    // PositionOfRecord never finds a temporary number in a bitmap, so inside a transaction the
    // selection becomes a list before it takes one.
    if (state->fBitmap && gInTransaction && r >= kTemporaryRecordBase) {
        if (!EndBitmapForm(*db, state, t)) return 0;
    }
    if (state->fBitmap) {
        Handle bitmap = Ref(state->fSelection);
        // The bitmap is resized for the table before the bit is set, as the new record's number
        // may lie beyond its present end.
        if (!bitmap || ResizeRecordSetBitmap(*db, bitmap, t) != noErr) return 0;
        if (!SetSelectedRecordNumber(0, t, r)) return 0;
        state->fLeadingRun = SelectionLeadingRun(bitmap);
        // The size is counted again, not raised by one: if r was already one of 7 members, it
        // stays 7.
        state->fRecord.fSelectionSize = RecordSetCount(*db, bitmap, t);
        ++state->fSelectionStamp;
        return 1;
    }
    const int32_t size = state->fRecord.fSelectionSize;
    ResizeTableSelection(*db, t, size + 1);
    // The resize returns nothing that is tested here, so the size shows whether it worked. If the
    // number then cannot be stored, the extra entry is taken off again.
    if (state->fRecord.fSelectionSize != size + 1) return 0;
    if (!SetSelectedRecordNumber(size, t, r)) {
        ResizeTableSelection(*db, t, size);
        return 0;
    }
    return 1;
}

int32_t PositionOfRecord(VDBTableContext* context, int32_t r) {
    ProcessTableState* state = TableStateOf(context);
    if (!state || r < 0) return -1;
    const int16_t t = context->Number();
    if (state->fBitmap) {
        const DataFileContext* db = context->Database();
        Handle bitmap = Ref(state->fSelection);
        // Searching from r and getting r back is the membership test; any other answer means that
        // its bit is not set.
        if (!db || r >= kTemporaryRecordBase || RecordSetNextRecord(*db, bitmap, r, t) != r)
            return -1;
        // In bitmap form the position is the count of members below r. With members 0, 1, 2, 5 and
        // 9 the run is 3: record 2 is at position 2 at once, while record 9 starts from 3, passes
        // 5 and ends at 4. A run of -1 counts as 0.
        const int32_t run = std::max(state->fLeadingRun, 0);
        if (r < run) return r;
        int32_t position = run;
        for (int32_t n = RecordSetNextRecord(*db, bitmap, run, t); n >= 0 && n < r;
             n = RecordSetNextRecord(*db, bitmap, n + 1, t))
            ++position;
        return position;
    }
    const int32_t size = state->fRecord.fSelectionSize;
    for (int32_t i = 0; i < size; ++i)
        if (GetSelectedRecordNumber(i, t) == r) return i;
    return -1;
}

void DeleteHighlightedRecords(VDBTableContext* context, VUserSet* set) {
    ProcessTableState* state = TableStateOf(context);
    DataFileContext* db = context ? context->Database() : nullptr;
    if (!state || !db || !set) return;
    const int16_t t = context->Number();
    // A reference to the process's own stop flag, so a stop requested during a deletion ends the
    // loop as well. Records deleted before that stay deleted.
    uint8_t& stop = *AccessProcessServices().StopRequest();
    stop = 0;
    if (!CurrentUserHasTableRight(t, TableRight::kDelete)) {
        StorageAlertServices().ErrorAlertDatabase(kAlertContextDeletion, kErrNoAccessRight, t, -1);
        return;
    }
    int32_t bits = 0;
    // The set is without its bitmap until AttachMainBitmap below, so any new way out of the
    // function from here on has to give it back.
    Handle bitmap = set->DetachMainBitmap(&bits);
    const int32_t members = CountSetBits(bitmap, bits);
    IStorageProgressServices& progress = StorageProgressServices();
    const unsigned char noTitle[1] = {0};
    progress.ProgressOpenKind(noTitle, kProgressKindDeletion);
    // The first failure is shown; the others are only counted.
    bool report = true;
    bool failed = false;
    int32_t deleted = 0;
    // Runs from the end because a removal shifts only later positions: in 4, 7, 9, deleting 7 at
    // position 1 leaves 4, 9, and position 0 is still 4. In bitmap form too, lower numbers keep
    // their places.
    for (int32_t p = state->fRecord.fSelectionSize - 1; p >= 0 && !stop; --p) {
        const int32_t r = GetSelectedRecordNumber(p, t);
        if (r >= 0 && r < kTemporaryRecordBase && SetBitIsSet(bitmap, bits, r)) {
            gAccessError = 0;
            if (DeleteTableRecord(*db, t, r, report, false)) {
                ++deleted;
                RemoveSelectionPosition(*db, state, t, p, r);
            } else {
                report = false;
                failed = true;
            }
        }
        progress.ProgressSetValue(deleted, members, false);
        if (progress.ProgressIsStopped()) stop = 1;
    }
    progress.ProgressClose();
    // Counted once after the loop instead of after each removal.
    if (state->fBitmap) state->fLeadingRun = SelectionLeadingRun(Ref(state->fSelection));
    // With a single member the failure has already been reported by the deletion itself, so the
    // summary is left out.
    if (failed && members > 1) ShowMessage(kTableContextMessages, kSomeRecordsNotDeletedItem);
    gAccessError = 0;
    // If the selection is now empty, CurrentPosition still answers -1 for this 0.
    state->fRecord.fPosition = 0;
    set->AttachMainBitmap(bitmap, bits);
    set->ClearRecordBitmaps();
}

// Fills fields of the current record from the current records of related tables. It loads nothing:
// a related table without a loaded record is skipped and the field keeps its value.
void CopyAutomaticRelatedValues(DataFileContext& db, int16_t t) {
    ProcessTableState* state = GetCurrentTableState(t);
    if (!state) return;
    Handle d = TableDescriptorOf(db, t);
    Handle buffer = state->fRecord.fLoaded ? Ref(state->fRecord.fBuffer) : nullptr;
    if (!d || !buffer) return;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t i = 1; i <= count; ++i) {
        const FieldType type = GetFieldType(d, i);
        // A text, picture or BLOB value is a handle its record owns: it is never shared.
        if (type == FieldType::kSubtable || IsVariableFieldType(type)) continue;
        int16_t path[kMaxRelationPathDepth];
        if (FieldRelationPath(d, i, path) != 0) continue;
        const int16_t u = FieldRelatedTable(d, i);
        const int16_t b = FieldRelatedField(d, i);
        if (u == 0 || b == 0) continue;
        if (!(FieldRelationFlags(d, i) & kRelationAutoAssign)) continue;
        Handle du = TableDescriptorOf(db, u);
        // The value block is copied as it is, without conversion, so both fields must have the
        // same type.
        if (!du || b > DescriptorFieldCount(du) || GetFieldType(du, b) != type) continue;
        ProcessTableState* related = GetCurrentTableState(u);
        Handle source =
            related && related->fRecord.fLoaded ? Ref(related->fRecord.fBuffer) : nullptr;
        if (!source) continue;
        uint8_t value[kFieldValueBlockSize] = {0};
        GetFieldValue(du, source, b, value);
        SetFieldValue(d, buffer, i, value);
    }
}
