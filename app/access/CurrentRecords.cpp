/*
 * Ties field references and table descriptors to the records loaded in the running process, and
 * keeps a table's selection in step with its current record. Lookups start at a top-level table
 * and go down through nested subtable fields, reading descriptors for structure and the parallel
 * field information for the current subrecords. The selection functions change the process's state
 * of one table, and rebuilding a selection also borrows the shared index search state for its
 * bitmap. Most lookups report failure as null, 0 or -1, which callers must check before they use
 * the outputs.
 */
#include "access/CurrentRecords.h"

#include <kzmac/MacMemory.h>

#include "access/AccessServices.h"
#include "access/ProcessTableState.h"
#include "access/RecordSets.h"
#include "access/Selections.h"
#include "storage/DataFile.h"
#include "storage/Indexes.h"
#include "storage/Records.h"
#include "storage/StorageServices.h"
#include "storage/Tables.h"
#include "toolbox/core/Ref32.h"

// Resolve sets this to 0 before its checks and to the field number only on success, so a failed
// call never leaves an earlier number. The whole-table case of ResolveFieldParam does not touch
// it.
int16_t gLastResolvedField = 0;

namespace {

Handle Ref(uint32_t ref) {
    return FromRef32As<char*>(ref);
}

int32_t TableCount(const DataFileContext& db) {
    return TableListCount(db.fTableList);
}

// The table of the open database whose descriptor this is; 0 for none.
int16_t TableOfDescriptor(const DataFileContext& db, Handle descriptor) {
    // Compares handles, not contents, so a subtable's descriptor gives 0; callers use that to tell
    // a subtable from a table.
    for (int32_t t = 1; t <= TableCount(db); ++t)
        if (TableDescriptorOf(db, t) == descriptor) return static_cast<int16_t>(t);
    return 0;
}

// The current record buffer of table t when its state says loaded.
Handle LoadedBuffer(int16_t t) {
    const ProcessTableState* state = GetCurrentTableState(t);
    if (!state || !state->fRecord.fLoaded) return nullptr;
    return Ref(state->fRecord.fBuffer);
}

// Depth-first search that walks descriptor d and its field information in step, because the owner
// is reported as an information handle plus a field number. The outputs are written only on a
// match. The depth limit also ends the recursion should descriptors refer back to each other.
bool FindOwnerBelow(Handle d, Handle info, Handle s, int32_t depth, Handle* ownerInfo,
                    int32_t* field) {
    if (!d || !info || depth >= kMaxSubtableDepth) return false;
    const int32_t count = DescriptorFieldCount(d);
    for (int32_t n = 1; n <= count; ++n) {
        Handle sub = SubtableDescriptor(d, n);
        if (!sub) continue;
        if (sub == s) {
            *ownerInfo = info;
            *field = n;
            return true;
        }
        const FieldInfoEntry* e = GetFieldInfoEntry(info, n);
        if (e && FindOwnerBelow(sub, Ref(e->fSubtableInfo), s, depth + 1, ownerInfo, field))
            return true;
    }
    return false;
}

// Needs descriptors alone, unlike FindOwnerBelow, so it works without field information. A table
// does not contain itself: only fields below it are compared.
bool ContainsBelow(Handle table, Handle subtable, int32_t depth) {
    if (!table || depth >= kMaxSubtableDepth) return false;
    for (int32_t n = DescriptorFieldCount(table); n >= 1; --n) {
        Handle sub = SubtableDescriptor(table, n);
        if (!sub) continue;
        if (sub == subtable || ContainsBelow(sub, subtable, depth + 1)) return true;
    }
    return false;
}

// Follows the path from fField through fPath. With fField 3, fDepth 2 and fPath {1, 4}, field 3 of
// the table and field 1 of its subtable must both be subtables, and the result is field 4 of the
// innermost one. With withBuffer, a record must also be present at the end of the path.
int16_t Resolve(const DataFileContext* db, const FieldReference& r, Handle* descriptorOut,
                Handle* bufferOut, Handle context, bool withBuffer) {
    *descriptorOut = nullptr;
    if (bufferOut) *bufferOut = nullptr;
    gLastResolvedField = 0;
    if (r.fKind != kFieldReferenceKind || r.fDepth < 0 || r.fDepth > kMaxSubtableDepth) return 0;
    Handle d = nullptr;
    Handle b = nullptr;
    if (r.fTable != 0) {
        if (!db || r.fTable < 1 || r.fTable > TableCount(*db)) return 0;
        d = TableDescriptorOf(*db, r.fTable);
        if (withBuffer) {
            b = LoadedBuffer(r.fTable);
            if (!b) return 0;
        }
    } else {
        // Table 0 makes the reference relative to the context, which may itself be a subtable; its
        // buffer is then the current subrecord held by its owner.
        d = context;
        if (withBuffer) b = GetTableRecordBuffer(db, d);
    }
    if (!d) return 0;
    int16_t field = r.fField;
    for (int32_t level = 0; level < r.fDepth; ++level) {
        Handle sub =
            GetFieldType(d, field) == FieldType::kSubtable ? SubtableDescriptor(d, field) : nullptr;
        if (!sub) return 0;
        if (withBuffer) {
            // Must run before d steps down, since the subrecord is recorded in the parent's field
            // information. A missing subrecord makes b null for the remaining levels too, and the
            // check after the loop refuses it.
            const FieldInfoEntry* e =
                db && b ? GetFieldInfoEntry(GetTableFieldInfo(*db, d), field) : nullptr;
            b = e ? Ref(e->fCurrentSubrecord) : nullptr;
        }
        d = sub;
        field = r.fPath[level];
    }
    if (field < 1 || field > DescriptorFieldCount(d)) return 0;
    if (withBuffer && !b) return 0;
    *descriptorOut = d;
    if (bufferOut) *bufferOut = b;
    gLastResolvedField = field;
    return field;
}

} // namespace

// A table without a loaded record gives null at once. Only a descriptor that is no table's goes on
// to the owner search.
Handle GetTableRecordBuffer(const DataFileContext* db, Handle descriptor) {
    if (!db || !descriptor) return nullptr;
    if (const int16_t t = TableOfDescriptor(*db, descriptor)) return LoadedBuffer(t);
    Handle info = nullptr;
    int32_t field = 0;
    if (!FindSubtableOwner(db, descriptor, &info, &field)) return nullptr;
    const FieldInfoEntry* e = GetFieldInfoEntry(info, field);
    return e ? Ref(e->fCurrentSubrecord) : nullptr;
}

bool FindSubtableOwner(const DataFileContext* db, Handle subtable, Handle* ownerInfo,
                       int32_t* field) {
    if (!db || !subtable) return false;
    for (int32_t t = 1; t <= TableCount(*db); ++t) {
        Handle d = TableDescriptorOf(*db, t);
        if (d && FindOwnerBelow(d, GetTableFieldInfo(*db, d), subtable, 0, ownerInfo, field))
            return true;
    }
    return false;
}

// Returns 0 for an existing field too when its table has no loaded record or a subtable on the
// path has no current subrecord. ResolveFieldDescriptor answers from the structure alone.
int16_t ResolveFieldReference(const DataFileContext* db, const FieldReference& reference,
                              Handle* descriptor, Handle* buffer, Handle context) {
    return Resolve(db, reference, descriptor, buffer, context, true);
}

int16_t ResolveFieldDescriptor(const DataFileContext* db, const FieldReference& reference,
                               Handle* descriptor, Handle context) {
    return Resolve(db, reference, descriptor, nullptr, context, false);
}

bool ResolveFieldParam(const DataFileContext* db, const FieldReference& reference,
                       Handle* descriptor, int16_t* field, Handle context) {
    *field = 0;
    if (reference.fKind != kFieldReferenceKind) return false;
    // Field 0 at depth 0 names the whole table: the result is true with *field 0, so callers must
    // test the result and not the field. A wrong kind leaves *descriptor untouched, while the
    // other failures set it to null.
    if (reference.fField == 0 && reference.fDepth == 0) {
        Handle d = context;
        if (reference.fTable != 0)
            d = db && reference.fTable >= 1 && reference.fTable <= TableCount(*db)
                    ? TableDescriptorOf(*db, reference.fTable)
                    : nullptr;
        *descriptor = d;
        return d != nullptr;
    }
    *field = ResolveFieldDescriptor(db, reference, descriptor, context);
    return *field != 0;
}

bool TableContainsSubtable(Handle table, Handle subtable) {
    return subtable && ContainsBelow(table, subtable, 0);
}

// A top-level table is its own parent; for a subtable at any depth within the limit the result is
// the top-level table, not the immediate owner.
Handle FindParentTableOfSubtable(const DataFileContext* db, Handle descriptor) {
    if (!db || !descriptor) return nullptr;
    if (TableOfDescriptor(*db, descriptor)) return descriptor;
    for (int32_t t = TableCount(*db); t >= 1; --t) {
        Handle d = TableDescriptorOf(*db, t);
        if (TableContainsSubtable(d, descriptor)) return d;
    }
    return nullptr;
}

int16_t TableHasOnlySubtableFields(const DataFileContext* db, int16_t t) {
    if (!db || t < 1 || t > TableCount(*db)) return 0;
    Handle d = TableDescriptorOf(*db, t);
    if (!d) return 0;
    // Hidden fields are passed over, so a table with no visible field at all also gives 1.
    for (int32_t n = 1; n <= DescriptorFieldCount(d); ++n)
        if (GetFieldType(d, n) != FieldType::kSubtable && !(FieldAttributes(d, n) & kFieldHidden))
            return 0;
    return 1;
}

void LoadRecordAndSelect(DataFileContext& db, int32_t n, int16_t t, bool select) {
    ProcessTableState* state = GetCurrentTableState(t);
    if (!state) return;
    UnloadCurrentRecord(db, t);
    if (n == -1) {
        if (select) {
            state->fRecord.fPosition = 0;
            ResizeTableSelection(db, t, 0);
        }
        LoadCurrentRecord(db, -1, t, true, false);
        return;
    }
    // The load comes before the selection because its outcome decides it: a record that did not
    // load leaves an empty selection, not one naming a record that is absent.
    LoadCurrentRecord(db, n, t, true, false);
    if (!select) return;
    state->fRecord.fPosition = 0;
    if (state->fRecord.fLoaded)
        SelectSingleRecord(db, t, n);
    else
        ResizeTableSelection(db, t, 0);
}

void SaveRecordAndSelect(DataFileContext& db, int16_t t) {
    ProcessTableState* state = GetCurrentTableState(t);
    if (!state || !state->fRecord.fLoaded) return;
    if (state->fRecord.fCurrentRecord != kNewRecordNumber) {
        SaveExistingRecord(db, t);
        return;
    }
    // Success shows only in the current record number: if it is still kNewRecordNumber, nothing
    // was stored and the selection is emptied. Saving an existing record leaves the selection as
    // it is.
    SaveNewRecord(db, t, -1);
    if (state->fRecord.fCurrentRecord == kNewRecordNumber) {
        ResizeTableSelection(db, t, 0);
        return;
    }
    state->fRecord.fPosition = 0;
    SelectSingleRecord(db, t, state->fRecord.fCurrentRecord);
}

namespace {

// Bit n is in byte n / 8 with mask 1 << (n % 8): 13 is byte 1, mask 32. Numbers outside the bitmap
// are ignored, so one read from the free chain cannot write past its end.
void ClearBit(Handle bitmap, int32_t n) {
    if (n >= 0 && n / 8 < GetHandleSize(bitmap))
        (*bitmap)[n / 8] = static_cast<char>((*bitmap)[n / 8] & ~(1 << (n % 8)));
}

} // namespace

// Starts from a bitmap with every record set and clears those that do not count: bits past the
// last slot, free records and records the transaction maps to -1. The stamp rises even if the
// selection then ends up empty.
void SelectAllRecords(DataFileContext& db, int16_t t) {
    ProcessTableState* state = GetCurrentTableState(t);
    if (!state) return;
    ++state->fSelectionStamp;
    TableSelectionHook(t);
    const bool inTransaction = gInTransaction != 0;
    int32_t expected = CountTableRecords(db, t);
    // Only the sign matters: 100 stored records with a net count of -100 give 0, and the selection
    // is emptied without building a bitmap.
    if (inTransaction) expected += state->fTransactionNetCount;
    if (expected <= 0) {
        ResizeTableSelection(db, t, 0);
    } else {
        Handle bitmap = NewHandle(0);
        if (!bitmap || ResizeRecordSetBitmap(db, bitmap, t) != noErr) {
            if (bitmap) DisposeHandle(bitmap);
            ResizeTableSelection(db, t, 0);
            state->fRecord.fPosition = 0;
            return;
        }
        FreeFoundRecordSets();
        gIndexSearchState.fFoundRecords = bitmap;
        RecordSetFillAll(db, bitmap, t);
        // The bitmap is made of whole bytes: 13 slots in 2 bytes leave bits 13 to 15, which would
        // otherwise be counted as records.
        const int32_t slots = RecordSetBitCount(db, t);
        const int32_t bits = GetHandleSize(bitmap) * 8;
        for (int32_t n = slots; n < bits; ++n)
            ClearBit(bitmap, n);
        // The bounded walker stops at a damaged chain; the numbers seen so far are cleared.
        WalkFreeRecordChain(db, t, [&](const FreeRecordLink& link) {
            ClearBit(bitmap, link.fNumber);
            return true;
        });
        if (inTransaction) {
            for (int32_t n = RecordSetNextRecord(db, bitmap, 0, t); n >= 0;
                 n = RecordSetNextRecord(db, bitmap, n + 1, t))
                if (GetTransactionRecord(n, t) == -1) ClearBit(bitmap, n);
        }
        if (inTransaction && state->fTemporaryRecords > 0) {
            SelectionFromRecordSet(db, bitmap, t);
            // Cleared before the disposal so that the shared search state never refers to a freed
            // handle.
            gIndexSearchState.fFoundRecords = nullptr;
            DisposeHandle(bitmap);
            for (int32_t i = 0; i < state->fTemporaryRecords; ++i) {
                const int32_t leaf = GetTransactionRecord(kTemporaryRecordBase + i, t);
                if (leaf == 0 || leaf == -1) continue;
                const int32_t size = state->fRecord.fSelectionSize;
                ResizeTableSelection(db, t, size + 1);
                // The size shows whether the selection grew. If it did not, the records added so
                // far stay and the rest are left out.
                if (state->fRecord.fSelectionSize != size + 1) break;
                SetSelectedRecordNumber(size, t, kTemporaryRecordBase + i);
            }
        } else {
            // Without temporary records the bitmap itself becomes the selection and the table
            // state takes it over, so it must not be disposed here.
            ResizeTableSelection(db, t, 0);
            CacheDisposeHandle(Ref(state->fSelection));
            state->fSelection = ToRef32(bitmap);
            state->fBitmap = 1;
            state->fRecord.fSelectionSize = RecordSetCount(db, bitmap, t);
            state->fLeadingRun = SelectionLeadingRun(bitmap);
        }
    }
    gIndexSearchState.fFoundRecords = nullptr;
    state->fRecord.fPosition = 0;
    // Passing false keeps the selection just built; true would cut it down to this one record.
    if (state->fRecord.fSelectionSize > 0)
        LoadRecordAndSelect(db, GetSelectedRecordNumber(0, t), t, false);
}

// b is checked as a table number and a as a field of that table. The criterion must have exactly
// the field's type, as nothing is converted, and -1 covers every refusal, including a field
// without an index.
int32_t FindByIndexedField(DataFileContext& db, ValueCell* criterion, int16_t a, int16_t b) {
    if (!criterion || b < 1 || b > TableCount(db)) return -1;
    Handle d = TableDescriptorOf(db, b);
    if (!d || a < 1 || a > DescriptorFieldCount(d)) return -1;
    if (static_cast<uint8_t>(criterion->fType) != static_cast<uint8_t>(GetFieldType(d, a)))
        return -1;
    const int16_t index = FieldKeyIndex(d, a);
    if (!index || !BeginIndexAccess(db, index)) return -1;
    const int32_t found = FindRecordByIndex(db, criterion, b, false);
    EndIndexAccess(db);
    return found;
}

int16_t WindowStackPosition(WindowRef window) {
    return AccessProcessServices().FormStackPositionOfWindow(window);
}
